/*
 * Checks Clamp and ClampPair against tables of cases. Each result is compared whole as a
 * RangeResult: the first member is 0 when the value stands and 1 or 2 when it was moved, and the
 * second member is the value that results.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/StationTable.h"
#include "params/RangeCheck.h"

namespace vq {
namespace {

// Clamp takes a 64-bit value and 32-bit limits, high before low, and tests the low limit first.
// With hi 3 and lo 7, the value 5 is below 7 and gives {1, 7}, while 8 is not below 7 but is above
// 3 and gives {2, 3}.
TEST(Clamp, LowerLimitFirstAndLimitsPass) {
    struct Case {
        std::int64_t x;
        std::int32_t hi, lo;
        RangeResult want;
    };
    const Case cases[] = {
        {5, 10, 0, {0, 5}},
        {-1, 10, 0, {1, 0}},
        {11, 10, 0, {2, 10}},
        {10, 10, 0, {0, 10}},
        {0, 10, 0, {0, 0}},
        // Crossed limits: below lo gives lo, everything else hi.
        {5, 3, 7, {1, 7}},
        {8, 3, 7, {2, 3}},
        {6, 3, 7, {1, 7}},
        // A number beyond 32 bits is limited, not wrapped.
        {5'000'000'000LL, 100, 0, {2, 100}},
        {-5'000'000'000LL, 100, 0, {1, 0}},
        {4'294'967'296LL, 2'147'483'647, -2'147'483'647 - 1, {2, 2'147'483'647}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.want, Clamp(c.x, c.hi, c.lo)) << c.x << " in " << c.lo << ".." << c.hi;
    }
}

// Each member of a pair may not pass the station's current partner. SVL 500 against SVH 400 gives
// {1, 400}, SVH 100 against SVL 200 gives {2, 200}, and a value equal to its partner stands. Tags
// match over every character, so a lower-case tag or one with a trailing blank escapes the check.
TEST(ClampPair, EachMemberIsKeptOnItsSideOfThePartner) {
    StationRec st;
    st.SVL = 200, st.SVH = 400;
    st.PVB = -100, st.PVF = 1000;
    st.PLC1 = 10, st.PHC1 = 90;
    st.PLC2 = 20, st.PHC2 = 80;
    st.AOL = 0, st.AOH = 5000;
    struct Case {
        std::string tag;
        std::int32_t value;
        RangeResult want;
    };
    const Case cases[] = {
        {":SVL", 500, {1, 400}},
        {":SVL", 400, {0, 400}},
        {":SVH", 100, {2, 200}},
        {":SVH", 200, {0, 200}},
        {":PVB", 1001, {1, 1000}},
        {":PVF", -101, {2, -100}},
        {"PLC1", 91, {1, 90}},
        {"PHC1", 9, {2, 10}},
        {"PLC2", 81, {1, 80}},
        {"PHC2", 19, {2, 20}},
        {":AOL", 5001, {1, 5000}},
        {":AOH", -1, {2, 0}},
        // Only a crossing counts; other tags pass whatever the value.
        {":SVL", -5000, {0, -5000}},
        {":SVH", 9000, {0, 9000}},
        {":SV8", 99999, {0, 99999}},
        {"FNSV", -7, {0, -7}},
        {":svl", 500, {0, 500}},
        {":SVL ", 500, {0, 500}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.want, ClampPair(st, c.tag, c.value)) << c.tag << " " << c.value;
    }
}

}  // namespace
}  // namespace vq
