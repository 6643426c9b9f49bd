#include "core/LastFolderDialogs.h"

#include <filesystem>
#include <system_error>

#include "platform/Utf8Path.h"

namespace vq {

std::optional<std::string> LastFolderDialogs::Open(const FileDialogRequest& request) {
    return Keep(dialogs_.Open(StartingHere(request)));
}

std::optional<std::string> LastFolderDialogs::Save(const FileDialogRequest& request) {
    return Keep(dialogs_.Save(StartingHere(request)));
}

FileDialogRequest LastFolderDialogs::StartingHere(FileDialogRequest request) const {
    std::error_code error;
    if (!folder_.empty() && std::filesystem::is_directory(PathFromUtf8(folder_), error)) request.initDir = folder_;
    return request;
}

std::optional<std::string> LastFolderDialogs::Keep(std::optional<std::string> chosen) {
    if (chosen && !chosen->empty()) {
        const std::string folder = Utf8FromPath(PathFromUtf8(*chosen).parent_path());
        if (!folder.empty()) folder_ = folder;
    }
    return chosen;
}

}  // namespace vq
