#include "platform/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace vq {

FileReadError ReadOrdinaryFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out) {
    // Looked at before it is opened: opening a device acts on it (a serial port raises its lines).
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? FileReadError::NotFound : FileReadError::Unreadable;
    if (!S_ISREG(st.st_mode)) return FileReadError::NotOrdinary;
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return FileReadError::TooLarge;
    // The name may have been given to something else since: not blocking, as opening a named pipe
    // would wait for a writer, and the type is taken again from what was opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? FileReadError::NotFound : FileReadError::Unreadable;
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0) return FileReadError::Unreadable;
    if (!S_ISREG(st.st_mode)) return FileReadError::NotOrdinary;
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return FileReadError::TooLarge;

    std::string content;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return FileReadError::Unreadable;
        if (got == 0) break;
        content.append(chunk, static_cast<std::size_t>(got));
        if (content.size() > maxBytes) return FileReadError::TooLarge;
    }
    out = std::move(content);
    return FileReadError::None;
}

}  // namespace vq
