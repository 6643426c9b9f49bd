#pragma once

namespace vq {

// The one clock every wait reads, and the one place where waiting code hands the thread to the
// window events. Monotonic, so a wait is never doubled across midnight. The real clock blocks in
// the event loop; a test clock moves time on instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;

    // Seconds on a monotonic scale.
    [[nodiscard]] virtual double Now() = 0;

    // Handles window events until the deadline, without spinning. May return early after an event;
    // callers loop on Now().
    virtual void WaitUntil(double deadline) = 0;

    // Handles window events, blocking until at least one has come. Used by the loops that wait for a
    // flag which an event handler clears.
    virtual void WaitForEvents() = 0;
};

}  // namespace vq
