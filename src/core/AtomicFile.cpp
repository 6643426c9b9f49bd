#include "core/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#if __has_include(<unistd.h>)
#include <unistd.h>
#endif

namespace vq {
namespace {

bool WriteAll(std::FILE* f, std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// The temporary name keeps the target's folder, so that the final rename never crosses file systems.
std::filesystem::path TempName(const std::filesystem::path& target, unsigned salt) {
    std::filesystem::path p = target;
    p += '.';
    p += std::to_string(salt);
    p += ".tmp";
    return p;
}

// A new file of its own: "x" refuses a name that exists, so another writer's file is never taken.
std::FILE* CreateTemp(const std::filesystem::path& target, std::filesystem::path& temp, int& err) {
    std::random_device rd;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = TempName(target, rd());
        errno = 0;
        if (std::FILE* f = std::fopen(temp.c_str(), "wbx")) return f;
        err = errno;
        if (err != EEXIST) return nullptr;
    }
    return nullptr;
}

bool SyncToDisk(std::FILE* f) {
#if __has_include(<unistd.h>)
    // The rename must not reach the disk before the data it points to.
    return ::fsync(::fileno(f)) == 0;
#else
    return true;
#endif
}

// Where the bytes go: through a link to the file it names, as writing into the file would.
std::filesystem::path Resolved(const std::filesystem::path& target) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(target, ec)) return target;
    std::filesystem::path real = std::filesystem::canonical(target, ec);
    return ec ? target : real;
}

FileWriteResult Failed(int err) {
    return {err == ENOENT ? FileError::NotFound : FileError::Other, std::strerror(err)};
}

}  // namespace

FileWriteResult WriteFileAtomic(const std::filesystem::path& name, std::string_view content,
                                const FileWriter& writer) {
    const std::filesystem::path target = Resolved(name);
    std::filesystem::path temp;
    int err = 0;
    std::FILE* f = CreateTemp(target, temp, err);
    if (!f) return Failed(err != 0 ? err : EIO);

    errno = 0;
    const bool written = writer ? writer(f, content) : WriteAll(f, content);
    err = errno;
    const bool flushed = written && std::fflush(f) == 0 && SyncToDisk(f);
    if (written && !flushed) err = errno;
    const bool closed = std::fclose(f) == 0;
    if (written && flushed && !closed) err = errno;
    if (!(written && flushed && closed)) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return Failed(err != 0 ? err : EIO);
    }

    std::error_code ec;
    // The file replaced keeps who may read and write it.
    const std::filesystem::file_status old = std::filesystem::status(target, ec);
    if (!ec && std::filesystem::is_regular_file(old)) {
        std::filesystem::permissions(temp, old.permissions(), ec);
    }
    ec.clear();
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return {ec == std::errc::no_such_file_or_directory ? FileError::NotFound : FileError::Other,
                ec.message()};
    }
    return {};
}

}  // namespace vq
