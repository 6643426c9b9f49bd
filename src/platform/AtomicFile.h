#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vq {

enum class FileError { None, NotFound, Other };

struct FileWriteResult {
    FileError error = FileError::None;
    std::string detail;  // the system's reason, for a log or a test
    [[nodiscard]] bool ok() const { return error == FileError::None; }
};

// Puts bytes into a file that is open for writing; false when a write failed. Tests pass one that
// fails part way.
using FileWriter = std::function<bool(std::FILE*, std::string_view)>;

// Writes content to target so that target is either left as it was or holds all of content: the bytes
// go to a new file beside it, which gets target's owner, group and mode before its first byte and
// replaces target only when it is complete. On failure no temporary file is left. NotFound: the folder
// of target does not exist.
// A link is followed to the file it names, which is written or created; the link stays. Only an
// ordinary file that its permission bits let this user write is written; for root, bits that let
// anyone write (a file of no write bit at all is its owner's wish). A file that a new one cannot stand
// for (this user cannot give the new one its owner and group, or it has other names), or that sits in
// a folder where no new file may be made, is written in place: its new length is reserved first, so
// that a full disk leaves it as it was, but a write failing part way leaves it incomplete.
FileWriteResult WriteFileAtomic(const std::filesystem::path& target, std::string_view content,
                                const FileWriter& writer = {});

}  // namespace vq
