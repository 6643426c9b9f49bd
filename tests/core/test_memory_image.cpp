/*
 * Checks MakeDwnImage. It packs each parameter marked for writing into the memory image at its
 * address less the region's start. Types 0 and 8 go in as two bytes, high byte first, and type 3
 * as one byte, and each packed cell is flagged Chg. The fixture's station region runs from 100 up
 * to, but not including, 120.
 */
#include <gtest/gtest.h>

#include "comm/DownloadImage.h"

namespace vq {
namespace {

class MakeDwnImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        st.StartAdr = 100;
        st.EndAdr = 120;
        st.ParaMax = 4;
    }
    // Marks entry k for writing. OrgValue is set to 7, which no test packs, so a later check shows
    // whether packing copied Value into OrgValue.
    ParaRec& Mark(int k, std::int32_t adr, std::uint8_t type, std::int32_t value) {
        ParaRec& p = st.Para[k];
        p.Adr = adr;
        p.Type = type;
        p.Value = value;
        p.OrgValue = 7;
        p.WrtFlag = true;
        return p;
    }
    StationRec st;
    MemoryImage image;
};

TEST_F(MakeDwnImageTest, PacksWordsBigEndianAndBytesAndMarksThem) {
    // -1 as a word is 0xFFFF at offsets 0 and 1. 300 is 0x012C, high byte first at offsets 2 and
    // 3. 200 fits the one-byte type at offset 5, and offset 4, untouched, stays unmarked.
    Mark(0, 100, 0, -1);
    Mark(1, 102, 8, 300);
    Mark(2, 105, 3, 200);
    MakeDwnImage(st, image);
    EXPECT_EQ(0xFF, image.EpDat[0].Dat);
    EXPECT_EQ(0xFF, image.EpDat[1].Dat);
    EXPECT_EQ(0x01, image.EpDat[2].Dat);
    EXPECT_EQ(0x2C, image.EpDat[3].Dat);
    EXPECT_EQ(200, image.EpDat[5].Dat);
    EXPECT_TRUE(image.EpDat[5].Chg);
    EXPECT_FALSE(image.EpDat[4].Chg);
    // Packing clears each write mark and makes OrgValue equal Value.
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(st.Para[k].WrtFlag);
        EXPECT_EQ(st.Para[k].Value, st.Para[k].OrgValue);
    }
}

TEST_F(MakeDwnImageTest, NeverPacksOutsideTheRegionOrAWrongByte) {
    Mark(0, 99, 0, 5);     // below the region
    Mark(1, 119, 0, 5);    // second byte at EndAdr
    Mark(2, 120, 3, 5);    // at EndAdr
    Mark(3, 110, 3, 256);  // does not fit one byte
    Mark(4, 112, 0, 70000);
    MakeDwnImage(st, image);
    for (const EpDatRec& cell : image.EpDat) EXPECT_FALSE(cell.Chg);
    // Index 4 is visited too, so ParaMax counts as the last index; every mark is cleared though
    // nothing was packed.
    for (int k = 0; k <= 4; ++k) {
        EXPECT_FALSE(st.Para[k].WrtFlag) << k;
        EXPECT_EQ(7, st.Para[k].OrgValue) << k;  // the change mark stays: not written
    }
}

TEST_F(MakeDwnImageTest, SecondRunPacksNothingAndKeepsMarks) {
    Mark(0, 104, 0, 0x1234);
    MakeDwnImage(st, image);
    st.Para[0].Value = 1;
    // The first run cleared WrtFlag, so this run skips the entry. The high byte of 0x1234 stays at
    // offset 4, and the first run's Chg flags are not reset.
    MakeDwnImage(st, image);
    EXPECT_EQ(0x12, image.EpDat[4].Dat);
    EXPECT_TRUE(image.EpDat[4].Chg);
    EXPECT_TRUE(image.EpDat[5].Chg);
}

}  // namespace
}  // namespace vq
