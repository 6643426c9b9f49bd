/*
 * Turns the save dialog's answer into the file name to write: the extension is added where it is
 * missing, and where something already exists at that name the user must agree to replace it or is
 * shown the dialog again.
 */
#include "core/SaveName.h"

#include <filesystem>
#include <system_error>

#include "core/AsciiText.h"
#include "core/Messages.h"
#include "platform/Utf8Path.h"

namespace vq {

bool HasExtension(std::string_view name, std::string_view extension) {
    // For example, "a.VQM" with ".vqm" compares the last four characters and matches; a name
    // shorter than the extension never does.
    return name.size() >= extension.size() &&
           EqualsNoCase(name.substr(name.size() - extension.size()), extension);
}

std::string WithExtension(const std::string& name, std::string_view extension) {
    if (name.empty() || name.back() == '/' || HasExtension(name, extension)) return name;
    return name + std::string(extension);
}

std::optional<std::string> ChooseSaveName(Prompter& prompter, const Program& prog, FileDialogs& dialogs,
                                          FileDialogRequest request, std::string_view extension) {
    for (;;) {
        const std::optional<std::string> chosen = dialogs.Save(request);
        if (!chosen || chosen->empty()) return std::nullopt;
        const std::string name = WithExtension(*chosen, extension);
        const std::filesystem::path path = PathFromUtf8(name);
        namespace fs = std::filesystem;
        std::error_code error;
        // symlink_status looks at a link itself, so even a dangling link counts as taken.
        const fs::file_type type = fs::symlink_status(path, error).type();
        // Where the system cannot tell, or a folder is at the name, the save says why it cannot.
        const bool taken =
            type != fs::file_type::not_found && type != fs::file_type::none && !fs::is_directory(path, error);
        if (!taken || ShowText(prompter, prog, name + " already exists.\r\nDo you want to replace it?",
                               Buttons::YesNo) == Answer::Yes)
            return name;
        // After No, the dialog opens again in that folder with the name, extension included,
        // already filled in.
        request.initDir = Utf8FromPath(path.parent_path());
        request.fileName = Utf8FromPath(path.filename());
    }
}

}  // namespace vq
