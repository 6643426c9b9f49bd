#pragma once

#include <unistd.h>

#include <string>
#include <utility>

namespace vq {

// A file descriptor of the system, closed when its holder goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    [[nodiscard]] int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The name in /proc that stands for the open file itself, not for the path it was found by.
[[nodiscard]] std::string HandlePath(const Fd& handle);

// Opens the very file that `handle` (an O_PATH descriptor) stands for, whatever has been put at its
// name since: so a file is opened only once it has been looked at, and never a device or a pipe
// that took its name meanwhile. flags as for open(2), without O_CREAT.
[[nodiscard]] Fd ReopenChecked(const Fd& handle, int flags);

}  // namespace vq
