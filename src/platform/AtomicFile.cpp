#include "platform/AtomicFile.h"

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

bool IsRoot() {
    return ::geteuid() == 0;
}

// What the permission bits grant this user. Root may write anything, so for root they stand for the
// owner's wish: a file or folder that nobody may write is left alone, one that someone may write is
// root's to write.
bool BitsGrant(const struct stat& st, mode_t user, mode_t group, mode_t other) {
    const auto grants = [&st](mode_t wanted) { return (st.st_mode & wanted) == wanted; };
    if (IsRoot()) return grants(user) || grants(group) || grants(other);
    if (st.st_uid == ::geteuid()) return grants(user);
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    bool member = st.st_gid == ::getegid();
    for (int i = 0; i < n && !member; ++i) member = groups[static_cast<std::size_t>(i)] == st.st_gid;
    return grants(member ? group : other);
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
// whatever the length of the target's name. O_EXCL refuses a name that exists, so another writer's
// file is never taken. The open file, or -1 with err set.
int CreateTemp(const fs::path& target, mode_t mode, fs::path& temp, int& err) {
    std::random_device rd;
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = ".vq-";
        for (unsigned r = rd(), i = 0; i < 6; ++i, r /= 36) name += digits[r % 36];
        temp = target.parent_path() / name;
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        err = errno;
        if (err != EEXIST) return -1;
    }
    return -1;
}

int ErrnoOr(int fallback) {
    return errno != 0 ? errno : fallback;
}

// Writes content from the start of the open file fd, cuts the file to that length, flushes it to the
// disk and closes fd; the first error's errno, or 0.
int Finish(int fd, std::string_view content, const FileWriter& writer) {
    // fdopen never truncates: a file written in place keeps its old bytes until they are overwritten.
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        const int e = errno;
        ::close(fd);
        return e;
    }
    errno = 0;
    int err = 0;
    if (!(writer ? writer(f, content) : WriteAll(f, content))) err = ErrnoOr(EIO);
    if (err == 0 && std::fflush(f) != 0) err = ErrnoOr(EIO);
    if (err == 0 && ::ftruncate(fd, static_cast<off_t>(content.size())) != 0) err = errno;
    // A rename must not reach the disk before the data it points to.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    errno = 0;
    if (std::fclose(f) != 0 && err == 0) err = ErrnoOr(EIO);
    return err;
}

// Overwrites the file itself. Its new length is reserved first, so that a full disk refuses before a
// byte of it changes; a failure while writing leaves it incomplete.
int WriteInPlace(const fs::path& target, const struct stat& old, std::string_view content,
                 const FileWriter& writer) {
    // Read access too where it is granted: on a file system that reserves nothing itself (ext2, many
    // network shares) the C library reserves by reading each block before it writes to it.
    int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    if (!content.empty()) {
        int e = ::posix_fallocate(fd, 0, static_cast<off_t>(content.size()));
        if (e != 0) {
            // A reservation broken off part way may have left the file longer; its failure is what counts.
            struct stat now {};
            const bool longer = ::fstat(fd, &now) == 0 && now.st_size > old.st_size;
            if (longer && ::ftruncate(fd, old.st_size) != 0) e = errno;
            ::close(fd);
            return e;
        }
    }
    return Finish(fd, content, writer);
}

// Gives the new file the old one's owner and group; false where this user may not (an ordinary user
// cannot give a file away, nor to a group not their own).
bool TakeOwner(int fd, const struct stat& old) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    return (st.st_uid == old.st_uid && st.st_gid == old.st_gid) || ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

// The new name reaches the disk too, so that it survives a power cut. The file is saved whatever this
// answers: a folder that cannot be synced is no reason to report a failure.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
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
    const auto inPlace = [&] {
        const int e = WriteInPlace(target, old, content, writer);
        return e == 0 ? FileWriteResult{} : Failed(e);
    };
    // A new file would part the file from its other names.
    if (exists && old.st_nlink > 1) return inPlace();

    fs::path temp;
    err = CreateDenied(target.parent_path());
    // Over a file, readable by its owner alone until it has the file's mode: a parameter file holds
    // passwords. A new name gets the mode any new file gets.
    const mode_t mode =
        exists ? S_IRUSR | S_IWUSR : S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
    const int fd = err == 0 ? CreateTemp(target, mode, temp, err) : -1;
    if (fd < 0) {
        if (err == 0) err = EEXIST;
        // A file the user may write in a folder where nothing new may be made: there is no other way.
        if (exists && (err == EACCES || err == EPERM)) return inPlace();
        return Failed(err);
    }
    const auto drop = [&temp, fd] {
        ::close(fd);
        std::error_code ignored;
        fs::remove(temp, ignored);
    };
    if (exists && !TakeOwner(fd, old)) {
        drop();
        return inPlace();
    }
    // After the owner: a change of owner clears the set-user and set-group bits.
    if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) {
        err = errno;
        drop();
        return Failed(err);
    }

    err = Finish(fd, content, writer);
    if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return Failed(err);
    }
    SyncFolder(target.parent_path());
    return {};
}

}  // namespace vq
