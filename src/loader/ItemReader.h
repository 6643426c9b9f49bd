#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace vq {

enum class ItemError {
    None,
    EndOfFile,     // the file ended before the item
    NotANumber,    // a text (or a quoted item) where a whole number is expected
    OutOfRange,    // a number that does not fit the field that receives it
    NotABoolean,   // neither #TRUE# nor #FALSE#
    UnclosedText,  // a double quote that is never closed
};

// Reads the comma-separated item notation of the definition and parameter files. Commas and line
// ends (CR LF, CR or LF) separate items alike, so the reader counts items, not lines; blank lines
// between items are passed over. A text item may be enclosed in double quotes, and a comma or line
// end inside the quotes belongs to the text; an unquoted item runs to the next comma or line end
// and loses its surrounding blanks. Numbers are whole decimals with an optional sign; Booleans are
// #TRUE# and #FALSE#. An empty item (",,") reads as an empty text or as 0.
class ItemReader {
public:
    explicit ItemReader(std::string_view text) : text_(text) {}

    ItemError Text(std::string& out);
    ItemError Skip();  // one item of any kind
    ItemError Bool(bool& out);
    ItemError Int(std::int64_t min, std::int64_t max, std::int64_t& out);

    // A whole number that must fit T.
    template <class T>
    ItemError Number(T& out) {
        std::int64_t v = 0;
        const ItemError e = Int(std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v);
        if (e == ItemError::None) out = static_cast<T>(v);
        return e;
    }

    // Items taken so far, the one that failed included: "stopped at item n".
    [[nodiscard]] int ItemCount() const { return items_; }
    // 1-based line on which the last item taken began.
    [[nodiscard]] int Line() const { return itemLine_; }
    // True when only blanks and line ends are left.
    [[nodiscard]] bool AtEnd();

private:
    struct Raw {
        std::string text;
        bool quoted = false;
    };
    ItemError NextRaw(Raw& raw);
    void SkipBlanksAndLineEnds();
    bool AtLineEnd() const;
    void TakeLineEnd();

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int items_ = 0;
    int itemLine_ = 0;
};

[[nodiscard]] const char* ItemErrorText(ItemError e);

}  // namespace vq
