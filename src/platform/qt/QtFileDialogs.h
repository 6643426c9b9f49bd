#pragma once

#include "platform/FileDialogs.h"

namespace vq {

// The desktop's own file dialogs.
class QtFileDialogs final : public FileDialogs {
public:
    std::optional<std::string> Open(const FileDialogRequest& request) override;
    std::optional<std::string> Save(const FileDialogRequest& request) override;
};

}  // namespace vq
