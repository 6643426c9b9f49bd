#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>

namespace vq {

inline constexpr int kMsgCount = 129;      // MsgText(0) .. MsgText(128)
inline constexpr int kMsgFileTexts = 128;  // the file fills at most 0 .. 127
// A message file is a few kilobytes; anything much larger is no message file.
inline constexpr std::size_t kMsgFileMaxBytes = 1 << 20;

using MessageTexts = std::array<std::string, kMsgCount>;

// Message file bytes to texts: quotes open and close texts, CR and LF are dropped, a backslash
// escapes the next byte (r, n, t give CR, LF, TAB), bytes between texts lead the next text, reading
// stops after the 128th text, an unclosed last text keeps what it has. A text that is not valid
// UTF-8 was written in the Windows code page and is read as Windows-1252.
[[nodiscard]] MessageTexts ParseMsgFile(std::span<const char> bytes);

}  // namespace vq
