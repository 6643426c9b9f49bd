#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "FakeSerialPort.h"
#include "comm/OwnFrames.h"

namespace vq::test {

// A controller speaking the own protocol over the fake port. `fault` may replace the reply to the
// n-th request (0-based) it receives.
struct FakeOwnController {
    using Reply = FakeSerialPort::Reply;

    std::array<std::uint8_t, 65536> mem{};
    int requests = 0;
    std::function<std::optional<Reply>(int n, const Bytes& request, const Reply& normal)> fault;
    // The FIX: reads of fixAdr show the FIX word until this many reads have passed; -1 never.
    int fixAdr = -1;
    int fixBusyReads = 0;

    std::uint16_t Word(int a) const { return static_cast<std::uint16_t>(mem[a] << 8 | mem[a + 1]); }

    std::optional<Reply> Respond(const Bytes& req) {
        const int n = requests++;
        if (req.size() != 6) return std::nullopt;
        const int adr = req[2] << 8 | req[3];
        if (req[1] == kOwnWrite) {
            mem[adr] = req[4];
            mem[adr + 1] = req[5];
        } else if (adr == fixAdr && mem[adr] != 0) {
            if (fixBusyReads == 0) {
                mem[adr] = 0;
                mem[adr + 1] = 0;
            } else if (fixBusyReads > 0) {
                --fixBusyReads;
            }
        }
        const std::uint16_t w = Word(adr);
        const auto hi = static_cast<std::uint8_t>(w >> 8);
        const auto lo = static_cast<std::uint8_t>(w & 0xFF);
        const Reply normal{{static_cast<std::uint8_t>(req[1] + hi + lo), req[1], hi, lo}, 0.01};
        return fault ? fault(n, req, normal) : normal;
    }
};

}  // namespace vq::test
