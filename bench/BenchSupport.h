#pragma once

#include <sys/resource.h>

#include "platform/Prompter.h"

namespace vq::bench {

// CPU seconds (user and system) the process has used so far.
inline double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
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
