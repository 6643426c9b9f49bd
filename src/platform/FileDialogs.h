#pragma once

#include <optional>
#include <string>

namespace vq {

// The kinds of file the program asks the user for.
enum class FileKind { ParameterFile, Report };

// One open or save dialog: what kind of file it is for, where it starts, what it offers, the name it
// proposes.
struct FileDialogRequest {
    FileKind kind = FileKind::ParameterFile;
    std::string initDir;   // the folder it starts in; empty: the platform's default
    std::string filter;    // as the message file writes it: "description|patterns|..."
    std::string fileName;  // proposed name, may be empty
};

// Open and save dialogs go through this, so that tests answer them and read what was asked. An
// answer is the chosen file's full path; nullopt is Cancel.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual std::optional<std::string> Open(const FileDialogRequest& request) = 0;
    // The name as the user gave it, without an extension added or a question about a file of that
    // name: the caller asks about the file it will write, whose name the dialog may never have seen.
    virtual std::optional<std::string> Save(const FileDialogRequest& request) = 0;
};

}  // namespace vq
