#include "core/MessageFile.h"

#include <cstdint>

namespace vq {
namespace {

// Keeps valid UTF-8 sequences and turns every stray byte into U+FFFD, so that the texts shown are
// always valid UTF-8 whatever the file holds.
std::string RepairUtf8(const std::string& in) {
    static const std::string kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const auto b0 = static_cast<std::uint8_t>(in[i]);
        std::size_t len = 0;
        std::uint32_t min = 0;
        if (b0 < 0x80) len = 1;
        else if ((b0 & 0xE0) == 0xC0) { len = 2; min = 0x80; }
        else if ((b0 & 0xF0) == 0xE0) { len = 3; min = 0x800; }
        else if ((b0 & 0xF8) == 0xF0) { len = 4; min = 0x10000; }
        bool ok = len > 0 && i + len <= in.size();
        std::uint32_t cp = len == 1 ? b0 : (b0 & (0x7F >> len));
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto b = static_cast<std::uint8_t>(in[i + k]);
            ok = (b & 0xC0) == 0x80;
            cp = (cp << 6) | (b & 0x3F);
        }
        ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (ok) {
            out.append(in, i, len);
            i += len;
        } else {
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

}  // namespace

MessageTexts ParseMsgFile(std::span<const char> bytes) {
    MessageTexts texts;
    std::string current;
    int k = 0;
    bool inside = false;
    std::size_t i = 0;
    while (i < bytes.size() && k < kMsgFileTexts) {
        const char b = bytes[i++];
        if (b == '\\') {
            if (i >= bytes.size()) break;  // a backslash as the last byte adds nothing
            const char c = bytes[i++];
            current += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else if (b == '"') {
            if (inside) {
                texts[k++] = RepairUtf8(current);
                current.clear();
            }
            inside = !inside;
        } else if (b != '\r' && b != '\n') {
            current += b;
        }
    }
    if (k < kMsgFileTexts && !current.empty()) texts[k] = RepairUtf8(current);
    return texts;
}

}  // namespace vq
