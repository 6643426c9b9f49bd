#pragma once

#include <sys/resource.h>

#include <cstddef>

#include "platform/Prompter.h"

namespace vq::bench {

// CPU seconds (user and system) the process has used so far.
inline double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The least time a MODBUS exchange of an n-byte request can take: the engine's first wait after
// sending (in single precision, as the engine takes it) and one settle step.
inline double ModbusFrameFloorSeconds(std::size_t n) {
    return static_cast<double>(static_cast<float>(n) / 100.0f + 0.1f) + 0.03;
}

// Any box would mean the transfer failed; the bench reports that rather than waiting for a click.
class CountingPrompter final : public Prompter {
public:
    Answer Ask(const Prompt&) override {
        ++shown;
        return Answer::Ok;
    }
    int shown = 0;
};

}  // namespace vq::bench
