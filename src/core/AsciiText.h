#pragma once

#include <cstddef>
#include <string_view>

namespace vq {

// Equal texts when the letters a to z and A to Z count as one; no other character is folded.
[[nodiscard]] inline bool EqualsNoCase(std::string_view a, std::string_view b) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

}  // namespace vq
