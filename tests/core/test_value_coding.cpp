/*
 * Tests the two conversions between a parameter's raw value and its text: ParaValueText shows
 * entry kIdx of a station, and TextToValue reads a text back into a RangeResult, or nullopt when
 * the text cannot be read. UseEntry rebuilds the station from an Entry for each case, and Show and
 * Parse wrap the two calls on top of it. Expected results are traced from the station's PVB, PVF
 * and DecPoint, the entry's Type, SubType, MinValue and MaxValue, and SVL and SVH where set-value
 * limits apply.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/StationTable.h"
#include "params/ValueCoding.h"

namespace vq {
namespace {

constexpr int kIdx = 12;

// One entry of a station with PVB 0, PVF 1000, DecPoint 0 unless a case says otherwise.
struct Entry {
    // Type 4 by default, which shows and reads the value as a plain integer.
    int type = 4;
    int subType = 0;
    const char* code = "XXXX";
    const char* name = "PARAM";
    std::int32_t pvb = 0, pvf = 1000, dp = 0;
    // The default limits are ±32767; cases that test limits set their own.
    std::int32_t min = -32767, max = 32767;
};

class ValueCodingTest : public ::testing::Test {
protected:
    // Starts from a fresh StationRec each time, so nothing carries between cases. SVL and SVH are
    // opened to ±32767 so that set-value limits do not bind unless a case sets them.
    void UseEntry(const Entry& e) {
        st = StationRec{};
        st.Model.Set("VQM5");
        st.PVB = e.pvb;
        st.PVF = e.pvf;
        st.DecPoint = e.dp;
        st.SVL = -32767;
        st.SVH = 32767;
        ParaRec& p = st.Para[kIdx];
        p.Type = static_cast<std::uint8_t>(e.type);
        p.SubType = static_cast<std::uint8_t>(e.subType);
        p.Code.Set(e.code);
        p.Name.Set(e.name);
        p.MinValue = e.min;
        p.MaxValue = e.max;
    }
    std::string Show(const Entry& e, std::int32_t value) {
        UseEntry(e);
        st.Para[kIdx].Value = value;
        return ParaValueText(st, kIdx);
    }
    std::optional<RangeResult> Parse(const Entry& e, const std::string& text, bool isSVPara = false) {
        UseEntry(e);
        return TextToValue(st, text, kIdx, isSVPara);
    }
    ParaRec& para() { return st.Para[kIdx]; }

    StationRec st;
};

// Type 2 divides by 10 with one decimal for SubType 1, by 10 to a whole number for SubType 2, by
// 100 with one decimal for SubType 3, and by 10000 with three decimals for SubType 4; SubTypes 0
// and 5 show the value as it is. Type 5 shows minutes as hours.minutes, so 125 is 2.05. Type 8
// shows the low 16 bits as four hex digits. Type 9 shows the raw value with DecPoint decimals.
// Type 10 shows the low four bits, highest first, so 12 is 1 1 0 0.
TEST_F(ValueCodingTest, DisplayEveryType) {
    struct Case {
        Entry e;
        std::int32_t value;
        const char* text;
    };
    // Type 0 shows PVB plus the raw value as hundredths of a percent of the span PVF − PVB: 5000
    // gives −100 + 5000 × 500 / 10000 = 150, shown as 15.0 with DecPoint 1.
    const Entry absDp1{.type = 0, .pvb = -100, .pvf = 400, .dp = 1};
    // Type 1 is a deviation with no PVB offset: 250 × 1000 / 10000 = 25.
    const Entry dev{.type = 1};
    // −5000 × 999 / 10000 is −499.5, shown as −500, and +5000 gives 499.5, shown as 500, so both
    // halves go away from zero.
    const Entry devOdd{.type = 1, .pvf = 999};
    const Entry pvof{.type = 1, .code = "PVOF", .pvf = 995};
    const Entry alarmDp1{.type = 7, .name = "ALM_1L_SP", .pvb = -100, .pvf = 400, .dp = 1};
    const Case cases[] = {
        {absDp1, 5000, "15.0"},
        {absDp1, 0, "-10.0"},
        {{.type = 0, .dp = 4}, 5000, "500"},  // no decimals beyond 3
        {{.type = 0, .dp = -1}, 5000, "500"},
        {dev, 250, "25"},
        {devOdd, -5000, "-500"},  // mirror images at the band's ends
        {devOdd, 5000, "500"},
        {pvof, -1000, "-100"},
        {pvof, 1000, "100"},
        {{.type = 2, .subType = 1}, 1234, "123.4"},
        {{.type = 2, .subType = 2}, 1234, "123"},
        {{.type = 2, .subType = 2}, 1235, "124"},
        {{.type = 2, .subType = 2}, -1236, "-124"},  // Int rounds down
        {{.type = 2, .subType = 3}, 1234, "12.3"},
        {{.type = 2, .subType = 4}, 12345, "1.235"},
        {{.type = 2, .subType = 0}, 1234, "1234"},
        {{.type = 2, .subType = 5}, -1234, "-1234"},
        {{.type = 3, .subType = 3}, 19, "10RP"},
        {{.type = 3, .subType = 40}, 1, " "},
        {{.type = 5}, 125, "2.05"},
        {{.type = 5}, 59, "0.59"},
        {{.type = 5}, 60, "1.00"},
        {{.type = 5}, 75, "1.15"},
        {{.type = 5}, -125, "-2.05"},  // the mirror of 125
        {{.type = 5}, -1, "-0.01"},
        {{.type = 5}, -60, "-1.00"},
        {alarmDp1, 5000, "15.0"},  // alarm type 0: absolute
        {{.type = 8}, 10, "000A"},
        {{.type = 8}, 43981, "ABCD"},
        {{.type = 8}, -1, "FFFF"},
        {{.type = 8}, 0x12345, "2345"},
        {{.type = 9, .dp = 2}, -123, "-1.23"},
        {{.type = 9, .dp = 1}, -5, "-0.5"},
        {{.type = 9, .dp = 7}, 1234, "1234"},
        {{.type = 10}, 5, "0 1 0 1"},
        {{.type = 10}, 12, "1 1 0 0"},
        {{.type = 10}, 0x1F3, "0 0 1 1"},
        {{.type = 4}, -42, "-42"},
        {{.type = 6}, 7, "7"},
        {{.type = 11}, 100000, "100000"},
        {{.type = 200}, -3, "-3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, Show(c.e, c.value))
            << "type " << c.e.type << "/" << c.e.subType << " value " << c.value;
    }
}

// ALM_1L_SP follows AlmType1. A value of 5 reads it as a deviation, 5000 × 500 / 10000 = 250,
// shown as 25.0, while 0 adds PVB as an absolute value does, giving 15.0.
TEST_F(ValueCodingTest, AlarmSetPointFollowsItsAlarmType) {
    const Entry e{.type = 7, .name = "ALM_1L_SP", .pvb = -100, .pvf = 400, .dp = 1};
    UseEntry(e);
    para().Value = 5000;
    st.AlmType1 = 5;  // deviation: no offset of PVB
    EXPECT_EQ("25.0", ParaValueText(st, kIdx));
    st.AlmType1 = 0;
    EXPECT_EQ("15.0", ParaValueText(st, kIdx));
}

// Type 15 shows a text chosen by Code: PL01 gives the whole PilcText at kPilcTextWidth, SNO. gives
// the serial text padded to ten characters, and any other code gives an empty string.
TEST_F(ValueCodingTest, TextFieldsKeepTheirWidth) {
    UseEntry({.type = 15, .code = "PL01"});
    st.PilcText.Set("VQM5-1234");
    st.SerialText.Set("S12");
    EXPECT_EQ(st.PilcText.Str(), ParaValueText(st, kIdx));
    EXPECT_EQ(kPilcTextWidth, ParaValueText(st, kIdx).size());
    para().Code.Set("SNO.");
    EXPECT_EQ("S12       ", ParaValueText(st, kIdx));
    para().Code.Set("PL02");
    EXPECT_EQ("", ParaValueText(st, kIdx));
}

// Parsing inverts the display: type 0 "15.0" with PVB −100, PVF 400 and DecPoint 1 is (150 + 100)
// × 10000 / 500 = 5000. Where scaling leaves a half, the cases expect the even neighbour. Type 4
// 2.5 gives 2 and 3.5 gives 4, and type 2 SubType 3 "1.005" is 100.5, read as 100, while "2.675"
// is 267.5, read as 268.
TEST_F(ValueCodingTest, ParseEveryType) {
    struct Case {
        Entry e;
        const char* text;
        RangeResult want;
    };
    const Entry limits{.type = 4, .min = 0, .max = 100};
    const Entry devOdd{.type = 1, .pvf = 999};
    const Entry devMax{.type = 1, .max = 10000};
    // With AlmType3 left at 0, the entry parses as absolute; DeviationAlarmKeepsItsMinimum sets 5
    // for the other reading.
    const Entry absAlarm{.type = 7, .name = "ALM_3_SP", .min = -10000, .max = 10000};
    const Case cases[] = {
        {{.type = 0, .pvb = -100, .pvf = 400, .dp = 1}, "15.0", {0, 5000}},
        {{.type = 0, .dp = 4}, "500", {0, 5000}},  // no decimals beyond 3, as displayed
        {{.type = 1}, "25", {0, 250}},
        {devOdd, "-500", {0, -5000}},
        {devOdd, "500", {0, 5000}},
        {{.type = 1, .code = "PVOF", .pvf = 995}, "-100", {0, -1000}},
        {devMax, "12000", {2, 10000}},
        {{.type = 1}, "12000", {2, 32767}},                       // cut at 9999, limits passed
        {{.type = 1}, "-3000", {1, -19990}},                      // cut at -1999
        {{.type = 1, .dp = 1}, "999.9", {0, 32767}},              // 9999 itself is no cut
        {{.type = 1, .pvf = 0, .max = 10000}, "10", {2, 10000}},  // span 0
        {{.type = 2, .subType = 4}, "1.235", {0, 12350}},
        {{.type = 2, .subType = 2}, "12", {0, 120}},
        {{.type = 2, .subType = 1}, "12.25", {0, 122}},
        {{.type = 2, .subType = 1}, "12.35", {0, 124}},
        {{.type = 2, .subType = 3}, "1.005", {0, 100}},
        {{.type = 2, .subType = 3}, "2.675", {0, 268}},
        {{.type = 2, .subType = 0}, "2.5", {0, 2}},
        {{.type = 3}, "3", {0, 3}},
        {{.type = 4}, "2.5", {0, 2}},
        {{.type = 4}, "3.5", {0, 4}},
        {{.type = 4}, "-2.5", {0, -2}},
        {limits, "150", {2, 100}},
        {limits, "-3", {1, 0}},
        {limits, "99999999999", {2, 100}},  // beyond 32 bits: limited, not wrapped
        {limits, "-99999999999999999999999", {1, 0}},
        {{.type = 4, .min = -2147483647 - 1, .max = 2147483647}, "2147483648", {2, 2147483647}},
        {{.type = 5}, "2.05", {0, 125}},
        {{.type = 5}, "1.30", {0, 90}},
        {{.type = 5}, "0.75", {0, 75}},
        {{.type = 5}, "-2.05", {0, -125}},  // as -125 is shown
        {{.type = 5}, "-0.01", {0, -1}},
        {{.type = 5}, "1.305", {0, 90}},  // 130.5 minutes-text rounds once to 130
        {{.type = 5}, "1.315", {0, 92}},  // 131.5 to 132: 1 h 32 min
        {{.type = 5}, "0.995", {0, 60}},  // 99.5 to 100: 1 h 0 min
        {{.type = 5, .max = 60}, "1.01", {2, 60}},
        {absAlarm, "-5", {1, 0}},  // absolute: lower limit 0, not MinValue
        {absAlarm, "25", {0, 250}},
        {{.type = 7, .name = "ALM_3_SP"}, "12000", {2, 32767}},
        {{.type = 8, .max = 65535}, "00ff", {0, 255}},
        {{.type = 8, .max = 65535}, "ABCD", {0, 43981}},
        {{.type = 8, .max = 65535}, "FFFFFFFF", {2, 65535}},
        // Too many digits, decimal or hexadecimal: limited by the entry's range alike, never refused.
        {{.type = 8, .min = 0, .max = 0xFFFF}, "123456789", {2, 0xFFFF}},
        {{.type = 4, .min = 0, .max = 0xFFFF}, "123456789", {2, 0xFFFF}},
        {{.type = 8, .min = 0, .max = 0xFFFF}, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", {2, 0xFFFF}},
        {{.type = 8, .min = 0, .max = 2147483647}, "100000000", {2, 2147483647}},  // not wrapped to 0
        {{.type = 9, .dp = 1}, "12.25", {0, 122}},
        {{.type = 9, .dp = 2}, "-1.23", {0, -123}},
        {{.type = 9, .dp = 4}, "12", {0, 12}},  // no decimals beyond 3
        {{.type = 9}, "12000", {0, 12000}},     // no cut for PV values of Type 9
        {{.type = 6}, "7", {0, 7}},
        {{.type = 10}, "5", {0, 5}},
        {{.type = 99}, "-8", {0, -8}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.want, Parse(c.e, c.text))
            << "type " << c.e.type << "/" << c.e.subType << " text " << c.text;
    }
}

// With AlmType3 at 5 the entry is a deviation: −5 is −5 × 10000 / 1000 = −50, and MinValue and
// MaxValue bound it at ±10000.
TEST_F(ValueCodingTest, DeviationAlarmKeepsItsMinimum) {
    UseEntry({.type = 7, .name = "ALM_3_SP", .min = -10000, .max = 10000});
    st.AlmType3 = 5;
    EXPECT_EQ((RangeResult{0, -50}), TextToValue(st, "-5", kIdx, false));
    EXPECT_EQ((RangeResult{1, -10000}), TextToValue(st, "-1500", kIdx, false));
    EXPECT_EQ((RangeResult{2, 10000}), TextToValue(st, "1500", kIdx, false));
}

// "50" is 500 raw, below SVL 1000 but inside the entry's 0 to 10000, so the result shows which
// limits applied. Value is reset to 777 before each call. Of the calls checked afterwards, only
// the last one stores the limited 1000: it has the ? mark, the VQJD model and isSVPara true.
TEST_F(ValueCodingTest, AbsoluteValueLimits) {
    const Entry e{.type = 0, .min = 0, .max = 10000};
    auto parse = [&](int subType, const char* model, char mark, bool isSVPara) {
        UseEntry(e);
        para().SubType = static_cast<std::uint8_t>(subType);
        para().LimMark = static_cast<std::uint8_t>(mark);
        para().Value = 777;
        st.Model.Set(model);
        st.SVL = 1000;
        st.SVH = 9000;
        return TextToValue(st, "50", kIdx, isSVPara);  // 500 raw: below SVL, within MinValue
    };
    // Unmarked model and SubType: always the set-value limits, whatever the mark.
    EXPECT_EQ((RangeResult{1, 1000}), parse(0, "VQM5", ' ', true));
    EXPECT_EQ((RangeResult{1, 1000}), parse(0, "VQM5", '?', true));
    EXPECT_EQ(777, para().Value);
    // SubType 1 or model "VQJD" without "?": the entry's own limits.
    EXPECT_EQ((RangeResult{0, 500}), parse(1, "VQM5", ' ', true));
    EXPECT_EQ((RangeResult{0, 500}), parse(0, "VQJD", ' ', true));
    EXPECT_EQ(777, para().Value);
    // Marked "?": the set-value limits, and a set value takes the result at once.
    EXPECT_EQ((RangeResult{1, 1000}), parse(1, "VQM5", '?', false));
    EXPECT_EQ(777, para().Value);
    EXPECT_EQ((RangeResult{1, 1000}), parse(0, "VQJD", '?', true));
    EXPECT_EQ(1000, para().Value);
}

// With PVF equal to PVB the span is 0, and the case expects the result limited to SVH with flag 2,
// not nullopt.
TEST_F(ValueCodingTest, SpanZeroIsLimitedNotAFailure) {
    UseEntry({.type = 0, .pvf = 0});
    st.SVH = 5000;
    EXPECT_EQ((RangeResult{2, 5000}), TextToValue(st, "10", kIdx, false));
}

// Each text the entry's type cannot read returns nullopt and leaves Value at 4321. This holds even
// with SubType 1, the ? mark and isSVPara true, the setting that otherwise stores a result at
// once. Type 10 does not read back its own "0 1 0 1" display, and type 8 takes no sign and no
// decimals.
TEST_F(ValueCodingTest, FailureChangesNothing) {
    struct Case {
        int type;
        const char* text;
    };
    const Case cases[] = {
        {0, ""},     {0, "abc"},      {0, "1.2.3"}, {1, " "},  {2, "-"},  {4, "1e3"},
        {5, "1:30"}, {7, "x"},        {8, "12.5"},  {8, "-1"}, {8, "G1"}, {8, "1FFFFFFFFG"},
        {9, "1,5"},  {10, "0 1 0 1"}, {15, "VQM5"}, {3, "ON"},
    };
    for (const Case& c : cases) {
        UseEntry({.type = c.type});
        para().SubType = 1;
        para().LimMark = '?';
        para().Value = 4321;
        EXPECT_EQ(std::nullopt, TextToValue(st, c.text, kIdx, true)) << c.type << " " << c.text;
        EXPECT_EQ(4321, para().Value);
    }
}

TEST_F(ValueCodingTest, RoundTripsWhereResolutionsAgree) {
    // Raw and shown units are the same for Types 2/1, 4, 5, 8 and 9: every value comes back.
    const Entry entries[] = {
        {.type = 2, .subType = 1},           {.type = 4},          {.type = 5},
        {.type = 8, .min = 0, .max = 65535}, {.type = 9, .dp = 3}, {.type = 2, .subType = 0}};
    for (const Entry& e : entries) {
        for (std::int32_t v : {0, 1, 9, 59, 60, 61, 125, 999, 1000, 9999, 30000}) {
            // Each magnitude is tried with both signs, which covers type 5's mirrored display.
            for (std::int32_t value : {v, -v}) {
                // Type 8 shows only the low 16 bits in hex and refuses a sign, so negative values
                // are skipped.
                if (e.type == 8 && value < 0) continue;
                const std::string text = Show(e, value);
                // Flag 0 with the same value means the text neither passed a limit nor lost
                // precision.
                EXPECT_EQ((RangeResult{0, value}), Parse(e, text)) << "type " << e.type << " " << text;
            }
        }
    }
}

}  // namespace
}  // namespace vq
