/*
 * Parses the text typed into entry boxes into numbers and rounds numbers to integers. Split checks
 * a decimal text and breaks it into a sign, its digits and the count of digits before the point.
 * IsDecimalText and ReadDecimal build on Split, and IsHexText builds on ReadHex. Both readers cap
 * magnitudes at kCap, and RoundHalfEven limits to the same bound, so later integer conversions
 * stay in range.
 */
#include "params/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace vq {
namespace {

constexpr double kCap = 1e15;
// 1e15 is exactly representable as a double, so kIntCap is exactly the same bound as kCap.
constexpr auto kIntCap = static_cast<std::int64_t>(kCap);

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only the space character is stripped; a tab stays in the text, and Split then rejects it.
std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

struct Decimal {
    bool negative = false;
    std::string digits;  // integer and fraction digits together
    std::size_t intDigits = 0;
};

// Example: "-12.5" gives negative, digits "125" and intDigits 2. "7." and ".5" pass, while "", "."
// and "1.2.3" give nullopt.
std::optional<Decimal> Split(std::string_view text) {
    std::string_view s = TrimSpaces(text);
    Decimal d;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        d.negative = s.front() == '-';
        s.remove_prefix(1);
    }
    bool point = false;
    for (char c : s) {
        if (IsDigit(c)) {
            d.digits.push_back(c);
            if (!point) ++d.intDigits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (d.digits.empty()) return std::nullopt;
    return d;
}

}  // namespace

bool IsDecimalText(std::string_view text) {
    return Split(text).has_value();
}

bool IsHexText(std::string_view text) {
    return ReadHex(text).has_value();
}

std::optional<double> ReadDecimal(std::string_view text, int shift) {
    std::optional<Decimal> d = Split(text);
    if (!d) return std::nullopt;
    // A negative shift counts as 0. Example: "2.675" with shift 2 has digits "2675" and point 3,
    // so whole is "267" and fraction is "5".
    std::size_t point = d->intDigits + static_cast<std::size_t>(shift < 0 ? 0 : shift);
    std::string digits = d->digits;
    // Pads with zeros when the shift goes past the typed digits: "3" with shift 2 becomes "300".
    if (digits.size() < point) digits.append(point - digits.size(), '0');
    std::string whole = digits.substr(0, point);
    std::string fraction = digits.substr(point);
    // Leading zeros are stripped so that the size test counts significant digits only; an all-zero
    // whole becomes empty and is written back as "0".
    whole.erase(0, whole.find_first_not_of('0'));
    double value = kCap;
    // More than 16 integer digits leaves value at kCap. Sixteen digits can still exceed 1e15,
    // which is why the cap below is checked again.
    if (whole.size() <= 16) {
        // Digits beyond the 40th cannot change a double of this size.
        const std::string number = (whole.empty() ? "0" : whole) + "." + fraction.substr(0, 40) + "0";
        std::from_chars(number.data(), number.data() + number.size(), value);
        if (value > kCap) value = kCap;
    }
    // The sign is applied after the cap, so negative inputs are capped at -1e15.
    return d->negative ? -value : value;
}

std::optional<std::int64_t> ReadHex(std::string_view text) {
    std::string_view s = TrimSpaces(text);
    if (s.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : s) {
        const int digit = HexDigit(c);
        if (digit < 0) return std::nullopt;
        // value never exceeds kIntCap before this step, so value * 16 + 15 stays far inside
        // int64_t.
        value = std::min(value * 16 + digit, kIntCap);
    }
    return value;
}

std::int64_t RoundHalfEven(double q) {
    if (std::isnan(q)) return 0;
    if (q >= kCap) return kIntCap;
    if (q <= -kCap) return -kIntCap;
    const double lower = std::floor(q);
    const double diff = q - lower;
    auto result = static_cast<std::int64_t>(lower);
    // Example: 2.5 has lower 2 (even) and stays 2, while -2.5 has lower -3 (odd) and becomes -2.
    if (diff > 0.5 || (diff == 0.5 && result % 2 != 0)) ++result;
    return result;
}

}  // namespace vq
