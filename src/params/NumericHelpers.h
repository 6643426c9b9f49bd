#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/StationTable.h"

namespace vq {

// The text of v with dp implied decimals: FormatDP(1234, 1) is "123.4", FormatDP(-5, 2) is "-0.05".
// A dp outside 1 to 3 shows v as it is, without a point.
[[nodiscard]] std::string FormatDP(std::int64_t v, std::int32_t dp);

// n from 0 to 99 in two digits: "07", "31" (the mask words' codes "DP07", the monitor codes "PL01").
[[nodiscard]] std::string TwoDigits(int n);

// e + (a - c) x d / b, rounded to the nearest integer with halves upward, limited to
// -32767 .. 32767. A divisor b of 0 gives 32767 rather than failing.
[[nodiscard]] std::int32_t ScaleLin(double a, double b, double c, double d, std::int32_t e);

// Nearest integer, halves away from zero.
[[nodiscard]] double RoundOff(double q);

// Keeps a scaled deviation symmetric at the edge of its band of plus or minus xFull / step, so the
// negative end of the band maps onto the negative end of y's scale. step is 2, or 10 for "PVOF".
[[nodiscard]] std::int32_t DevEdgeClip(double y, int step, double x, double xFull, double yFull);

// True when the alarm set point called name (a Name without trailing blanks) holds a deviation
// under the station's cached alarm types, False when it holds an absolute value or is no set point.
[[nodiscard]] bool AlmSPIsDev(const StationRec& st, std::string_view name);

}  // namespace vq
