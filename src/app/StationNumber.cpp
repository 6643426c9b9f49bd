/*
 * Reads a station number from at most the first three characters of the box text: leading blanks,
 * an optional sign, digits, and an optional fraction, rounded to a whole number.
 */
#include "app/StationNumber.h"

#include "params/NumberText.h"

namespace vq {

int StationNumberOf(std::string_view text) {
    text = text.substr(0, 3);
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    // A sign with no digits after it leaves value at 0, so "-" or "  +" gives station 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const auto digit = [&] { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    double value = 0;
    for (; digit(); ++i) value = value * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        // Example: "2.5" reads as 2 + 5 × 0.1 = 2.5, which rounds to the even neighbour 2.
        for (++i; digit(); ++i, scale /= 10) value += (text[i] - '0') * scale;
    }
    // Three characters hold at most 999, so the whole number always fits.
    return static_cast<int>(RoundHalfEven(negative ? -value : value));
}

}  // namespace vq
