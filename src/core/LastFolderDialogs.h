#pragma once

#include <optional>
#include <string>

#include "platform/FileDialogs.h"

namespace vq {

// Open and save dialogs for one kind of file, starting in the folder of the file last chosen through
// them during this run; until then, and once that folder is gone, where the request says.
class LastFolderDialogs final : public FileDialogs {
public:
    explicit LastFolderDialogs(FileDialogs& dialogs) : dialogs_(dialogs) {}

    std::optional<std::string> Open(const FileDialogRequest& request) override;
    std::optional<std::string> Save(const FileDialogRequest& request) override;

private:
    [[nodiscard]] FileDialogRequest StartingHere(FileDialogRequest request) const;
    std::optional<std::string> Keep(std::optional<std::string> chosen);

    FileDialogs& dialogs_;
    std::string folder_;  // empty until a file has been chosen
};

}  // namespace vq
