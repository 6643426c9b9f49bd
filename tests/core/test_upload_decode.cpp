/*
 * Tests UpLDataConv, which fills a station's parameter values and two texts from a MemoryImage of
 * the region starting at StartAdr. Add appends entries with Value and OrgValue set to 4242, so an
 * entry the decoding skipped keeps that mark. Bytes writes the image at an address's offset from
 * StartAdr. The cases cover decoding by Type, which entries lie wholly in the region, the image's
 * own size, and the code and serial texts.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/MemoryImage.h"
#include "core/StationTable.h"
#include "core/Transfer.h"
#include "loader/UploadDecode.h"

namespace vq {
namespace {

class UploadDecode : public ::testing::Test {
protected:
    void SetUp() override {
        st.StartAdr = 100;
        st.EndAdr = 160;
        // Set to -1 so that the first Add, which increments before indexing, fills entry 0.
        st.ParaMax = -1;
    }

    ParaRec& Add(const char* name, std::uint8_t type, int adr) {
        ParaRec& p = st.Para[++st.ParaMax];
        p.Name.Set(name);
        p.Type = type;
        p.Adr = adr;
        p.Value = p.OrgValue = 4242;
        return p;
    }

    void Bytes(int adr, std::initializer_list<int> bytes) {
        int i = adr - st.StartAdr;
        for (int b : bytes) image.EpDat[i++].Dat = static_cast<std::uint8_t>(b);
    }

    StationRec st;
    MemoryImage image;
};

TEST_F(UploadDecode, ValuesByTypeHighByteFirst) {
    struct Case {
        std::uint8_t type;
        int hi, lo;
        std::int32_t expected;
    };
    // Two-byte types read the high byte first: type 8 is unsigned (65535), and types 0, 1, 5 and 6
    // are signed (-1, -32768). Types 3, 4 and 10 take only the byte at Adr (0xC8 is 200), and type
    // 15 reads two bytes as one number.
    const Case cases[] = {{8, 0xFF, 0xFF, 65535}, {0, 0xFF, 0xFF, -1},  {6, 0x80, 0x00, -32768},
                          {1, 0x7F, 0xFF, 32767}, {5, 0x01, 0x2C, 300}, {3, 0xC8, 0x55, 200},
                          {4, 0xFF, 0x00, 255},   {10, 0x05, 0xFF, 5},  {15, 0x41, 0x42, 0x4142}};
    int adr = 100;
    for (const Case& c : cases) {
        ParaRec& p = Add("X", c.type, adr);
        // Set before decoding and expected to be still set afterwards.
        p.WrtFlag = true;
        Bytes(adr, {c.hi, c.lo});
        adr += 2;
    }
    UpLDataConv(st, image);
    for (int k = 0; k <= st.ParaMax; ++k) {
        SCOPED_TRACE("type " + std::to_string(cases[k].type));
        EXPECT_EQ(cases[k].expected, st.Para[k].Value);
        EXPECT_EQ(cases[k].expected, st.Para[k].OrgValue);
        EXPECT_TRUE(st.Para[k].WrtFlag);
    }
}

// The region ends before EndAdr. The byte at 159 is read, an entry at 160 is not, and a word at
// 159 that reaches 160 is skipped with both its values left.
TEST_F(UploadDecode, OnlyEntriesWhollyInsideTheRegion) {
    Bytes(100, {0x12, 0x34});
    Bytes(158, {0x56, 0x78});
    ParaRec& below = Add("BELOW", 6, 98);
    ParaRec& first = Add("FIRST", 6, 100);
    ParaRec& lastWord = Add("LASTWORD", 6, 158);
    ParaRec& straddling = Add("STRADDLE", 6, 159);  // one byte inside, one outside
    ParaRec& lastByte = Add("LASTBYTE", 4, 159);
    ParaRec& atEnd = Add("ATEND", 4, 160);
    ParaRec& sameAdr = Add("SAMEADR", 3, 100);  // two entries at one address, each by its own type
    UpLDataConv(st, image);
    EXPECT_EQ(4242, below.Value);
    EXPECT_EQ(0x1234, first.Value);
    EXPECT_EQ(0x5678, lastWord.Value);
    EXPECT_EQ(4242, straddling.Value);
    EXPECT_EQ(4242, straddling.OrgValue);
    EXPECT_EQ(0x78, lastByte.Value);
    EXPECT_EQ(4242, atEnd.Value);
    EXPECT_EQ(0x12, sameAdr.Value);
}

// With the region 2000 bytes long, the image is the bound: a word ending on the image's last byte
// is read, and one starting a byte later is not.
TEST_F(UploadDecode, RegionLargerThanTheImageIsNeverReadBeyondIt) {
    st.EndAdr = st.StartAdr + 2000;
    ParaRec& inside = Add("IN", 6, 100 + kImageSize - 2);
    ParaRec& beyond = Add("OUT", 6, 100 + kImageSize - 1);
    Bytes(100 + kImageSize - 2, {0x01, 0x02});
    UpLDataConv(st, image);
    EXPECT_EQ(0x0102, inside.Value);
    EXPECT_EQ(4242, beyond.Value);
}

TEST_F(UploadDecode, CodeTextWithDashesAndSerialNumber) {
    const std::string code = "VQM512AB123CD456789XY";  // 21 bytes
    const std::string serial = "SN12345678";
    Add("PILC_CODE+0", 15, 110);
    Add("SERIAL_NO", 15, 140);
    for (std::size_t i = 0; i < code.size(); ++i)
        image.EpDat[10 + i].Dat = static_cast<std::uint8_t>(code[i]);
    for (std::size_t i = 0; i < serial.size(); ++i)
        image.EpDat[40 + i].Dat = static_cast<std::uint8_t>(serial[i]);
    UpLDataConv(st, image);
    // The 21 bytes gain a dash after the 8th and after the 13th, giving 23 characters.
    EXPECT_EQ("VQM512AB-123CD-456789XY", st.PilcText.Str());
    EXPECT_EQ(serial, st.SerialText.Str());
}

// With no PILC_CODE entry, and the serial reaching past the region, both texts keep what they
// held.
TEST_F(UploadDecode, TextsStayWhenAbsentOrOutsideTheRegion) {
    st.PilcText.Set("VQM*");
    st.SerialText.Set("OLD");
    Add("SERIAL_NO", 15, 155);  // its 10 bytes run past EndAdr
    UpLDataConv(st, image);
    EXPECT_EQ("VQM*", st.PilcText.Trimmed());
    EXPECT_EQ("OLD", st.SerialText.Trimmed());
}

}  // namespace
}  // namespace vq
