/*
 * Answers the fake port's requests as a controller would. Each call counts the request, notes its
 * time when a clock is set, and lets `fault` replace the answer. Otherwise it builds a reply from
 * the function code and passes it through WithCrc. Function 18 reads and writes mem, function 4
 * returns the model, and functions 6 and 3 play a FIX command and its polling, linked through
 * polls.
 */
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FakeClock.h"
#include "FakeSerialPort.h"
#include "comm/ModbusFrames.h"

namespace vq::test {

// A controller behind the fake port: function 18 on its memory, the model registers and the FIX
// register. `fault` may replace the answer to any request (its number counts from 0).
struct FakeModbusController {
    using Reply = FakeSerialPort::Reply;

    std::array<std::uint8_t, 0x10000> mem{};
    std::string model = "M512";
    int fixDoneAtPoll = 1;  // 0: never
    int polls = 0;
    int fixCommands = 0;
    int requests = 0;
    std::vector<double> sentAt;
    std::function<std::optional<Reply>(const Bytes& req, int n)> fault;
    FakeClock* clock = nullptr;

    std::optional<Reply> operator()(const Bytes& req) {
        const int n = requests++;
        if (clock) sentAt.push_back(clock->Now());
        if (fault) {
            // A fault reply with no bytes means silence; a nullopt from fault leaves the normal
            // answer in place.
            if (auto r = fault(req, n)) return r->bytes.empty() ? std::nullopt : r;
        }
        return Answer(req);
    }

    std::optional<Reply> Answer(const Bytes& req) {
        const std::uint8_t st = req[0];
        Bytes out;
        switch (req[1]) {
            case 0x04:
                out = {st, 0x04, 0x08};
                for (char c : model) out.insert(out.end(), {0x00, static_cast<std::uint8_t>(c)});
                break;
            case 0x06:
                ++fixCommands;
                polls = 0;
                out.assign(req.begin(), req.begin() + 6);
                break;
            case 0x03: {
                ++polls;
                // Function 6 resets polls, so with fixDoneAtPoll 3 the first two polls after it
                // read 1 (busy) and the third reads 0.
                const bool done = fixDoneAtPoll > 0 && polls >= fixDoneAtPoll;
                out = {st, 0x03, 0x02, 0x00, static_cast<std::uint8_t>(done ? 0 : 1)};
                break;
            }
            case 0x12: {
                const int adr = req[2] << 8 | req[3];
                const int count = req[9];
                if (req[6] == 'R') {
                    if (count == 0) {
                        out = {st, 0x92, 0x03};  // 0 words: the controller refuses
                        break;
                    }
                    // A read of count words returns 2 * count bytes of mem from adr: count 4 gives
                    // byte count 8 and eight bytes.
                    out = {st, 0x12, static_cast<std::uint8_t>(2 * count)};
                    for (int i = 0; i < 2 * count; ++i) out.push_back(mem[adr + i]);
                } else {
                    for (int i = 0; i < count; ++i) mem[adr + i] = req[10 + i];
                    out.assign(req.begin(), req.begin() + 6);
                }
                break;
            }
            default:
                // An unknown function code gets no reply at all.
                return std::nullopt;
        }
        return Reply{WithCrc(out), 0.01};
    }
};

}  // namespace vq::test
