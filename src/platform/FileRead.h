#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace vq {

enum class FileReadError { None, NotFound, NotOrdinary, TooLarge, Unreadable };

// The whole content of an ordinary file of at most maxBytes. A named pipe, a device or a folder
// (also through a link) is refused without being opened, so that a read never waits on a writer,
// runs on for ever or acts on a device (a serial port's lines); a file that grows past maxBytes while
// it is read counts as too large.
[[nodiscard]] FileReadError ReadOrdinaryFile(const std::filesystem::path& path, std::size_t maxBytes,
                                             std::string& out);

}  // namespace vq
