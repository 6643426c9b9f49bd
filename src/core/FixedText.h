#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vq {

// A text field of exactly N characters, as the station records hold them: a shorter value is stored
// left-aligned and blank-padded, a longer one is cut. A cleared field holds NUL characters.
template <std::size_t N>
class FixedText {
public:
    FixedText() { Clear(); }
    explicit FixedText(std::string_view s) { Set(s); }

    void Clear() { chars_.fill('\0'); }

    void Set(std::string_view s) {
        chars_.fill(' ');
        std::copy_n(s.begin(), std::min(N, s.size()), chars_.begin());
    }

    // All N characters, padding included.
    [[nodiscard]] std::string Str() const { return std::string(chars_.begin(), chars_.end()); }

    // Without the trailing blanks (and trailing NULs of a cleared field).
    [[nodiscard]] std::string Trimmed() const {
        std::size_t n = N;
        while (n > 0 && (chars_[n - 1] == ' ' || chars_[n - 1] == '\0')) --n;
        return std::string(chars_.begin(), chars_.begin() + n);
    }

    // Exact comparison of all N characters: an argument of another length never matches.
    [[nodiscard]] bool operator==(std::string_view s) const {
        return s.size() == N && std::equal(chars_.begin(), chars_.end(), s.begin());
    }
    [[nodiscard]] bool operator==(const FixedText&) const = default;

    [[nodiscard]] char operator[](std::size_t i) const { return chars_[i]; }
    static constexpr std::size_t size() { return N; }

private:
    std::array<char, N> chars_;
};

}  // namespace vq
