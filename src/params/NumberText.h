#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vq {

// Numbers typed into entry boxes. Blanks around the number, one sign and one "." are allowed; no
// exponent, no grouping, and the point is "." whatever the C/C++ locale says.

[[nodiscard]] bool IsDecimalText(std::string_view text);

// Hexadecimal digits only (either case), as many as typed.
[[nodiscard]] bool IsHexText(std::string_view text);

// The number of a decimal text times 10 to the power shift (0 or more). The point is moved in the
// text before it turns into a double, so a typed 2.675 scaled by 100 is exactly 267.5 and rounds as
// a half. Magnitudes are capped at 1e15 (far beyond any raw value), so nothing downstream overflows.
[[nodiscard]] std::optional<double> ReadDecimal(std::string_view text, int shift = 0);

// The unsigned value of a hexadecimal text (see IsHexText), capped as ReadDecimal caps magnitudes: a
// text with too many digits is then limited by the entry's range like an over-long decimal one.
[[nodiscard]] std::optional<std::int64_t> ReadHex(std::string_view text);

// Nearest integer, a half to the even neighbour (2.5 gives 2, 3.5 gives 4, -2.5 gives -2).
[[nodiscard]] std::int64_t RoundHalfEven(double q);

}  // namespace vq
