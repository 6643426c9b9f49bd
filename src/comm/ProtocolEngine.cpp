#include "comm/ProtocolEngine.h"

#include "core/Messages.h"

namespace vq {

void ProtocolEngine::ShowFailure(Program& prog, Prompter& prompter, int index) const {
    if (progress_ && progress_->IsLoaded()) progress_->Hide();
    if (index == msg::kCommError) {
        ShowCommError(prompter, prog);
    } else {
        ShowMsg(prompter, prog, index);
    }
}

}  // namespace vq
