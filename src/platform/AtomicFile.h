#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vq {

// Incomplete: a save in place failed part way and the file's old bytes could not be put back.
enum class FileError { None, NotFound, Other, Incomplete };

struct FileWriteResult {
    FileError error = FileError::None;
    std::string detail;  // the system's reason, for a log or a test
    [[nodiscard]] bool ok() const { return error == FileError::None; }
};

// Puts bytes into a file that is open for writing; false when a write failed. Tests pass one that
// fails part way.
using FileWriter = std::function<bool(std::FILE*, std::string_view)>;

// Writes content to target so that target is either left as it was or holds all of content. NotFound:
// the folder of target does not exist.
// Links are followed to the file they name, which is written or created, and the links stay; in a
// folder that is sticky and writable by all, only links of this user's or of the folder's owner are
// followed (ChooseSaveWay and MayFollowLink in platform/SaveWay.h hold the rules). Only an ordinary
// file that this user may write is written: the system's answer for an ordinary user, the permission
// bits for root (a file of no write bit at all is its owner's wish).
// Mostly the bytes go to a new file beside target, which gets target's owner, group and mode before
// its first byte and replaces target only when it is complete. A file that a new one cannot stand for
// (other names, an access list or extended attributes, an owner or group this user cannot give), one
// in a folder where no new file may be made, and one mounted on its name, is written in place: the
// file that was checked, never one put at the name since. Its new length is reserved first, so a
// full disk leaves it as it was, and its old bytes (at most 1 MiB) are kept, so a write failing part
// way puts them back; Incomplete where even that failed. On failure no temporary file is left.
FileWriteResult WriteFileAtomic(const std::filesystem::path& target, std::string_view content,
                                const FileWriter& writer = {});

}  // namespace vq
