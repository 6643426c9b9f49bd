#include "comm/Waits.h"

#include "app/Messages.h"

namespace vq {

void WaitSec(Clock& clock, double sec) {
    if (sec <= 0) return;
    const double deadline = clock.Now() + sec;
    while (clock.Now() < deadline) clock.WaitUntil(deadline);
}

bool ChkBreak(Program& prog, Prompter& prompter, const std::string& question) {
    if (!prog.xfer.BreakReq) return false;
    const Answer a = ShowText(prompter, prog, question, Buttons::OkCancel);
    prog.xfer.BreakReq = false;
    return a == Answer::Ok;
}

}  // namespace vq
