#pragma once

#include "core/Program.h"
#include "comm/ProgressView.h"
#include "comm/ProtocolEngine.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

namespace vq {

// Bar steps: the bar's maximum (1000) divided by the expected number of 100 ms timer events.
inline constexpr double kStepOwnTransfer = 1000.0 / 150;  // about 14.3 s
inline constexpr double kStepModUpL = 1000.0 / 10;        // 1 s
inline constexpr double kStepModDwnL = 1000.0 / 40;       // 4 s
inline constexpr double kStepFix = 1000.0 / 60;           // about 5.9 s

// One firing of the protocol timer (ADJTimer for the own protocol, MODTimer for MODBUS). Serves at most
// one request, the first set in the order upload, download, multi-station step (MODBUS only), FIX,
// model read, and runs its whole exchange before it returns. A firing while a tick runs (from inside
// one of its waits) does nothing. The served flag and TimerBusy are cleared in every outcome, so the
// waiting requester always goes on. An operation that throws is a failed transfer and is told as one
// (the communication-error message) through `prompter`.
void AdjTimerProc(Program& prog, ProtocolEngine& engine, ProgressView& view, Prompter& prompter);
void ModTimerProc(Program& prog, ProtocolEngine& engine, ProgressView& view, Prompter& prompter);

// Requester side: sets the flag and handles window events until a tick has served it. No time-out of
// its own: every outcome of a served request clears the flag.
void RequestAndWait(Program& prog, Clock& clock, bool Transfer::*flag);

// A close of the main window must wait while a tick runs or a requester waits for one: the requester
// would otherwise go on in a program whose windows are gone.
[[nodiscard]] inline bool CloseMustWait(const Transfer& xfer) {
    return xfer.TimerBusy || xfer.AnyRequest();
}

}  // namespace vq
