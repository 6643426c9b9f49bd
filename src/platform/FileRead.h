#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace vq {

enum class FileReadError { None, NotFound, NotOrdinary, TooLarge, Unreadable };

struct FileReadResult {
    FileReadError error = FileReadError::None;
    std::string detail;  // why, in the system's words, for the user
    [[nodiscard]] bool ok() const { return error == FileReadError::None; }
};

// The whole content of an ordinary file of at most maxBytes. The file is looked at before it is
// opened, and what is opened is the file looked at, whatever was put at its name since: a named
// pipe, a device or a folder (also through a link) is refused without being opened, so that a read
// never waits on a writer, runs on for ever or acts on a device (a serial port's lines). Links are
// followed as a save follows them (FindPlace): another user's link in a shared folder is not. A file that
// grows past maxBytes while it is read counts as too large.
[[nodiscard]] FileReadResult ReadOrdinaryFile(const std::filesystem::path& path, std::size_t maxBytes,
                                              std::string& out);

}  // namespace vq
