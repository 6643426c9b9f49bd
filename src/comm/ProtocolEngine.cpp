/*
 * Shows the message that ends an operation, with the progress dialog hidden first. A communication
 * error takes its text from CommErrorText rather than Msg.
 */
#include "comm/ProtocolEngine.h"

#include "core/Messages.h"

namespace vq {

void ProtocolEngine::ShowFailure(Program& prog, Prompter& prompter, int index, const char* lastLine) const {
    if (progress_ && progress_->IsLoaded()) progress_->Hide();
    std::string text = index == msg::kCommError ? CommErrorText(prog) : prog.Msg(index);
    if (lastLine) text += std::string("\r\n") + lastLine;
    ShowText(prompter, prog, text);
}

}  // namespace vq
