/*
 * Wraps another set of file dialogs for the same requests: before each dialog the request's
 * starting folder is replaced by the one kept for its kind, and after it a non-empty answer stores
 * its parent folder for that kind.
 */
#include "core/LastFolderDialogs.h"

#include <filesystem>
#include <system_error>

#include "platform/Utf8Path.h"

namespace vq {

std::optional<std::string> LastFolderDialogs::Open(const FileDialogRequest& request) {
    return Keep(request, dialogs_->Open(StartingHere(request)));
}

std::optional<std::string> LastFolderDialogs::Save(const FileDialogRequest& request) {
    return Keep(request, dialogs_->Save(StartingHere(request)));
}

FileDialogRequest LastFolderDialogs::StartingHere(FileDialogRequest request) const {
    const auto kept = folders_.find(request.kind);
    std::error_code error;
    // A kept folder that no longer exists as a folder, or that cannot be checked, is passed over,
    // and the request's own initDir stays.
    if (kept != folders_.end() && std::filesystem::is_directory(PathFromUtf8(kept->second), error))
        request.initDir = kept->second;
    return request;
}

std::optional<std::string> LastFolderDialogs::Keep(const FileDialogRequest& request,
                                                   std::optional<std::string> chosen) {
    if (chosen && !chosen->empty()) {
        const std::string folder = Utf8FromPath(PathFromUtf8(*chosen).parent_path());
        if (!folder.empty()) folders_[request.kind] = folder;
    }
    return chosen;
}

}  // namespace vq
