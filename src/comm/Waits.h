#pragma once

#include <string>

#include "app/Program.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

namespace vq {

// Turns a press of Break into a confirmed stop: nothing is asked unless BreakReq is set; then the
// question (OK stops, Cancel goes on) is asked once and BreakReq is consumed.
[[nodiscard]] bool ChkBreak(Program& prog, Prompter& prompter, const std::string& question);

}  // namespace vq
