#include "platform/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/Fd.h"

namespace vq {
namespace {

FileReadResult ReadFailed(int err) {
    return {err == ENOENT ? FileReadError::NotFound : FileReadError::Unreadable, std::strerror(err)};
}

FileReadResult TooLarge(std::size_t maxBytes) {
    const bool mebibytes = maxBytes % (1u << 20) == 0;
    return {FileReadError::TooLarge, std::string(std::strerror(EFBIG)) + " (more than " +
                                         std::to_string(mebibytes ? maxBytes >> 20 : maxBytes) +
                                         (mebibytes ? " MiB)" : " bytes)")};
}

}  // namespace

FileReadResult ReadOrdinaryFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out) {
    // Only a handle on the file at the name: opening a device acts on it (a serial port raises its
    // lines), opening a named pipe waits for a writer.
    const Fd handle(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (!handle) return ReadFailed(errno);
    struct stat st {};
    if (::fstat(handle.get(), &st) != 0) return ReadFailed(errno);
    if (S_ISDIR(st.st_mode)) return {FileReadError::NotOrdinary, std::strerror(EISDIR)};
    if (!S_ISREG(st.st_mode)) return {FileReadError::NotOrdinary, "not an ordinary file"};
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return TooLarge(maxBytes);
    const Fd fd = ReopenChecked(handle, O_RDONLY);
    // The file exists, as its handle shows: a name not found now is /proc missing.
    if (!fd) return {FileReadError::Unreadable, std::strerror(errno)};

    std::string content;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {FileReadError::Unreadable, std::strerror(errno)};
        if (got == 0) break;
        content.append(chunk, static_cast<std::size_t>(got));
        if (content.size() > maxBytes) return TooLarge(maxBytes);
    }
    out = std::move(content);
    return {};
}

}  // namespace vq
