/*
 * Resolves a name one part at a time through O_PATH and O_NOFOLLOW handles, spelling out each link
 * into the queue of parts still to walk. The folder reached so far stays open, MayFollowLink is
 * checked at every link, and the last part may be missing.
 */
#include "platform/PathWalk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <utility>
#include <vector>

#include "platform/FileReason.h"
#include "platform/SaveWay.h"

namespace vq {
namespace {

// As many links on the way as the system follows itself.
constexpr int kLinksMax = 40;

// Empty pieces are dropped, so "a//b" gives "a" and "b".
std::deque<std::string> Parts(const std::string& path) {
    std::deque<std::string> parts;
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        if (end > at) parts.emplace_back(path, at, end - at);
        at = end + 1;
    }
    return parts;
}

Fd Root(bool absolute) {
    return Fd(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// A result that fills the buffer may be cut short, so it is read again with twice the room: 256,
// then 512.
bool ReadLink(int link, std::string& target) {
    std::vector<char> text(256);
    for (;;) {
        // An empty name makes readlinkat read the link the handle itself stands on.
        const ssize_t n = ::readlinkat(link, "", text.data(), text.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < text.size()) {
            target.assign(text.data(), static_cast<std::size_t>(n));
            return true;
        }
        text.resize(text.size() * 2);
    }
}

}  // namespace

int FindPlace(const std::filesystem::path& name, Place& place) {
    const std::string& text = name.native();
    if (text.empty()) return ENOENT;
    // A trailing slash names a folder, and only a file is wanted.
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
        // The link itself, or what the name holds: the handle that every look below goes through.
        Fd at(::openat(folder.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!at) {
            // Only the last part may be missing; the place then has no file handle.
            if (errno != ENOENT || !last) return errno;
            place = {std::move(folder), std::move(part), {}};
            return 0;
        }
        struct stat st {};
        if (::fstat(at.get(), &st) != 0) return errno;
        if (S_ISLNK(st.st_mode)) {
            struct stat in {};
            // Links are counted over the whole walk, so a loop ends in ELOOP.
            if (++links > kLinksMax) return ELOOP;
            if (::fstat(folder.get(), &in) != 0) return errno;
            if (!MayFollowLink(in.st_mode, in.st_uid, st.st_uid, ::geteuid())) return kSharedLink;
            std::string target;
            if (!ReadLink(at.get(), target)) return errno;
            if (target.empty()) return ENOENT;
            // A relative target resolves in the link's own folder, which is still held in folder.
            if (target.front() == '/') {
                folder = Root(true);
                if (!folder) return errno;
            }
            if (target.back() == '/' && last) return EISDIR;
            const std::deque<std::string> more = Parts(target);
            // With l pointing to "x/y", "l/b" continues as x, y, b.
            parts.insert(parts.begin(), more.begin(), more.end());
            if (parts.empty()) return EISDIR;
            continue;
        }
        if (last) {
            place = {std::move(folder), std::move(part), std::move(at)};
            return 0;
        }
        // A middle part must be a folder, and becomes the folder for the next part.
        if (!S_ISDIR(st.st_mode)) return ENOTDIR;
        folder = std::move(at);
    }
    return EISDIR;
}

}  // namespace vq
