#pragma once

#include <optional>
#include <string>

namespace vq {

// One open or save dialog: where it starts, what it offers, the name it proposes.
struct FileDialogRequest {
    std::string initDir;   // the folder it starts in; empty: the platform's default
    std::string filter;    // as the message file writes it: "description|patterns|..."
    std::string fileName;  // proposed name, may be empty
    // Save only: added to a name typed without an extension before the dialog asks about
    // overwriting, so the question is about the file that will be written. Empty: none.
    std::string defaultSuffix;
};

// Open and save dialogs go through this, so that tests answer them and read what was asked. An
// answer is the chosen file's full path; nullopt is Cancel.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual std::optional<std::string> Open(const FileDialogRequest& request) = 0;
    // The save dialog asks before overwriting an existing file; Cancel there is Cancel here.
    virtual std::optional<std::string> Save(const FileDialogRequest& request) = 0;
};

}  // namespace vq
