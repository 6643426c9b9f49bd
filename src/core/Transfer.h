#pragma once

#include <cstdint>
#include <string>

namespace vq {

// CommErr: the result of one transaction.
enum class CommErr : std::uint8_t { Ok = 0, NoReply = 1, BadCheck = 2, Exception = 3, WrongLength = 4 };

// MultiResult: one station of a multi-station download.
enum class MultiResult : int { Done = 0, CommError = 1, Stopped = 2 };

// The request flags and results between the loader operations and the protocol tick.
struct Transfer {
    bool ReqModel = false;
    bool ReqUpL = false;
    bool ReqDwnL = false;
    bool ReqFix = false;
    bool ReqMulti = false;
    bool FixAfterMulti = false;
    bool BreakReq = false;
    bool XferOK = false;
    // The last download sent a write: the controller may hold a part of what was packed.
    bool Written = false;
    bool TimerBusy = false;
    MultiResult Result = MultiResult::Done;
    CommErr LastErr = CommErr::Ok;
    // Why the port could not be opened at the last try ("COM1 (/dev/ttyS0): Permission denied");
    // empty once it opened, and at the start of each transfer.
    std::string PortError;

    [[nodiscard]] bool AnyRequest() const { return ReqModel || ReqUpL || ReqDwnL || ReqFix || ReqMulti; }
};

}  // namespace vq
