/*
 * Checks the definition reader in two layers. ItemReader walks the text item by item, treating
 * commas and line ends alike. It reads each item as a number checked against the width of its
 * target, a quoted text, or a #TRUE#/#FALSE# flag, and reports an ItemError for each read.
 * ParseDefinition reads a six-item header, then ParaMax + 1 entries of twelve items each. On
 * refusal it reports the kind and the item where reading stopped, and keeps no entries.
 * ReadDefinitionFile tells a missing file apart from a damaged one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "loader/DefinitionFile.h"
#include "loader/ItemReader.h"

namespace vq {
namespace {

TEST(ItemReader, CommasAndLineEndsSeparateAlike) {
    // Spaces around numbers and a leading plus are allowed, and a blank line is passed over (Line
    // goes from 2 to 4). Flags ignore letter case, a quoted text may hold commas, and anything
    // after its closing quote up to the separator is dropped.
    ItemReader in("1,\"a, b\"\r\n-7 , +3\r\n\r\n#TRUE#,#false#\n\"x\"junk,last");
    std::int32_t n = 0;
    std::string s;
    bool b = false;
    ASSERT_EQ(ItemError::None, in.Number(n));
    EXPECT_EQ(1, n);
    ASSERT_EQ(ItemError::None, in.Text(s));
    EXPECT_EQ("a, b", s);
    ASSERT_EQ(ItemError::None, in.Number(n));
    EXPECT_EQ(-7, n);
    ASSERT_EQ(ItemError::None, in.Number(n));
    EXPECT_EQ(3, n);
    EXPECT_EQ(2, in.Line());
    ASSERT_EQ(ItemError::None, in.Bool(b));
    EXPECT_TRUE(b);
    EXPECT_EQ(4, in.Line());
    ASSERT_EQ(ItemError::None, in.Bool(b));
    EXPECT_FALSE(b);
    ASSERT_EQ(ItemError::None, in.Text(s));
    EXPECT_EQ("x", s);
    ASSERT_EQ(ItemError::None, in.Text(s));
    EXPECT_EQ("last", s);
    EXPECT_TRUE(in.AtEnd());
    // Past the last item, Skip reports EndOfFile.
    EXPECT_EQ(ItemError::EndOfFile, in.Skip());
    EXPECT_EQ(9, in.ItemCount());
}

// The width of the target decides the range: a uint8 takes 0 .. 255 and an int16 takes -32768 ..
// 32767. A number too long for any integer is OutOfRange, while a quoted number, a decimal or a
// lone sign is NotANumber.
TEST(ItemReader, NumbersMustFitTheirField) {
    struct Case {
        const char* text;
        ItemError expected;
    };
    for (const Case& c : {Case{"255", ItemError::None}, Case{"256", ItemError::OutOfRange},
                          Case{"-1", ItemError::OutOfRange}, Case{"1.5", ItemError::NotANumber},
                          Case{"\"12\"", ItemError::NotANumber}, Case{"abc", ItemError::NotANumber},
                          Case{"-", ItemError::NotANumber}, Case{"99999999999999999999999", ItemError::OutOfRange},
                          Case{"", ItemError::EndOfFile}, Case{"\"open", ItemError::UnclosedText}}) {
        ItemReader in(c.text);
        std::uint8_t v = 0;
        EXPECT_EQ(c.expected, in.Number(v)) << c.text;
    }
    ItemReader in("32767,-32768,32768");
    std::int16_t w = 0;
    EXPECT_EQ(ItemError::None, in.Number(w));
    EXPECT_EQ(ItemError::None, in.Number(w));
    EXPECT_EQ(-32768, w);
    EXPECT_EQ(ItemError::OutOfRange, in.Number(w));
}

// Two entries, the region 100..140, with the items written in the given layout.
std::string TwoEntries(const std::string& sep) {
    // The header's ParaMax 1 calls for two entries. sep goes between header and entries and
    // between the entries, so a comma gives one line and CRLF gives one line per record.
    return "1,0,100,140,0,0" + sep + "\"SV=1\",\"SV_1\",0,0,63,2,5,-1999,9999,100,0,0" + sep +
           "\":AT\",\"AT_MODE\",3,7,0,0,0,0,2,102,0,1\r\n";
}

TEST(DefinitionFile, SameEntriesOnOneLineOrMany) {
    const DefReadResult oneLine = ParseDefinition(TwoEntries(","));
    const DefReadResult manyLines = ParseDefinition(TwoEntries("\r\n"));
    ASSERT_TRUE(oneLine.ok()) << oneLine.failure.reason;
    ASSERT_TRUE(manyLines.ok()) << manyLines.failure.reason;
    for (const DefReadResult* r : {&oneLine, &manyLines}) {
        const Definition& d = r->def;
        EXPECT_EQ(1, d.ParaMax);
        EXPECT_EQ(100, d.StartAdr);
        EXPECT_EQ(140, d.EndAdr);
        ASSERT_EQ(2u, d.entries.size());
        EXPECT_EQ("SV=1", d.entries[0].Code.Str());
        EXPECT_EQ("SV_1            ", d.entries[0].Name.Str());
        EXPECT_EQ(63, d.entries[0].LimMark);
        EXPECT_EQ(2, d.entries[0].WordIdx);
        EXPECT_EQ(5, d.entries[0].BitNo);
        EXPECT_EQ(-1999, d.entries[0].MinValue);
        EXPECT_EQ(9999, d.entries[0].MaxValue);
        EXPECT_EQ(":AT ", d.entries[1].Code.Str());
        EXPECT_EQ(3, d.entries[1].Type);
        EXPECT_EQ(7, d.entries[1].SubType);
        EXPECT_EQ(102, d.entries[1].Adr);
        EXPECT_EQ(1, d.entries[1].DefValue);
    }
}

// Reading stops once ParaMax + 1 entries are in, so even an unclosed quote after them causes no
// refusal.
TEST(DefinitionFile, ItemsAfterTheLastEntryAreNotRead) {
    EXPECT_TRUE(ParseDefinition(TwoEntries(",") + "garbage,\"x").ok());
}

struct BadCase {
    const char* name;
    std::string text;
    int item;  // where the reading stopped
};

class BadDefinition : public ::testing::TestWithParam<BadCase> {};

// A refusal leaves no entries.
TEST_P(BadDefinition, RefusedWithWhereItStopped) {
    const DefReadResult r = ParseDefinition(GetParam().text);
    EXPECT_EQ(DefError::Bad, r.failure.kind);
    EXPECT_EQ(GetParam().item, r.failure.item) << r.failure.reason;
    EXPECT_TRUE(r.def.entries.empty());
}

// Twelve entry items with the given address and a maximum of 10.
std::string Entry(int adr) { return ",\"AAAA\",\"N\",0,0,0,0,0,0,10," + std::to_string(adr) + ",0,0"; }

// Items count from 1: the header fills 1 .. 6 and each entry the next twelve. So EndAdr is item 4,
// a missing second entry fails at 6 + 12 + 1 = 19, Type is item 9 and MinValue item 14. ParaMax
// 501 fails at item 1, before any entry is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDefinition,
    ::testing::Values(BadCase{"Empty", "", 1},
                      BadCase{"ParaMaxNotANumber", "x,0,100,140,0,0", 1},
                      BadCase{"ParaMax501RefusedBeforeEntries", "501,0,100,140,0,0" + Entry(100), 1},
                      BadCase{"ParaMaxNegative", "-1,0,100,140,0,0", 1},
                      BadCase{"OversizeRegion", "0,0,100,781,0,0" + Entry(100), 4},
                      BadCase{"EarlyEnd", "1,0,100,140,0,0" + Entry(100), 19},
                      BadCase{"TypeTooLarge", "0,0,100,140,0,0,\"AAAA\",\"N\",256,0,0,0,0,0,10,100,0,0", 9},
                      BadCase{"TextForLimit", "0,0,100,140,0,0,\"AAAA\",\"N\",0,0,0,0,0,low,10,100,0,0", 14}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// The region 100 .. 780 passes, where 100 .. 781 fails at item 4.
TEST(DefinitionFile, RegionOf680Accepted) {
    EXPECT_TRUE(ParseDefinition("0,0,100,780,0,0" + Entry(100)).ok());
}

// A file that does not exist is NotFound, not Bad.
TEST(DefinitionFile, MissingFile) {
    const DefReadResult r = ReadDefinitionFile(std::filesystem::temp_directory_path() / "vq_no_such_def.dat");
    EXPECT_EQ(DefError::NotFound, r.failure.kind);
}

}  // namespace
}  // namespace vq
