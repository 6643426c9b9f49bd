/*
 * Splits the bytes of a message file into texts in a single pass, turning each finished text into
 * UTF-8 with AsUtf8.
 */
#include "core/MessageFile.h"

#include "core/TextEncoding.h"

namespace vq {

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
            // Any other escaped byte stands for itself, so an escaped quote goes into the text
            // rather than opening or closing one.
            current += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else if (b == '"') {
            // Bytes gathered outside quotes stay in current when a quote opens, so they lead the
            // next text.
            if (inside) {
                texts[k++] = AsUtf8(current);
                current.clear();
            }
            inside = !inside;
        } else if (b != '\r' && b != '\n') {
            current += b;
        }
    }
    // When all 128 texts were read, index 128 stays empty.
    if (k < kMsgFileTexts && !current.empty()) texts[k] = AsUtf8(current);
    return texts;
}

}  // namespace vq
