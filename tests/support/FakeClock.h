#pragma once

#include <functional>

#include "platform/Clock.h"

namespace vq::test {

// A clock whose time moves only when code waits: a wait jumps straight to its deadline. onEvents
// stands for the window events that would be handled meanwhile (a timer tick, a button press).
class FakeClock final : public Clock {
public:
    double Now() override { return now_; }

    void WaitUntil(double deadline) override {
        if (deadline > now_) now_ = deadline;
        ++waits;
        if (onEvents) onEvents();
    }

    void WaitForEvents() override {
        now_ += eventStep;
        ++waits;
        if (onEvents) onEvents();
    }

    void Advance(double sec) { now_ += sec; }

    std::function<void()> onEvents;
    double eventStep = 0.1;  // time that passes while waiting for the next event
    int waits = 0;

private:
    double now_ = 1000.0;
};

}  // namespace vq::test
