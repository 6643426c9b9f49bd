#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vq {

// The program's texts are UTF-8, as the system's are. Text files written elsewhere in a single-byte
// Windows code page are taken character for character into UTF-8.

[[nodiscard]] bool IsUtf8(std::string_view text);

// Bytes of Windows-1252 (Latin-1 where that leaves a byte undefined) as UTF-8.
[[nodiscard]] std::string Cp1252ToUtf8(std::string_view text);

// The text as UTF-8: itself when it is UTF-8 already, else read as Windows-1252.
[[nodiscard]] std::string AsUtf8(std::string_view text);

// Characters of UTF-8 text: bytes that do not continue a character.
[[nodiscard]] std::size_t Utf8Chars(std::string_view text);

}  // namespace vq
