#include "platform/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/Fd.h"
#include "platform/FileReason.h"
#include "platform/PathWalk.h"

namespace vq {
namespace {

FileReadResult ReadFailed(int err) {
    return {err == ENOENT ? FileReadError::NotFound : FileReadError::Unreadable, ReasonText(err)};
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
    // lines), opening a named pipe waits for a writer. Links are followed as a save follows them.
    Place place;
    if (const int e = FindPlace(path, place); e != 0) return ReadFailed(e);
    const Fd& handle = place.file;
    if (!handle) return ReadFailed(ENOENT);
    struct stat st {};
    if (::fstat(handle.get(), &st) != 0) return ReadFailed(errno);
    if (S_ISDIR(st.st_mode)) return {FileReadError::NotOrdinary, std::strerror(EISDIR)};
    if (!S_ISREG(st.st_mode)) return {FileReadError::NotOrdinary, ReasonText(kNotOrdinary)};
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return TooLarge(maxBytes);
    const Fd fd = ReopenChecked(handle, O_RDONLY);
    // The file exists, as its handle shows: a name not found now is /proc missing.
    if (!fd) return {FileReadError::Unreadable, ReasonText(errno == ENOENT ? kNoProcFs : errno)};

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
