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
    std::string detail;  // why, in the system's words, for the user
    [[nodiscard]] bool ok() const { return error == FileError::None; }
};

// Puts bytes into a file that is open for writing; false when a write failed. Tests pass one that
// fails part way.
using FileWriter = std::function<bool(std::FILE*, std::string_view)>;

// Writes content to target, so that target is left as it was or holds all of content; Incomplete
// only where a write in place failed and the old bytes could not be put back. NotFound: the folder
// of target does not exist.
// Links are followed as the system would follow them for the user; what is written is the file at
// the end, or a new one made there, which keeps its owner, group, mode, other names and what it
// carries; only an ordinary file that the user may write is written. No temporary file is left. The
// save has worked only where the file written stands at the name once its bytes are on the disk.
// How each target is saved, and which are refused: ChooseSaveWay and MayFollowLink (SaveWay.h);
// the reasons given: ReasonText (FileReason.h).
FileWriteResult WriteFileAtomic(const std::filesystem::path& target, std::string_view content,
                                const FileWriter& writer = {});

// From now on a write past the process's file size limit fails ("File too large") as any failed
// write does, instead of ending the program with its unsaved edits; a program started from this one
// meets the limit as it would anywhere else. Called once at start.
void CatchFileSizeSignal();

}  // namespace vq
