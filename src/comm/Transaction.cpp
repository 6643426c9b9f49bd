#include "comm/Transaction.h"

#include "comm/Waits.h"

namespace vq {

Transaction::Transaction(SerialPort& port, Clock& clock, Transfer& xfer)
    : port_(port), clock_(clock), xfer_(xfer) {}

CommErr Transaction::Run(std::span<const std::uint8_t> request, const AwaitReply& awaitReply,
                         const Classify& classify) {
    CommErr err = CommErr::NoReply;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        // A reply that came after an earlier attempt was given up would otherwise be taken as the
        // answer to this one, and every following reply would be off by one.
        port_.DiscardInput();
        reply_.clear();
        if (port_.Write(request)) {
            awaitReply();
            reply_ = port_.ReadAll();
            err = classify(reply_);
        } else {
            // A port that failed under us counts as an attempt without a reply.
            err = CommErr::NoReply;
        }
        if (err == CommErr::Ok) break;
        WaitSec(clock_, kRetryPauseSec);
    }
    xfer_.LastErr = err;
    return err;
}

void Transaction::NotSent() {
    reply_.clear();
    xfer_.LastErr = CommErr::NoReply;
}

}  // namespace vq
