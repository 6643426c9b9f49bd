/*
 * Reads definition and parameter text one item at a time over a string_view, keeping a position, a
 * line counter and an item counter. NextRaw serves every public reader. It skips blanks and line
 * ends, then takes either a quoted text or an unquoted run up to a comma, line end or 0x1A mark,
 * and consumes one separator. Text, Skip, Bool and Int then interpret that raw item; Int applies
 * the caller's range, which Number takes from the target type.
 */
#include "loader/ItemReader.h"

#include <charconv>

#include "core/AsciiText.h"

namespace vq {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

bool ItemReader::AtLineEnd() const {
    return pos_ < text_.size() && (text_[pos_] == '\r' || text_[pos_] == '\n');
}

void ItemReader::TakeLineEnd() {
    // Precondition: pos_ is on a line end. A CR LF pair counts as one line end and one line, and
    // so does a lone CR or LF.
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
}

void ItemReader::SkipBlanksAndLineEnds() {
    while (pos_ < text_.size()) {
        if (IsBlank(text_[pos_])) {
            ++pos_;
        } else if (AtLineEnd()) {
            TakeLineEnd();
        } else {
            break;
        }
    }
}

bool ItemReader::AtEnd() {
    SkipBlanksAndLineEnds();
    // A DOS end-of-file mark closes the text like the end itself.
    return pos_ >= text_.size() || text_[pos_] == '\x1A';
}

ItemError ItemReader::NextRaw(Raw& raw) {
    // Counted before the end test, so a file that ends early reports the number of the missing
    // item.
    ++items_;
    if (AtEnd()) {
        itemLine_ = line_;
        return ItemError::EndOfFile;
    }
    itemLine_ = line_;
    raw = {};
    if (text_[pos_] == '"') {
        const std::size_t close = text_.find('"', pos_ + 1);
        if (close == std::string_view::npos) return ItemError::UnclosedText;
        raw.text.assign(text_.substr(pos_ + 1, close - pos_ - 1));
        for (char c : raw.text) {
            if (c == '\n') ++line_;
        }
        raw.quoted = true;
        pos_ = close + 1;
        // Whatever stands between the closing quote and the separator is not part of the item.
        while (pos_ < text_.size() && text_[pos_] != ',' && !AtLineEnd()) ++pos_;
    } else {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\x1A' && !AtLineEnd()) ++pos_;
        raw.text.assign(TrimBlanks(text_.substr(start, pos_ - start)));
    }
    // Only one comma or line end is consumed here, so a second comma right after gives an empty
    // item.
    if (pos_ < text_.size()) {
        if (text_[pos_] == ',') {
            ++pos_;
        } else if (AtLineEnd()) {
            TakeLineEnd();
        }
    }
    return ItemError::None;
}

ItemError ItemReader::Text(std::string& out) {
    Raw raw;
    const ItemError e = NextRaw(raw);
    if (e == ItemError::None) out = std::move(raw.text);
    return e;
}

ItemError ItemReader::Skip() {
    Raw raw;
    return NextRaw(raw);
}

ItemError ItemReader::Bool(bool& out) {
    Raw raw;
    const ItemError e = NextRaw(raw);
    if (e != ItemError::None) return e;
    // A quoted "#TRUE#" is a text, not a Boolean.
    if (!raw.quoted && EqualsNoCase(raw.text, "#TRUE#")) {
        out = true;
    } else if (!raw.quoted && EqualsNoCase(raw.text, "#FALSE#")) {
        out = false;
    } else {
        return ItemError::NotABoolean;
    }
    return ItemError::None;
}

ItemError ItemReader::Int(std::int64_t min, std::int64_t max, std::int64_t& out) {
    Raw raw;
    const ItemError e = NextRaw(raw);
    if (e != ItemError::None) return e;
    if (raw.quoted) return ItemError::NotANumber;
    std::string_view s = raw.text;
    if (s.empty()) {
        out = 0;
        // An empty item reads as 0, accepted only when the field's range includes 0.
        return min <= 0 && 0 <= max ? ItemError::None : ItemError::OutOfRange;
    }
    bool negative = false;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return ItemError::NotANumber;
    for (char c : s) {
        if (c < '0' || c > '9') return ItemError::NotANumber;
    }
    // Digits beyond what any field holds are out of range, not a parse failure.
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    // Capping the magnitude at 2^62 keeps the negation below within int64. For example, -32769
    // read for an int16 field passes here and then fails the range check.
    if (ec != std::errc{} || end != s.data() + s.size() || magnitude > (std::uint64_t{1} << 62)) {
        return ItemError::OutOfRange;
    }
    const std::int64_t v =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (v < min || v > max) return ItemError::OutOfRange;
    out = v;
    return ItemError::None;
}

const char* ItemErrorText(ItemError e) {
    switch (e) {
        case ItemError::None:
            return "no error";
        case ItemError::EndOfFile:
            return "the file ends too early";
        case ItemError::NotANumber:
            return "not a whole number";
        case ItemError::OutOfRange:
            return "number out of range";
        case ItemError::NotABoolean:
            return "not #TRUE# or #FALSE#";
        case ItemError::UnclosedText:
            return "unclosed quote";
    }
    return "";
}

}  // namespace vq
