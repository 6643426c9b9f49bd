#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vq {

// The letters a to z as A to Z; no other character is folded.
[[nodiscard]] constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

[[nodiscard]] inline std::string AsciiUpper(std::string text) {
    for (char& c : text) c = AsciiUpper(c);
    return text;
}

// Equal texts when the letters a to z and A to Z count as one; no other character is folded.
[[nodiscard]] inline bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    }
    return true;
}

}  // namespace vq
