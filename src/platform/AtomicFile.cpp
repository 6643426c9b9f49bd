#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <random>
#include <utility>
#include <vector>

#include "platform/Fd.h"
#include "platform/SaveWay.h"

namespace vq {
namespace {

namespace fs = std::filesystem;

// The files saved are parameter files and reports of a few kilobytes; a save in place holds the old
// bytes in memory until the new ones are on the disk, and refuses a larger file, as no file of the
// program's, rather than write it without a way back.
constexpr off_t kKeptBytesMax = 1 << 20;
// As many links on the way as the system follows itself.
constexpr int kLinksMax = 40;

FileWriteResult Failed(int err) {
    return {err == ENOENT ? FileError::NotFound : FileError::Other, std::strerror(err)};
}

int ErrnoOr(int fallback) {
    return errno != 0 ? errno : fallback;
}

std::deque<std::string> Parts(const std::string& path) {
    std::deque<std::string> parts;
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        if (end > at) parts.emplace_back(path, at, end - at);
        at = end + 1;
    }
    return parts;
}

// Where a save goes: the folder, held open so that every later step acts in the folder that was
// checked, and the file's name in it.
struct Place {
    Fd folder;
    std::string leaf;
};

Fd Root(bool absolute) {
    return Fd(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

bool ReadLink(int link, std::string& target) {
    std::vector<char> text(256);
    for (;;) {
        const ssize_t n = ::readlinkat(link, "", text.data(), text.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < text.size()) {
            target.assign(text.data(), static_cast<std::size_t>(n));
            return true;
        }
        text.resize(text.size() * 2);
    }
}

// Follows name, one folder and one link at a time, to the place of the file it stands for, which
// need not exist yet. The save opens nothing through a link, so the system's rule for links in
// shared folders never comes into play: MayFollowLink stands in for it at each link. 0, or errno.
int FindPlace(const fs::path& name, Place& place) {
    const std::string& text = name.native();
    if (text.empty()) return ENOENT;
    if (text.back() == '/') return EISDIR;
    Fd folder = Root(text.front() == '/');
    if (!folder) return errno;
    std::deque<std::string> parts = Parts(text);
    int links = 0;
    while (!parts.empty()) {
        std::string part = std::move(parts.front());
        parts.pop_front();
        const bool last = parts.empty();
        if (part == ".") {
            if (last) return EISDIR;
            continue;
        }
        // Only a handle on the name: a device or a pipe there is not opened.
        Fd at(::openat(folder.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!at) {
            if (errno != ENOENT || !last) return errno;
            place = {std::move(folder), std::move(part)};
            return 0;
        }
        struct stat st {};
        if (::fstat(at.get(), &st) != 0) return errno;
        if (S_ISLNK(st.st_mode)) {
            struct stat in {};
            if (++links > kLinksMax) return ELOOP;
            if (::fstat(folder.get(), &in) != 0) return errno;
            if (!MayFollowLink(in.st_mode, in.st_uid, st.st_uid, ::geteuid())) return EACCES;
            std::string target;
            if (!ReadLink(at.get(), target)) return errno;
            if (target.empty()) return ENOENT;
            if (target.front() == '/') {
                folder = Root(true);
                if (!folder) return errno;
            }
            if (target.back() == '/' && last) return EISDIR;
            const std::deque<std::string> more = Parts(target);
            parts.insert(parts.begin(), more.begin(), more.end());
            if (parts.empty()) return EISDIR;
            continue;
        }
        if (last) {
            place = {std::move(folder), std::move(part)};
            return 0;
        }
        if (!S_ISDIR(st.st_mode)) return ENOTDIR;
        folder = std::move(at);
    }
    return EISDIR;
}

// Whether the file carries extended attributes, an access list among them. Where the system cannot
// tell, it is taken to carry some: a save in place keeps whatever there is.
bool HasAttributes(int folder, const std::string& leaf) {
    const std::string path = "/proc/self/fd/" + std::to_string(folder) + "/" + leaf;
    const ssize_t n = ::llistxattr(path.c_str(), nullptr, 0);
    return n > 0 || (n < 0 && errno != ENOTSUP);
}

bool InMyGroups(gid_t gid) {
    if (gid == ::getegid()) return true;
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(
        static_cast<std::size_t>(std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// A short name of its own in the folder: never longer than any name a file system takes, whatever
// the length of the target's name. O_EXCL refuses a name that exists, so another writer's file is
// never taken. The open file, or none with err set.
Fd CreateTemp(int folder, mode_t mode, std::string& name, int& err) {
    std::random_device rd;
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = ".vq-";
        for (unsigned r = rd(), i = 0; i < 6; ++i, r /= 36) name += digits[r % 36];
        Fd fd(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd) return fd;
        err = errno;
        if (err != EEXIST) return {};
    }
    return {};
}

// Gives the new file the old one's owner and group; false where this user may not (an ordinary user
// cannot give a file away, nor to a group not their own).
bool TakeOwner(int fd, const struct stat& old) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    return (st.st_uid == old.st_uid && st.st_gid == old.st_gid) || ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

bool WriteAll(std::FILE* f, std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// Writes content from the start of the open file f, cuts the file to that length and flushes it to
// the disk; the first error's errno, or 0. After a failure the C library keeps no byte of it, which
// would otherwise land when f is closed.
int WriteOut(std::FILE* f, std::string_view content, const FileWriter& writer) {
    errno = 0;
    int err = 0;
    if (!(writer ? writer(f, content) : WriteAll(f, content))) err = ErrnoOr(EIO);
    if (err == 0 && std::fflush(f) != 0) err = ErrnoOr(EIO);
    if (err == 0 && ::ftruncate(::fileno(f), static_cast<off_t>(content.size())) != 0) err = errno;
    // A rename must not reach the disk before the data it points to.
    if (err == 0 && ::fsync(::fileno(f)) != 0) err = errno;
    if (err != 0) ::__fpurge(f);
    return err;
}

// Over a file, the new one is readable by its owner alone until it has the file's owner and mode: a
// parameter file holds passwords. A new name gets the mode any new file gets. 0 once the new file has
// the name, else why not; the old file is then as it was.
int Replace(int folder, const std::string& leaf, const struct stat* old, std::string_view content,
            const FileWriter& writer) {
    std::string temp;
    int err = 0;
    Fd fd = CreateTemp(folder, old ? S_IRUSR | S_IWUSR : 0666, temp, err);
    if (!fd) return err;
    err = [&] {
        if (old) {
            // A folder's default access list must not give the file one it did not have (it has none,
            // or it would be written in place).
            if (::fremovexattr(fd.get(), "system.posix_acl_access") != 0 && errno != ENODATA &&
                errno != ENOTSUP)
                return errno;
            if (!TakeOwner(fd.get(), *old)) return EPERM;
            // After the owner: a change of owner clears the set-user and set-group bits.
            if (::fchmod(fd.get(), old->st_mode & 07777) != 0) return errno;
        }
        std::FILE* f = ::fdopen(fd.get(), "wb");
        if (!f) return errno;
        fd.release();
        int e = WriteOut(f, content, writer);
        if (std::fclose(f) != 0 && e == 0) e = ErrnoOr(EIO);
        if (e == 0 && ::renameat(folder, temp.c_str(), folder, leaf.c_str()) != 0) e = errno;
        return e;
    }();
    if (err != 0) ::unlinkat(folder, temp.c_str(), 0);
    return err;
}

// The file's bytes from its start: 0, or errno.
int Keep(int fd, off_t size, std::string& kept) {
    if (size > kKeptBytesMax) return EFBIG;
    kept.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < kept.size()) {
        const ssize_t n = ::pread(fd, kept.data() + done, kept.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    kept.resize(done);
    return 0;
}

// The old bytes and length again, on the disk; false where that failed too.
bool PutBack(int fd, const std::string& kept) {
    for (std::size_t done = 0; done < kept.size();) {
        const ssize_t n = ::pwrite(fd, kept.data() + done, kept.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return ::ftruncate(fd, static_cast<off_t>(kept.size())) == 0 && ::fsync(fd) == 0;
}

// Overwrites the file that was checked, all or nothing: its new length is reserved first, so that a
// full disk refuses before a byte of it changes, and its old bytes are put back when a write fails.
// 0, or errno; incomplete when the old bytes could not be put back.
int WriteInPlace(int folder, const std::string& leaf, const struct stat& checked, std::string_view content,
                 const FileWriter& writer, bool& incomplete) {
    // Never through a link put at the name since, nor waiting on or taking as terminal a device put
    // there: whatever was opened is the file checked or is left alone.
    Fd fd(::openat(folder, leaf.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return errno;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return errno;
    if (st.st_dev != checked.st_dev || st.st_ino != checked.st_ino) return EAGAIN;
    std::string kept;
    if (const int e = Keep(fd.get(), st.st_size, kept); e != 0) return e;
    if (!content.empty()) {
        // On a file system that reserves nothing itself (ext2, many network shares) the C library
        // reserves by reading each block before it writes to it: the file is open for reading too.
        int e = ::posix_fallocate(fd.get(), 0, static_cast<off_t>(content.size()));
        if (e != 0) {
            // A reservation broken off part way may have left the file longer; its failure is what counts.
            struct stat now {};
            const bool longer = ::fstat(fd.get(), &now) == 0 && now.st_size > st.st_size;
            if (longer && ::ftruncate(fd.get(), st.st_size) != 0) e = errno;
            return e;
        }
    }
    // fdopen never truncates: the old bytes stay until the new ones overwrite them.
    std::FILE* f = ::fdopen(fd.get(), "wb");
    if (!f) return errno;
    fd.release();
    const int err = WriteOut(f, content, writer);
    if (err != 0 && !PutBack(::fileno(f), kept)) incomplete = true;
    std::fclose(f);
    return err;
}

// The new name reaches the disk too, so that it survives a power cut. The file is saved whatever this
// answers: a folder that cannot be synced is no reason to report a failure.
void SyncFolder(int folder) {
    const Fd fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) (void)::fsync(fd.get());
}

}  // namespace

FileWriteResult WriteFileAtomic(const fs::path& name, std::string_view content, const FileWriter& writer) {
    Place place;
    if (const int e = FindPlace(name, place); e != 0) return Failed(e);
    const int folder = place.folder.get();

    SaveFacts facts;
    facts.root = ::geteuid() == 0;
    struct stat old {};
    if (::fstatat(folder, place.leaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        // A link put at the name after it was followed.
        if (S_ISLNK(old.st_mode)) return Failed(ELOOP);
        facts.exists = true;
        facts.mode = old.st_mode;
        facts.links = old.st_nlink;
        facts.extended = HasAttributes(folder, place.leaf);
        facts.mayWrite = ::faccessat(folder, place.leaf.c_str(), W_OK, AT_EACCESS) == 0;
        facts.mayGive = facts.root || (old.st_uid == ::geteuid() && InMyGroups(old.st_gid));
    } else if (errno != ENOENT) {
        return Failed(errno);
    }
    struct stat in {};
    if (::fstat(folder, &in) != 0) return Failed(errno);
    facts.folderMode = in.st_mode;
    facts.mayCreate = ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0;

    SaveChoice choice = ChooseSaveWay(facts);
    if (choice.way == SaveWay::Replace) {
        facts.replaceFailed = Replace(folder, place.leaf, facts.exists ? &old : nullptr, content, writer);
        if (facts.replaceFailed == 0) {
            SyncFolder(folder);
            return {};
        }
        choice = ChooseSaveWay(facts);
    }
    if (choice.way != SaveWay::InPlace) return Failed(choice.err);
    bool incomplete = false;
    const int e = WriteInPlace(folder, place.leaf, old, content, writer, incomplete);
    if (incomplete) return {FileError::Incomplete, std::strerror(e)};
    return e == 0 ? FileWriteResult{} : Failed(e);
}

}  // namespace vq
