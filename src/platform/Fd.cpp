#include "platform/Fd.h"

#include <fcntl.h>

#include <string>

namespace vq {

Fd ReopenChecked(const Fd& handle, int flags) {
    // The descriptor's entry in /proc names the open file itself, not the path it was found by.
    const std::string self = "/proc/self/fd/" + std::to_string(handle.get());
    return Fd(::open(self.c_str(), flags | O_NOCTTY | O_CLOEXEC));
}

}  // namespace vq
