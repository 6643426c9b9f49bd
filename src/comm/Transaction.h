#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "core/Transfer.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"

namespace vq {

// One request and its reply on the open port, the same for both protocols: up to three attempts of
// send, wait for the reply, judge what came; every failed attempt, the third too, is followed by a
// pause. How long to wait and how to judge a reply is each protocol's own and comes in as arguments.
class Transaction {
public:
    static constexpr int kAttempts = 3;
    static constexpr double kRetryPauseSec = 0.3;

    // Waits, once the request is out, until the reply should be in.
    using AwaitReply = std::function<void()>;
    // Judges everything read in one attempt.
    using Classify = std::function<CommErr(std::span<const std::uint8_t>)>;

    Transaction(SerialPort& port, Clock& clock, Transfer& xfer);

    // Runs the attempts. The result, the code of the last attempt, also goes to xfer.LastErr; the
    // bytes read in the last attempt stay in Reply().
    CommErr Run(std::span<const std::uint8_t> request, const AwaitReply& awaitReply,
                const Classify& classify);
    // A request that never went out because the port did not open: no reply, nothing read.
    void NotSent();

    [[nodiscard]] const Bytes& Reply() const { return reply_; }

private:
    SerialPort& port_;
    Clock& clock_;
    Transfer& xfer_;
    Bytes reply_;
};

}  // namespace vq
