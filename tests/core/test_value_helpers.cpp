/*
 * Table-driven checks of the numeric helpers and text parsers. FormatDP places an implied decimal
 * point. ScaleLin, RoundOff, RoundHalfEven and DevEdgeClip round and limit scaled values.
 * AlmSPIsDev decides from a station's alarm types whether a set-point name holds a deviation.
 * ReadDecimal, ReadHex, IsDecimalText and IsHexText accept or reject texts. Each row carries its
 * own expected result, and the text streamed after each expectation names the failing row. The
 * locale test changes both the C++ global locale and the C locale and sets both back before it
 * ends.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <set>
#include <string>
#include <vector>

#include "core/StationTable.h"
#include "params/NumberText.h"
#include "params/NumericHelpers.h"

namespace vq {
namespace {

// With dp 1 to 3 the point sits that many digits from the right, and small values gain leading
// zeros, e.g. 5 at dp 2 gives "0.05". A dp of 0, 4 or -1 prints the bare integer.
TEST(FormatDP, FixedDecimalsOrTheRawInteger) {
    struct Case {
        std::int64_t v;
        int dp;
        const char* text;
    };
    const Case cases[] = {
        {1234, 1, "123.4"}, {5, 2, "0.05"},    {-5, 1, "-0.5"},    {0, 3, "0.000"},
        {1234, 0, "1234"},  {1234, 4, "1234"}, {1234, -1, "1234"}, {-1234, 3, "-1.234"},
        {-100, 2, "-1.00"}, {0, 1, "0.0"},     {-7, 0, "-7"},      {99999, 3, "99.999"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, FormatDP(c.v, c.dp)) << c.v << " dp " << c.dp;
}

// Every row agrees with (a - c) * d / b + e, rounded half toward plus infinity and limited to
// ±32767. For example, the last row gives (150 + 100) * 10000 / 500 = 5000, and 9999 * 10000 /
// 1000 = 99990 is limited to 32767.
TEST(ScaleLin, RoundsHalvesUpwardAndLimits) {
    struct Case {
        double a, b, c, d;
        std::int32_t e, want;
    };
    const Case cases[] = {
        {250, 10000, 0, 1000, 0, 25},     {-5000, 10000, 0, 1000, 0, -500},
        {25, 1000, 0, 10000, 0, 250},     {5000, 10000, 0, 500, -100, 150},
        {9999, 1000, 0, 10000, 0, 32767}, {-15, 10, 0, 1, 0, -1},  // Int(-1.0)
        {-16, 10, 0, 1, 0, -2},           {15, 10, 0, 1, 0, 2},
        {-40000, 1, 0, 1, 0, -32767},  // not -32768
        {123, 0, 5, 7, -9, 32767},     // divisor 0
        {-123, 0, 0, 0, 0, 32767},        {150, 500, -100, 10000, 0, 5000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.want, ScaleLin(c.a, c.b, c.c, c.d, c.e)) << c.a << "," << c.b << "," << c.c << "," << c.d;
    }
}

// Negative halves go down here, so -2.5 becomes -3, while ScaleLin takes -1.5 up to -1.
TEST(RoundOff, HalvesAwayFromZero) {
    EXPECT_EQ(0, RoundOff(0));
    EXPECT_EQ(3, RoundOff(2.5));
    EXPECT_EQ(-3, RoundOff(-2.5));
    EXPECT_EQ(2, RoundOff(2.4));
    EXPECT_EQ(-2, RoundOff(-2.4));
    EXPECT_EQ(100, RoundOff(99.5));
}

// The last row shows the result capped, with 1e300 coming back as 10^15.
TEST(RoundHalfEven, HalvesToTheEvenNeighbour) {
    const std::pair<double, std::int64_t> cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0},     {1.5, 2},
        {2.4, 2}, {2.6, 3}, {-0.4, 0},  {-0.6, -1}, {122.5, 122}, {1e300, 1'000'000'000'000'000}};
    for (auto [q, want] : cases) EXPECT_EQ(want, RoundHalfEven(q)) << q;
}

// Rows come mostly as a negative-edge case followed by its mirror. Where no rule applies, y comes
// back unchanged even at 40000, so the result is not limited to 16 bits.
TEST(DevEdgeClip, MirrorsTheBandEnds) {
    struct Case {
        double y;
        int step;
        double x, xFull, yFull;
        std::int32_t want;
    };
    const Case cases[] = {
        {-499, 2, -5000, 10000, 999, -500},   // display, odd span: the negative edge
        {500, 2, 5000, 10000, 999, 500},      // its mirror
        {-5005, 2, -500, 999, 10000, -5000},  // parse, odd span: limited to the band
        {5005, 2, 500, 999, 10000, 5000},
        {-99, 10, -1000, 10000, 995, -100},  // "PVOF": full scales to tens
        {100, 10, 1000, 10000, 995, 100},
        {-98, 10, -1000, 10000, 994, -99},     // 994 rounds to 990
        {40000, 2, 6000, 10000, 1000, 40000},  // x outside the band: unchanged
        {-40000, 2, -6000, 10000, 1000, -40000},
        {600, 2, 5000, 10000, 999, 500},     // inside the band, y beyond its end
        {-499, 3, -5000, 10000, 999, -499},  // no other step adjusts
        {32767, 2, 0, 0, 10000, -5000},      // span 0: x = 0 is both ends of an empty band
        {32767, 2, 10, 0, 10000, 32767},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.want, DevEdgeClip(c.y, c.step, c.x, c.xFull, c.yFull))
            << c.y << " step " << c.step << " x " << c.x << " " << c.xFull << "/" << c.yFull;
    }
}

// The three sets of alarm types under which a set point holds a deviation.
const std::set<int> kLowDev{5, 6, 7, 8, 9, 10, 11, 13, 14, 17, 18, 21, 22, 25, 26, 29, 30};
// Types 7, 10, 17 and each odd type from 19 to 31 make a high set point a deviation.
const std::set<int> kHighDev{7, 10, 17, 19, 21, 23, 25, 27, 29, 31};
// Alarm 2's high set point also counts types 11, 13 and 15, and the sweep uses this set for alarm
// 2 only.
const std::set<int> kHigh2Dev{7, 10, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31};

// Alarms count from 1, so alarm 3 writes AlmType3.
void SetAlmType(StationRec& st, int alarm, int t) {
    std::int32_t* fields[] = {&st.AlmType1, &st.AlmType2, &st.AlmType3, &st.AlmType4, &st.AlmType5};
    *fields[alarm - 1] = t;
}

// Types -3 to 39 cover every member of the three sets and values outside them, so each type a set
// leaves out must give false. Both low-side names of an alarm share one answer.
TEST(AlmSPIsDev, SweepOfAlarmTypes) {
    struct Row {
        int alarm;
        std::vector<std::string> lowNames;
        std::string highName;
    };
    const Row rows[] = {
        {1, {"ALM_H_SP", "ALM_1L_SP"}, "ALM_1H_SP"}, {2, {"ALM_L_SP", "ALM_2L_SP"}, "ALM_2H_SP"},
        {3, {"ALM_3_SP", "ALM_3L_SP"}, "ALM_3H_SP"}, {4, {"ALM_4_SP", "ALM_4L_SP"}, "ALM_4H_SP"},
        {5, {"ALM_5_SP", "ALM_5L_SP"}, "ALM_5H_SP"},
    };
    for (const Row& row : rows) {
        for (int t = -3; t < 40; ++t) {
            StationRec st;
            // Alarm 2 of types 12 to 15 would decide for alarm 1; keep it out of the way.
            if (row.alarm == 1) st.AlmType2 = 3;
            SetAlmType(st, row.alarm, t);
            for (const std::string& name : row.lowNames) {
                EXPECT_EQ(kLowDev.count(t) == 1, AlmSPIsDev(st, name)) << name << " type " << t;
            }
            const std::set<int>& high = row.alarm == 2 ? kHigh2Dev : kHighDev;
            EXPECT_EQ(high.count(t) == 1, AlmSPIsDev(st, row.highName)) << row.highName << " type " << t;
        }
    }
}

// Alarm-2 types 13 and 15 make all three alarm-1 names deviations, and 12 and 14 make none of them
// one, whatever AlmType1 holds, even 7 or 17. With alarm-2 type 5 the answer falls back to
// AlmType1, as the last four lines show.
TEST(AlmSPIsDev, AlarmTwoDecidesForAlarmOne) {
    StationRec st;
    for (int t1 : {0, 5, 7, 17}) {
        st.AlmType1 = t1;
        for (const char* name : {"ALM_H_SP", "ALM_1L_SP", "ALM_1H_SP"}) {
            st.AlmType2 = 13;
            EXPECT_TRUE(AlmSPIsDev(st, name)) << name << " " << t1;
            st.AlmType2 = 15;
            EXPECT_TRUE(AlmSPIsDev(st, name)) << name << " " << t1;
            st.AlmType2 = 12;
            EXPECT_FALSE(AlmSPIsDev(st, name)) << name << " " << t1;
            st.AlmType2 = 14;
            EXPECT_FALSE(AlmSPIsDev(st, name)) << name << " " << t1;
        }
    }
    st.AlmType2 = 5;
    st.AlmType1 = 5;
    EXPECT_TRUE(AlmSPIsDev(st, "ALM_1L_SP"));
    st.AlmType1 = 0;
    EXPECT_FALSE(AlmSPIsDev(st, "ALM_1L_SP"));
}

// Names match exactly. The true result for ALM_3L_SP shows that the station's types would
// otherwise answer true.
TEST(AlmSPIsDev, OtherNamesAreNoSetPoints) {
    StationRec st;
    st.AlmType1 = st.AlmType2 = st.AlmType3 = 7;
    EXPECT_FALSE(AlmSPIsDev(st, "ALM_H_TYPE"));
    EXPECT_FALSE(AlmSPIsDev(st, "ALM_1L_SP "));
    EXPECT_FALSE(AlmSPIsDev(st, "alm_1l_sp"));
    EXPECT_FALSE(AlmSPIsDev(st, ""));
    EXPECT_TRUE(AlmSPIsDev(st, "ALM_3L_SP"));
}

// The second argument moves the point that many places right before conversion, so "1.235" with 4
// gives 12350. Magnitudes cap at 10^15, which both 23 nines and "-9" moved 40 places reach. Blanks
// may surround the text but may not follow the sign, and leading zeros are accepted.
TEST(NumberText, DecimalTexts) {
    EXPECT_EQ(12.5, ReadDecimal(" 12.5 "));
    EXPECT_EQ(3, ReadDecimal("+3"));
    EXPECT_EQ(-0.5, ReadDecimal("-.5"));
    EXPECT_EQ(5, ReadDecimal("5."));
    EXPECT_EQ(12, ReadDecimal("000000000000000000000000012"));
    EXPECT_EQ(267.5, ReadDecimal("2.675", 2));  // moved in the text: exact
    EXPECT_EQ(12350, ReadDecimal("1.235", 4));
    EXPECT_EQ(120, ReadDecimal("12", 1));
    EXPECT_EQ(1e15, ReadDecimal("99999999999999999999999"));
    EXPECT_EQ(-1e15, ReadDecimal("-9", 40));
    for (const char* bad :
         {"", " ", "-", "+", ".", "1.2.3", "1,5", "1e3", "0x10", "abc", "12a", "- 1", "--1"}) {
        EXPECT_FALSE(ReadDecimal(bad).has_value()) << '"' << bad << '"';
        EXPECT_FALSE(IsDecimalText(bad)) << '"' << bad << '"';
    }
}

// Hex texts are bare digits of either case, with no prefix, sign or point.
TEST(NumberText, HexTexts) {
    EXPECT_EQ(255u, ReadHex("00ff"));
    EXPECT_EQ(0xABCDu, ReadHex("ABCD"));
    EXPECT_EQ(0xFFFFFFFFu, ReadHex("FFFFFFFF"));
    EXPECT_EQ(0x1Fu, ReadHex("00000000001F"));
    EXPECT_EQ(0x1FFFFFFFF, ReadHex("1FFFFFFFF"));  // beyond 32 bits: a number all the same
    EXPECT_EQ(1'000'000'000'000'000, ReadHex("FFFFFFFFFFFFFFFFFFFFFFFF"));  // capped as a decimal text
    for (const char* bad : {"", "-1", "12.5", "G", "&HFF", "0x1F", "123456789G"}) {
        EXPECT_FALSE(IsHexText(bad)) << '"' << bad << '"';
    }
}

// A facet whose decimal point is a comma; the locale built from it owns and deletes it.
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(NumberText, PointIsADotWhateverTheLocale) {
    const std::locale savedCpp = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied at once, since the next setlocale call may overwrite the text behind the returned
    // pointer; a null result falls back to "C".
    const std::string savedC = old ? old : "C";
    // The C locale changes too where a German one is installed.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) std::setlocale(LC_ALL, "de_DE");
    EXPECT_EQ(12.5, ReadDecimal("12.5"));
    EXPECT_FALSE(ReadDecimal("12,5").has_value());
    EXPECT_EQ("123.4", FormatDP(1234, 1));
    std::setlocale(LC_ALL, savedC.c_str());
    std::locale::global(savedCpp);
}

}  // namespace
}  // namespace vq
