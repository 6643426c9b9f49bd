/*
 * Tests FixedText's padding and comparison, StationTable::Reset, and the parameter lookups by code
 * and by name, whose miss value is ParaMax + 1.
 */
#include <gtest/gtest.h>

#include "core/StationTable.h"
#include "params/Lookups.h"

namespace vq {
namespace {

// Set pads a short text with blanks and cuts a long one to the width, while a cleared text holds
// NUL characters. The == operator compares all four characters, so "SV8" does not equal the stored
// "SV8 ".
TEST(FixedText, PadsCutsAndComparesAllCharacters) {
    FixedText<4> code;
    EXPECT_EQ(std::string(4, '\0'), code.Str());  // cleared: NUL characters
    code.Set("SV8");
    EXPECT_EQ("SV8 ", code.Str());
    EXPECT_TRUE(code == "SV8 ");
    EXPECT_FALSE(code == "SV8");
    code.Set("TM1Rm");
    EXPECT_EQ("TM1R", code.Str());
    EXPECT_EQ("TM1R", code.Trimmed());
}

// Reset gives each of slots 0 to 254 the station number index + 1 and leaves slot 255 at 0.
// PilcText keeps its full width after clearing.
TEST(StationTableTest, ResetNumbersStationsAndClearsEverything) {
    StationTable t;
    t[3].Model.Set("M512");
    t[3].Para[7].Value = 42;
    t.CurSTNO = 9;
    t.Reset();
    EXPECT_EQ(0, t.CurSTNO);
    EXPECT_EQ(1, t[0].STNO);
    EXPECT_EQ(255, t[254].STNO);
    EXPECT_EQ(0, t[255].STNO);
    EXPECT_EQ(std::string(4, '\0'), t[3].Model.Str());
    EXPECT_EQ(0, t[3].Para[7].Value);
    EXPECT_EQ(kPilcTextWidth, t[0].PilcText.Str().size());
}

class LookupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        st.ParaMax = 3;
        st.Para[0].Code.Set("SV15");
        st.Para[0].Name.Set("DP_POS");
        st.Para[1].Code.Set("TM1R");
        st.Para[1].Name.Set(" LEAD");
        st.Para[2].Code.Set("SV15");
        st.Para[2].Name.Set("DP_POS");
        st.Para[3].Code.Set("SV8");  // short codes are stored blank-padded
    }
    StationRec st;
};

// A miss returns ParaMax + 1, here 4. A match needs all four stored characters, so a different
// case, a fifth character or a missing pad blank all miss.
TEST_F(LookupsTest, ByCodeIsExactOverFourCharacters) {
    EXPECT_EQ(0, ParaIndexByCode(st, "SV15"));  // index 0 is real; the lower duplicate wins
    EXPECT_EQ(1, ParaIndexByCode(st, "TM1R"));
    EXPECT_EQ(4, ParaIndexByCode(st, "TM1Rm"));
    EXPECT_EQ(4, ParaIndexByCode(st, "sv15"));
    EXPECT_EQ(4, ParaIndexByCode(st, "SV15 "));
    EXPECT_EQ(4, ParaIndexByCode(st, "SV8"));
    EXPECT_EQ(3, ParaIndexByCode(st, "SV8 "));
}

TEST_F(LookupsTest, ByNameIgnoresTrailingBlanksOnly) {
    EXPECT_EQ(0, ParaIndexByName(st, "DP_POS "));
    EXPECT_EQ(0, ParaIndexByName(st, "DP_POS          "));
    EXPECT_EQ(4, ParaIndexByName(st, " DP_POS"));
    EXPECT_EQ(1, ParaIndexByName(st, " LEAD"));
    EXPECT_EQ(nullptr, ParaByName(st, "TEST_CMD"));
}

// With ParaMax 0 a miss is 1, and with ParaMax 500 it is 501, which IsAbsent recognises.
TEST(Lookups, BeforeAnyDefinitionAndWithAFullTable) {
    StationRec st;  // ParaMax 0, entry 0 cleared
    EXPECT_EQ(1, ParaIndexByCode(st, "STNO"));
    EXPECT_EQ(1, ParaIndexByName(st, "DP_POS"));
    st.ParaMax = 500;
    const int absent = ParaIndexByCode(st, "NONE");
    EXPECT_EQ(501, absent);
    EXPECT_TRUE(IsAbsent(st, absent));
    EXPECT_EQ(nullptr, ParaByCode(st, "NONE"));
}

}  // namespace
}  // namespace vq
