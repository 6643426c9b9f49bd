#pragma once

#include <string>

#include "core/Program.h"
#include "platform/Prompter.h"

namespace vq {

// Message numbers the program shows, by role.
namespace msg {
inline constexpr int kBreakQuestion = 0;
inline constexpr int kPrintError = 1;
inline constexpr int kCommError = 2;
inline constexpr int kFixNotDone = 4;
inline constexpr int kParaFileFilter = 5;
inline constexpr int kReportFileFilter = 6;
inline constexpr int kRangeReportHead = 7;
inline constexpr int kRangeReportLineEnd = 8;
inline constexpr int kRangeReportGoOn = 9;
inline constexpr int kNotANumber = 12;
inline constexpr int kOutOfLimits = 13;
inline constexpr int kStationNoRange = 14;
inline constexpr int kCrossesPartner = 15;
inline constexpr int kMaskLocked = 16;
inline constexpr int kNoMaskBit = 17;
inline constexpr int kParaFileWrite = 18;
inline constexpr int kParaFileRead = 19;
inline constexpr int kFileNotFound = 20;
inline constexpr int kUploadOwn = 21;
inline constexpr int kUploadModbus = 22;
inline constexpr int kTooManyStations = 26;
inline constexpr int kMultiConfirm = 27;
inline constexpr int kMultiEnded = 30;
inline constexpr int kMultiIdle = 31;
inline constexpr int kQuit = 33;
inline constexpr int kModelNotAccepted = 34;
inline constexpr int kOwnConditions = 36;
inline constexpr int kDefNotFound = 39;
inline constexpr int kDefBad = 40;
inline constexpr int kStopped = 42;
inline constexpr int kDownloadConfirm = 45;
}  // namespace msg

// A box with message `index`, titled MsgTitle, no icon.
Answer ShowMsg(Prompter& prompter, const Program& prog, int index, Buttons buttons = Buttons::Ok);

// A box with message `index` and the application's default title.
Answer ShowMsgDefaultTitle(Prompter& prompter, const Program& prog, int index, Buttons buttons = Buttons::Ok);

// kCommError in a box titled MsgTitle; when the port could not be opened, a second line names the
// device and the system's reason (PortError).
Answer ShowCommError(Prompter& prompter, const Program& prog);
// The text of that box.
[[nodiscard]] std::string CommErrorText(const Program& prog);

// A box that tells that a file could not be read or written: the head (a message's text), then where
// (the file's name, and the line) and why, in the system's words where it has them; where a save was
// written in part and could not be put back as it was, a last line says that it may be incomplete.
Answer ShowFileFailure(Prompter& prompter, const Program& prog, const std::string& head,
                       const std::string& where, const std::string& why, bool incomplete = false);

// A box with a text of its own, titled MsgTitle.
Answer ShowText(Prompter& prompter, const Program& prog, const std::string& text, Buttons buttons = Buttons::Ok);

}  // namespace vq
