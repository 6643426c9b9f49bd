/*
 * Checks CodeToMnemo, which turns a parameter's value into the short text of the table its SubType
 * chooses. Tables 0 to 31 are each checked at both ends and one past the end. A value outside its
 * table falls back to the number in decimal, and a SubType with no table gives a single blank.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/StationTable.h"
#include "params/MnemoTables.h"

namespace vq {
namespace {

// Puts the value into entry 7 of a fresh station and asks for that entry's text, so only SubType
// and Value vary between calls.
std::string Mnemo(int subType, int value) {
    StationRec st;
    st.Para[7].SubType = static_cast<std::uint8_t>(subType);
    st.Para[7].Value = value;
    return CodeToMnemo(st, 7);
}

TEST(CodeToMnemo, FirstAndLastTextOfEveryTable) {
    // {SubType, last value, first text, last text}
    struct Case {
        int subType, last;
        const char *first, *lastText;
    };
    // The last value is the highest index of its table, so last + 1 must already fall outside the
    // table and show as a number.
    const Case cases[] = {
        {0, 1, "OFF", "ON"},     {1, 4, "PV", "PFB"},      {2, 4, "OFF", "GS"},     {3, 33, "OFF", "END"},
        {4, 1, "C", "F"},        {5, 1, "RMP", "TRG"},     {6, 3, "PID", "PID2"},   {7, 1, "LOCL", "REM"},
        {8, 1, "ASC", "MOD"},    {9, 5, "OFF", "2"},       {10, 1, "SEC", "MIN"},   {11, 5, "RV--", "NONO"},
        {12, 1, "hhmm", "mmss"}, {13, 2, "RES", "INI"},    {14, 19, "JPT", "100M"}, {15, 2, "HOUR", "SEC"},
        {16, 3, "0-5", "4-20"},  {17, 2, "AIR", "WATR"},   {18, 5, "0-5", "4-20"},  {19, 3, "NON", "HLD"},
        {20, 3, "AUTO", "STBY"}, {21, 8, "96OD", "38NO"},  {22, 25, "0", "2"},      {23, 6, "NONE", "RAMP"},
        {24, 3, "OFF", "LOAD"},  {25, 14, "CH:1", "CH15"}, {26, 58, "-", "Z"},      {27, 5, "15:S", ":NON"},
        {28, 8, "PID0", "DI"},   {29, 8, ":SV0", "DI"},    {30, 1, "R", "RW"},      {31, 2, "SRV1", "PFB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.first, Mnemo(c.subType, 0)) << "table " << c.subType;
        EXPECT_EQ(c.lastText, Mnemo(c.subType, c.last)) << "table " << c.subType;
        // One past the end shows the number itself.
        EXPECT_EQ(std::to_string(c.last + 1), Mnemo(c.subType, c.last + 1)) << "table " << c.subType;
    }
}

TEST(CodeToMnemo, TextsInsideTablesAndOutside) {
    struct Case {
        int subType, value;
        const char* text;
    };
    // In table 26, 16 to 25 give the digits 0 to 9 and 33 to 58 give A to Z. The values 0 to 15
    // and 26 to 32 show a dash.
    const Case cases[] = {
        {3, 19, "10RP"},
        {3, 18, "9-SK"},
        {14, 15, "0=5V"},
        {14, 13, "PL-2"},
        {22, 3, ":"},
        {22, 24, "Y"},
        {26, 16, "0"},
        {26, 25, "9"},
        {26, 33, "A"},
        {26, 58, "Z"},
        {26, 26, "-"},
        {26, 32, "-"},
        {26, 0, "-"},
        {26, 15, "-"},
        {27, 3, ":5:M"},
        {9, 4, "2LOW"},
        // No table: one blank, whatever the value.
        {32, 0, " "},
        {255, 1, " "},
        {32, -4, " "},
        // A value outside its table (a corrupt upload) shows as the number.
        {0, -1, "-1"},
        {3, 34, "34"},
        {26, 59, "59"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, Mnemo(c.subType, c.value)) << c.subType << "/" << c.value;
    }
}

}  // namespace
}  // namespace vq
