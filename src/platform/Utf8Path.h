#pragma once

#include <filesystem>
#include <string>

namespace vq {

// The program names files in UTF-8, as the dialogs answer them; the system's paths may not.
[[nodiscard]] inline std::filesystem::path PathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

[[nodiscard]] inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return {utf8.begin(), utf8.end()};
}

}  // namespace vq
