#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/FileDialogs.h"

namespace vq {

// Open and save dialogs that start in the folder of the file last chosen through them during this
// run for the same kind of file: Load and Save of parameter files share one, the report's Save has
// its own. Until then, and once that folder is gone, they
// start where the request says. The main window holds one, which every window of the program asks.
class LastFolderDialogs final : public FileDialogs {
public:
    explicit LastFolderDialogs(FileDialogs& dialogs) : dialogs_(&dialogs) {}

    // The dialogs shown from now on; the folders stay.
    void SetDialogs(FileDialogs& dialogs) { dialogs_ = &dialogs; }

    std::optional<std::string> Open(const FileDialogRequest& request) override;
    std::optional<std::string> Save(const FileDialogRequest& request) override;

private:
    [[nodiscard]] FileDialogRequest StartingHere(FileDialogRequest request) const;
    std::optional<std::string> Keep(const FileDialogRequest& request, std::optional<std::string> chosen);

    FileDialogs* dialogs_;
    std::map<FileKind, std::string> folders_;  // once a file of that kind has been chosen
};

}  // namespace vq
