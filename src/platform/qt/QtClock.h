#pragma once

#include <QElapsedTimer>

#include "platform/Clock.h"

namespace vq {

// The real clock: monotonic time, and waits that sleep in the Qt event loop until an event or the
// deadline, so a long wait costs next to no CPU.
class QtClock final : public Clock {
public:
    QtClock();
    double Now() override;
    void WaitUntil(double deadline) override;
    void WaitForEvents() override;

private:
    QElapsedTimer elapsed_;
};

}  // namespace vq
