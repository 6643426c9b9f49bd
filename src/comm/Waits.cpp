#include "platform/Clock.h"

namespace vq {

void WaitSec(Clock& clock, double sec) {
    if (sec <= 0) return;
    const double deadline = clock.Now() + sec;
    while (clock.Now() < deadline) clock.WaitUntil(deadline);
}

}  // namespace vq
