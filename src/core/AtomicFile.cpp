#include "core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>
#include <vector>

namespace vq {
namespace {

namespace fs = std::filesystem;

bool WriteAll(std::FILE* f, std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

FileWriteResult Failed(int err) {
    return {err == ENOENT ? FileError::NotFound : FileError::Other, std::strerror(err)};
}

// Where the bytes go: through links to the file they name, also one not there yet, so that saving
// through a link writes (or creates) the file and the link stays. ELOOP after too many links.
bool FollowLinks(const fs::path& name, fs::path& target, int& err) {
    target = name;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(target, ec))) return true;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) {
            err = ec.value();
            return false;
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    err = ELOOP;
    return false;
}

// What the permission bits grant this user, root included: a file or folder marked read-only is
// taken as the owner's wish, although root could write it all the same.
bool BitsGrant(const struct stat& st, mode_t user, mode_t group, mode_t other) {
    if (st.st_uid == ::geteuid()) return (st.st_mode & user) == user;
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    bool member = st.st_gid == ::getegid();
    for (int i = 0; i < n && !member; ++i) member = groups[static_cast<std::size_t>(i)] == st.st_gid;
    const mode_t wanted = member ? group : other;
    return (st.st_mode & wanted) == wanted;
}

bool MayWrite(const fs::path& file, const struct stat& st) {
    return ::access(file.c_str(), W_OK) == 0 && BitsGrant(st, S_IWUSR, S_IWGRP, S_IWOTH);
}

// 0 when a new file may be made in folder, else the reason.
int CreateDenied(const fs::path& folder) {
    struct stat st {};
    const fs::path f = folder.empty() ? fs::path(".") : folder;
    if (::stat(f.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    const bool granted = ::access(f.c_str(), W_OK | X_OK) == 0 &&
                         BitsGrant(st, S_IWUSR | S_IXUSR, S_IWGRP | S_IXGRP, S_IWOTH | S_IXOTH);
    return granted ? 0 : EACCES;
}

// A short name of its own in the target's folder: never longer than any name a file system takes,
// whatever the length of the target's name. "x" refuses a name that exists, so another writer's
// file is never taken.
std::FILE* CreateTemp(const fs::path& target, fs::path& temp, int& err) {
    std::random_device rd;
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = ".vq-";
        for (unsigned r = rd(), i = 0; i < 6; ++i, r /= 36) name += digits[r % 36];
        temp = target.parent_path() / name;
        errno = 0;
        if (std::FILE* f = std::fopen(temp.c_str(), "wbx")) return f;
        err = errno;
        if (err != EEXIST) return nullptr;
    }
    return nullptr;
}

// Writes, flushes to the disk and closes f; the first error's errno, or 0.
int Finish(std::FILE* f, std::string_view content, const FileWriter& writer) {
    errno = 0;
    int err = 0;
    const bool written = writer ? writer(f, content) : WriteAll(f, content);
    if (!written) err = errno != 0 ? errno : EIO;
    // A rename must not reach the disk before the data it points to.
    if (err == 0 && (std::fflush(f) != 0 || ::fsync(::fileno(f)) != 0)) err = errno != 0 ? errno : EIO;
    if (std::fclose(f) != 0 && err == 0) err = errno != 0 ? errno : EIO;
    return err;
}

}  // namespace

FileWriteResult WriteFileAtomic(const fs::path& name, std::string_view content, const FileWriter& writer) {
    fs::path target;
    int err = 0;
    if (!FollowLinks(name, target, err)) return Failed(err);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return Failed(errno);
    if (exists && !S_ISREG(old.st_mode)) return Failed(S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
    if (exists && !MayWrite(target, old)) return Failed(EACCES);

    fs::path temp;
    err = CreateDenied(target.parent_path());
    std::FILE* f = err == 0 ? CreateTemp(target, temp, err) : nullptr;
    if (!f && err == 0) err = EEXIST;
    if (!f) {
        // A file the user may write in a folder where nothing new may be made: written in place,
        // since there is no other way to save it; a failure part way leaves it incomplete.
        if (!exists || (err != EACCES && err != EPERM)) return Failed(err);
        std::FILE* in = std::fopen(target.c_str(), "wb");
        if (!in) return Failed(errno);
        const int e = Finish(in, content, writer);
        return e == 0 ? FileWriteResult{} : Failed(e);
    }

    err = Finish(f, content, writer);
    std::error_code ec;
    // The file replaced keeps who may read and write it.
    if (err == 0 && exists) fs::permissions(temp, static_cast<fs::perms>(old.st_mode & 07777), ec);
    if (err == 0) {
        ec.clear();
        fs::rename(temp, target, ec);
        if (ec) err = ec.value();
    }
    if (err != 0) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return Failed(err);
    }
    return {};
}

}  // namespace vq
