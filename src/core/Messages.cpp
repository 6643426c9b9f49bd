/*
 * Builds the program's message boxes and asks the Prompter to show them; every box except
 * ShowMsgDefaultTitle's is titled MsgTitle, and none has an icon.
 */
#include "core/Messages.h"

namespace vq {

Answer ShowMsg(Prompter& prompter, const Program& prog, int index, Buttons buttons) {
    return ShowText(prompter, prog, prog.Msg(index), buttons);
}

Answer ShowMsgDefaultTitle(Prompter& prompter, const Program& prog, int index, Buttons buttons) {
    return prompter.Ask({prog.Msg(index), std::nullopt, buttons, Icon::None});
}

Answer ShowCommError(Prompter& prompter, const Program& prog) {
    return ShowText(prompter, prog, CommErrorText(prog));
}

std::string CommErrorText(const Program& prog) {
    const std::string& reason = prog.xfer.PortError;
    // An empty PortError gives the message text alone; otherwise a CR LF and the reason follow it.
    return prog.Msg(msg::kCommError) + (reason.empty() ? "" : "\r\n" + reason);
}

Answer ShowFileFailure(Prompter& prompter, const Program& prog, const std::string& head,
                       const std::string& where, const std::string& why, bool incomplete) {
    // For example, head H, where W, an empty why and incomplete false give H, CR LF, W; a why of R
    // adds ": R".
    return ShowText(prompter, prog,
                    head + "\r\n" + where + (why.empty() ? "" : ": " + why) +
                        (incomplete ? "\r\nThe file may be incomplete." : ""));
}

Answer ShowText(Prompter& prompter, const Program& prog, const std::string& text, Buttons buttons) {
    return prompter.Ask({text, prog.settings.MsgTitle, buttons, Icon::None});
}

}  // namespace vq
