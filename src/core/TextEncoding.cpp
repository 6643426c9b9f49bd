/*
 * Checks whether text is well-formed UTF-8 and otherwise converts it byte by byte from
 * Windows-1252. Bytes whose table entry is 0 fall back to their own code point. AsUtf8 validates
 * first and converts only when that fails, so text that is already UTF-8 passes through unchanged.
 * Append writes at most three bytes, which covers every value a single byte or the table can
 * produce.
 */
#include "core/TextEncoding.h"

namespace vq {
namespace {

// 0x80 to 0x9F of Windows-1252; 0 where the code page leaves the byte undefined.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool Continues(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t n = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms, and
        // 0xF5 and above would exceed U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            // A lead byte whose continuation runs past the end, such as a lone trailing 0xC3,
            // makes the whole text invalid.
            if (i + k >= text.size() || !Continues(static_cast<unsigned char>(text[i + k]))) return false;
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8.
        const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        // Example: E0 80 80 decodes to 0, below 0x800, and is refused; C3 A9 decodes to 0xE9 and
        // passes.
        if (cp < least[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        i += n + 1;
    }
    return true;
}

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const char16_t mapped = c >= 0x80 && c <= 0x9F ? kCp1252High[c - 0x80] : 0;
        // Bytes below 0x80, and undefined ones such as 0x81, keep their own value, so 0xE9 becomes
        // C3 A9.
        Append(out, mapped != 0 ? mapped : c);
    }
    return out;
}

std::string AsUtf8(std::string_view text) {
    return IsUtf8(text) ? std::string(text) : Cp1252ToUtf8(text);
}

std::size_t Utf8Chars(std::string_view text) {
    std::size_t n = 0;
    for (char c : text) n += Continues(static_cast<unsigned char>(c)) ? 0 : 1;
    return n;
}

}  // namespace vq
