/*
 * Reopens an O_PATH handle's file with real access flags through its /proc name.
 */
#include "platform/Fd.h"

#include <fcntl.h>

namespace vq {

std::string HandlePath(const Fd& handle) {
    return "/proc/self/fd/" + std::to_string(handle.get());
}

Fd ReopenChecked(const Fd& handle, int flags) {
    return Fd(::open(HandlePath(handle).c_str(), flags | O_NOCTTY | O_CLOEXEC));
}

}  // namespace vq
