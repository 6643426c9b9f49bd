#pragma once

#include "core/Messages.h"
#include "core/Program.h"

namespace vq::test {

// The texts the engines show, titled as the program titles its boxes.
inline void SetEngineMessages(Program& prog) {
    prog.settings.MsgTitle = "VQ Loader";
    prog.MsgText[msg::kBreakQuestion] = "Stop?";
    prog.MsgText[msg::kCommError] = "Communication or file error";
    prog.MsgText[msg::kFixNotDone] = "FIX not completed";
    prog.MsgText[msg::kStopped] = "Stopped";
}

}  // namespace vq::test
