#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "platform/Fd.h"
#include "platform/FileReason.h"
#include "platform/PathWalk.h"
#include "platform/SaveWay.h"

namespace vq {
namespace {

namespace fs = std::filesystem;

FileWriteResult Failed(int err) {
    return {err == ENOENT ? FileError::NotFound : FileError::Other, ReasonText(err)};
}

int ErrnoOr(int fallback) {
    return errno != 0 ? errno : fallback;
}

using Attributes = std::vector<std::pair<std::string, std::string>>;

// What call(buffer, size) puts into a buffer of the size it answers for (nullptr, 0), asked again
// where that has grown meanwhile; false where the call failed, errno telling why.
template <class Call>
bool ReadSized(const Call& call, std::string& out) {
    for (;;) {
        const ssize_t n = call(nullptr, 0);
        if (n < 0) return false;
        out.resize(static_cast<std::size_t>(n));
        const ssize_t got = call(out.data(), out.size());
        if (got >= 0) {
            out.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

// The extended attributes of the file at path, an access list among them, with their values; false
// where the system cannot tell. A file system that keeps none gives none.
bool ReadAttributes(const std::string& path, Attributes& out) {
    std::string names;
    if (!ReadSized([&](char* to, std::size_t n) { return ::listxattr(path.c_str(), to, n); }, names))
        return errno == ENOTSUP;
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        std::string name(names.c_str() + at);
        std::string value;
        if (!ReadSized([&](char* to, std::size_t n) { return ::getxattr(path.c_str(), name.c_str(), to, n); },
                       value))
            return false;
        out.emplace_back(std::move(name), std::move(value));
    }
    return true;
}

// What no new file gets by itself: an access list, the attributes of users and of trusted
// processes, and the capabilities given to a program.
bool OnlyThisFileHas(const std::string& name) {
    return name.starts_with("user.") || name.starts_with("trusted.") || name == "system.posix_acl_access" ||
           name == "security.capability";
}

// Gives the new file open as fd the labels the old one carries that a new file gets from the system
// (a security module's, security.selinux; an NFSv4 access list, system.nfs4_acl), where its own
// differ or it got none: a label of a module that labels no new file is kept too. 0, or errno where
// the system does not let this user give one; the file is then written in place, which keeps them.
int KeepLabels(int fd, const Attributes& old) {
    for (const auto& [name, value] : old) {
        std::string now(value.size() + 1, '\0');
        const ssize_t n = ::fgetxattr(fd, name.c_str(), now.data(), now.size());
        if (n >= 0 && now.substr(0, static_cast<std::size_t>(n)) == value) continue;
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return errno;
    }
    return 0;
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

// Whether the file written is still the one at its name: another program (a sync client, an editor
// saving by rename) may have put its own there meanwhile, and the bytes would then be in no file the
// user can find by that name.
bool StandsAt(int folder, const std::string& leaf, const struct stat& written) {
    struct stat now {};
    return ::fstatat(folder, leaf.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == written.st_dev &&
           now.st_ino == written.st_ino;
}

// Over a file, the new one is readable by its owner alone until it has the file's owner and mode: a
// parameter file holds passwords. A new name gets the mode any new file gets. No failure once the new
// file has the name and still has it after, else the step that failed; before the rename the old
// file is then as it was.
ReplaceFailure Replace(int folder, const std::string& leaf, const struct stat* old, const Attributes& labels,
                       std::string_view content, const FileWriter& writer) {
    std::string temp;
    int err = 0;
    Fd fd = CreateTemp(folder, old ? S_IRUSR | S_IWUSR : 0666, temp, err);
    if (!fd) return {ReplaceStep::Make, err};
    struct stat made {};
    const ReplaceFailure failed = [&]() -> ReplaceFailure {
        if (::fstat(fd.get(), &made) != 0) return {ReplaceStep::Make, errno};
        if (old) {
            // A folder's default access list must not give the file one it did not have (it has none,
            // or it would be written in place).
            if (::fremovexattr(fd.get(), "system.posix_acl_access") != 0 && errno != ENODATA &&
                errno != ENOTSUP)
                return {ReplaceStep::Own, errno};
            if (!TakeOwner(fd.get(), *old)) return {ReplaceStep::Own, EPERM};
            // After the owner: a change of owner clears the set-user and set-group bits.
            if (::fchmod(fd.get(), old->st_mode & 07777) != 0) return {ReplaceStep::Own, errno};
            if (const int e = KeepLabels(fd.get(), labels); e != 0) return {ReplaceStep::Keep, e};
        }
        std::FILE* f = ::fdopen(fd.get(), "wb");
        if (!f) return {ReplaceStep::Write, errno};
        fd.release();
        int e = WriteOut(f, content, writer);
        if (std::fclose(f) != 0 && e == 0) e = ErrnoOr(EIO);
        if (e != 0) return {ReplaceStep::Write, e};
        if (::renameat(folder, temp.c_str(), folder, leaf.c_str()) != 0) return {ReplaceStep::Rename, errno};
        return {};
    }();
    if (failed.step != ReplaceStep::None) {
        ::unlinkat(folder, temp.c_str(), 0);
        return failed;
    }
    // The temporary name is gone: whatever is found there now is not this save's to remove.
    if (!StandsAt(folder, leaf, made)) return {ReplaceStep::Stand, kReplacedMeanwhile};
    return {};
}

// The file's bytes from its start: 0, or errno.
int Keep(int fd, off_t size, std::string& kept) {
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

// Writes bytes at the file's offset `at`; false where a write failed.
bool WriteAt(int fd, std::string_view bytes, off_t at) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The old bytes and length again, on the disk. Only what differs from them is written: a write that
// broke off changed only the bytes it reached, and one it never reached may lie where no write is let
// through (past the file size limit, for a file that was already longer). False where that failed too.
bool PutBack(int fd, const std::string& kept) {
    constexpr std::size_t kBlock = 1 << 12;
    std::string now(kBlock, '\0');
    for (std::size_t at = 0; at < kept.size(); at += kBlock) {
        const std::string_view was = std::string_view(kept).substr(at, kBlock);
        const ssize_t got = ::pread(fd, now.data(), was.size(), static_cast<off_t>(at));
        const std::string_view is(now.data(), got > 0 ? static_cast<std::size_t>(got) : 0);
        std::size_t first = 0, end = was.size();
        while (first < is.size() && was[first] == is[first]) ++first;
        if (first == was.size()) continue;
        while (end > first && end <= is.size() && was[end - 1] == is[end - 1]) --end;
        if (!WriteAt(fd, was.substr(first, end - first), static_cast<off_t>(at + first))) return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    if (st.st_size != static_cast<off_t>(kept.size()) &&
        ::ftruncate(fd, static_cast<off_t>(kept.size())) != 0)
        return false;
    return ::fsync(fd) == 0;
}

// Overwrites the file that was checked, all or nothing: its new length is reserved first, so that a
// full disk refuses before a byte of it changes, and its old bytes are put back when a write fails or
// another file has taken its name meanwhile. 0, or errno, or kReplacedMeanwhile; incomplete when the
// old bytes could not be put back.
int WriteInPlace(const Place& place, const struct stat& checked, std::string_view content,
                 const FileWriter& writer, bool& incomplete) {
    // The file checked, whatever was put at its name since: never a device or a link put there.
    Fd fd = ReopenChecked(place.file, O_RDWR);
    if (!fd) return errno == ENOENT ? kNoProcFs : errno;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return errno;
    // Written by someone else since it was looked at: what it holds now was not weighed.
    if (st.st_size != checked.st_size) return EAGAIN;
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
    int err = WriteOut(f, content, writer);
    if (err == 0 && !StandsAt(place.folder.get(), place.leaf, st)) err = kReplacedMeanwhile;
    if (err != 0 && !PutBack(::fileno(f), kept) && err != kReplacedMeanwhile) incomplete = true;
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
    facts.user = ::geteuid();
    facts.root = facts.user == 0;
    // Every check is of the file the walk found, and a save in place writes that very file.
    const Fd& file = place.file;
    struct stat old {};
    Attributes attributes;
    if (file) {
        if (::fstat(file.get(), &old) != 0) return Failed(errno);
        const std::string at = HandlePath(file);
        // The checks below look at the file through its handle's name in /proc.
        if (::faccessat(AT_FDCWD, at.c_str(), F_OK, AT_EACCESS) != 0)
            return Failed(errno == ENOENT ? kNoProcFs : errno);
        facts.exists = true;
        facts.mode = old.st_mode;
        facts.size = old.st_size;
        facts.links = old.st_nlink;
        facts.owner = old.st_uid;
        facts.ownAttributes = !ReadAttributes(at, attributes) ||
                              std::any_of(attributes.begin(), attributes.end(),
                                          [](const auto& a) { return OnlyThisFileHas(a.first); });
        facts.writeErr = ::faccessat(AT_FDCWD, at.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
        facts.mayGive = facts.root || (old.st_uid == facts.user && InMyGroups(old.st_gid));
    }
    struct stat in {};
    if (::fstat(folder, &in) != 0) return Failed(errno);
    facts.folderMode = in.st_mode;
    facts.folderOwner = in.st_uid;
    facts.createErr = ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;

    SaveChoice choice = ChooseSaveWay(facts);
    if (choice.way == SaveWay::Replace) {
        facts.replaceFailed =
            Replace(folder, place.leaf, facts.exists ? &old : nullptr, attributes, content, writer);
        if (facts.replaceFailed.step == ReplaceStep::None) {
            SyncFolder(folder);
            return {};
        }
        choice = ChooseSaveWay(facts);
    }
    if (choice.way != SaveWay::InPlace) return Failed(choice.err);
    bool incomplete = false;
    const int e = WriteInPlace(place, old, content, writer, incomplete);
    if (incomplete) return {FileError::Incomplete, ReasonText(e)};
    return e == 0 ? FileWriteResult{} : Failed(e);
}

void CatchFileSizeSignal() {
    // Caught, not ignored: a program started from here gets the signal's default again at its start,
    // where an ignored signal would stay ignored in it.
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &action, nullptr);
}

}  // namespace vq
