/*
 * Numeric helpers for the parameter form: decimal text with implied decimals, a clamped linear
 * scaling, two roundings, edge clipping of scaled deviations, and the test of whether an alarm set
 * point holds a deviation. AlmSPIsDev finds a set-point name in kAlarmSetPoints to get its alarm
 * number and low or high role. It then reads that alarm's cached type and indexes kAlarmKinds with
 * it. DevEdgeClip first evens out both full scales through AdjustFullScale, then rounds with
 * RoundOff and narrows the result through Saturate32.
 */
#include "params/NumericHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vq {
namespace {

// Per alarm type code 0 to 31: bit 0 set, the low or single set point is a deviation; bit 1 set,
// the high set point is (for codes from 16 on).
constexpr std::string_view kAlarmKinds = "00000113113303120312031203120312000";

// One row per set-point name: the alarm it belongs to and whether it is the high set point of a
// pair.
struct AlarmSetPoint {
    std::string_view name;
    int alarm;  // 1 to 5
    bool high;
};

constexpr std::array<AlarmSetPoint, 15> kAlarmSetPoints{{
    {"ALM_H_SP", 1, false},
    {"ALM_1L_SP", 1, false},
    {"ALM_1H_SP", 1, true},
    {"ALM_L_SP", 2, false},
    {"ALM_2L_SP", 2, false},
    {"ALM_2H_SP", 2, true},
    {"ALM_3_SP", 3, false},
    {"ALM_3L_SP", 3, false},
    {"ALM_3H_SP", 3, true},
    {"ALM_4_SP", 4, false},
    {"ALM_4L_SP", 4, false},
    {"ALM_4H_SP", 4, true},
    {"ALM_5_SP", 5, false},
    {"ALM_5L_SP", 5, false},
    {"ALM_5H_SP", 5, true},
}};

// Clamping before the cast keeps out-of-range doubles from reaching an int32_t conversion.
std::int32_t Saturate32(double v) {
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

// Step 2 makes an odd full scale even, away from zero; step 10 rounds it to tens.
double AdjustFullScale(double full, int step) {
    if (step == 2) {
        // Example: 7 becomes 8 and -7 becomes -8, because fmod keeps the sign of its first
        // operand.
        if (std::fmod(full, 2.0) != 0.0) return full > 0 ? full + 1 : full - 1;
        return full;
    }
    // Example: 125 gives RoundOff(12.5) = 13, so the result is 130.
    if (step == 10) return RoundOff(full / 10) * 10;
    return full;
}

}  // namespace

std::string FormatDP(std::int64_t v, std::int32_t dp) {
    if (dp < 1 || dp > 3) return std::to_string(v);
    // Negating in unsigned arithmetic also gives the magnitude of the most negative int64_t.
    const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::uint64_t scale = 1;
    for (int i = 0; i < dp; ++i) scale *= 10;
    std::string fraction = std::to_string(magnitude % scale);
    // Pads the fraction to dp digits. Example: -5 with dp 2 has magnitude 5 and scale 100, so "5"
    // becomes "05" and the result is "-0.05".
    fraction.insert(0, static_cast<std::size_t>(dp) - fraction.size(), '0');
    std::string text = v < 0 ? "-" : "";
    text += std::to_string(magnitude / scale);
    text += '.';
    text += fraction;
    return text;
}

std::string TwoDigits(int n) {
    std::string text = n < 10 ? "0" : "";
    text += std::to_string(n);
    return text;
}

std::int32_t ScaleLin(double a, double b, double c, double d, std::int32_t e) {
    if (b == 0) return 32767;
    // Adding floor(b / 2) before the floored division rounds halves upward. Example: a 5, c 0, d
    // 3, b 2, e 0 gives floor(16 / 2) = 8 for the exact 7.5.
    const double s = e + std::floor(((a - c) * d + std::floor(b / 2)) / b);
    if (!(s <= 32767)) return 32767;  // NaN included
    if (s < -32767) return -32767;
    return static_cast<std::int32_t>(s);
}

double RoundOff(double q) {
    if (q == 0) return 0;
    // Example: 2.5 gives 3 and -2.5 gives -3.
    if (q > 0) return std::floor(q + 0.5);
    return -std::floor(-q + 0.5);
}

std::int32_t DevEdgeClip(double y, int step, double x, double xFull, double yFull) {
    xFull = AdjustFullScale(xFull, step);
    yFull = AdjustFullScale(yFull, step);
    // Example: step 2, xFull 100, yFull 7 (evened to 8): for x within ±50, a y of 5 is clipped to
    // 4.
    if (-xFull / step <= x && x <= xFull / step) {
        if (y > yFull / step) {
            y = RoundOff(yFull / step);
        } else if (y < -yFull / step) {
            y = RoundOff(-yFull / step);
        }
    }
    // An x exactly at the negative band edge forces y to the negative end of its scale.
    if (x == -xFull / step && y > -yFull / step) y = RoundOff(-yFull / step);
    return Saturate32(y);
}

bool AlmSPIsDev(const StationRec& st, std::string_view name) {
    const auto row = std::find_if(kAlarmSetPoints.begin(), kAlarmSetPoints.end(),
                                  [name](const AlarmSetPoint& sp) { return sp.name == name; });
    if (row == kAlarmSetPoints.end()) return false;
    // Alarm 2 of types 12 to 15 decides for alarm 1 as well.
    if (row->alarm == 1 && st.AlmType2 >= 12 && st.AlmType2 <= 15) {
        return st.AlmType2 == 13 || st.AlmType2 == 15;
    }
    const std::int32_t t = st.AlmType(row->alarm);
    // Types outside 0 to 31 are not deviations, and this check keeps the table index in bounds.
    if (t < 0 || t >= 32) return false;
    const int kind = kAlarmKinds[static_cast<std::size_t>(t)] - '0';
    if (!row->high) return (kind & 1) != 0;
    // For types below 16 the table's high bit is not used; the explicit list below decides
    // instead.
    if (t >= 16) return (kind & 2) != 0;
    return t == 7 || t == 10 || (row->alarm == 2 && (t == 11 || t == 13 || t == 15));
}

}  // namespace vq
