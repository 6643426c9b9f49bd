#include "core/LastFolderDialogs.h"

#include <filesystem>
#include <system_error>

namespace vq {
namespace {

// Requests and answers name files in UTF-8.
std::filesystem::path FsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

std::optional<std::string> LastFolderDialogs::Open(const FileDialogRequest& request) {
    return Keep(dialogs_.Open(StartingHere(request)));
}

std::optional<std::string> LastFolderDialogs::Save(const FileDialogRequest& request) {
    return Keep(dialogs_.Save(StartingHere(request)));
}

FileDialogRequest LastFolderDialogs::StartingHere(FileDialogRequest request) const {
    std::error_code error;
    if (!folder_.empty() && std::filesystem::is_directory(FsPath(folder_), error)) request.initDir = folder_;
    return request;
}

std::optional<std::string> LastFolderDialogs::Keep(std::optional<std::string> chosen) {
    if (chosen && !chosen->empty()) {
        const std::u8string folder = FsPath(*chosen).parent_path().u8string();
        if (!folder.empty()) folder_.assign(folder.begin(), folder.end());
    }
    return chosen;
}

}  // namespace vq
