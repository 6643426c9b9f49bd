#pragma once

#include <cstdint>
#include <string>

#include "core/Program.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

namespace vq {

// Waits sec seconds while window events go on being handled. A wait of 0 or less returns at once.
void WaitSec(Clock& clock, double sec);

// Turns a press of Break into a confirmed stop: nothing is asked unless BreakReq is set; then the
// question (OK stops, Cancel goes on) is asked once and BreakReq is consumed.
[[nodiscard]] bool ChkBreak(Program& prog, Prompter& prompter, const std::string& question);

// Key filter of the station-number boxes: digits and BackSpace pass, every other key gives 0.
[[nodiscard]] int KeyNumOnly(int keyAscii);

// A typed station number made valid: not a number gives the not-a-number message and 1; below 1 or
// above 255 (however large) gives the station-number range message and the nearer limit.
[[nodiscard]] std::int32_t ChkStnoText(Program& prog, Prompter& prompter, const std::string& text);

}  // namespace vq
