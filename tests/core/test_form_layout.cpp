/*
 * Checks the single layout that TheFormLayout returns against fixed expectations: the block count
 * of each tab and of the mask frame, the size of each control array, indexes that other code
 * addresses directly, the controls hidden from the start, and the TabIndex order. A block is keyed
 * by a four-character code, and a control is an array and an index whose tag is that code, so
 * several tests pair controls of different arrays by equal tags. The last data test also reads the
 * definition file under VQ_SOURCE_DIR and matches each editor's kind against its entry's type and
 * limits. Every test only reads the layout.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "loader/DefinitionFile.h"
#include "params/FormLayout.h"

namespace vq {
namespace {

// Returns a const reference, so no test can change the layout that the others read.
const FormLayout& L() {
    return TheFormLayout();
}

TEST(FormLayout, BlocksOfEachTabAndOfTheMaskFrame) {
    std::map<int, int> perTab;
    for (const FormBlock& b : L().blocks) ++perTab[b.tab];
    // Keys 0 to 13 are tab numbers and kMaskFrame gathers the mask frame's blocks; a tab that
    // gains or loses a block shows up here as a changed count.
    const std::map<int, int> expected = {{0, 8},  {1, 24}, {2, 24},  {3, 82},  {4, 58},
                                         {5, 17}, {6, 29}, {7, 26},  {8, 25},  {9, 4},
                                         {10, 4}, {11, 3}, {12, 31}, {13, 58}, {kMaskFrame, 30}};
    EXPECT_EQ(expected, perTab);
    EXPECT_EQ(14u, L().tabCaptions.size());
    EXPECT_EQ("AdJ Ch 14", L().tabCaptions[kAdjTab]);
}

TEST(FormLayout, ArraySizes) {
    const std::map<Ctl, int> sizes = {
        {Ctl::block1_para, 423}, {Ctl::ChangMark, 423}, {Ctl::Text1, 229},       {Ctl::Combo1, 36},
        {Ctl::Time_h, 33},       {Ctl::Time_m, 33},     {Ctl::Frame1, 23},       {Ctl::OnButton, 23},
        {Ctl::OffButton, 23},    {Ctl::Label1, 76},     {Ctl::LaRampUnit_H, 32}, {Ctl::LaRampUnit_L, 32},
        {Ctl::LaDlyUnit, 5},     {Ctl::Shape1, 100},    {Ctl::PILC, 2},          {Ctl::PILCT, 2}};
    // The cast prints the array's enum number in the failure message.
    for (const auto& [array, n] : sizes) EXPECT_EQ(n, L().Count(array)) << static_cast<int>(array);
}

TEST(FormLayout, IndexesTheProgramReliesOn) {
    EXPECT_EQ(":COM", L().Tag({Ctl::Combo1, 8}));
    const char* fixed[] = {"REM0", "REMS", ":RTF", "RSV1", "AMPS"};
    // Indexes 115 to 119 of block1_para must hold these five codes in this order.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(fixed[i], L().Tag({Ctl::block1_para, 115 + i}));
    // A change mark belongs to the block of its index; time boxes and pair buttons pair by index.
    for (int i = 0; i < L().Count(Ctl::block1_para); ++i) {
        // Both arrays have 423 entries, and the mark at index i carries the same tag as block i.
        EXPECT_EQ(L().Tag({Ctl::block1_para, i}), L().Tag({Ctl::ChangMark, i}));
    }
    for (int i = 0; i < L().Count(Ctl::Time_h); ++i) {
        // A minutes box's tag is its hours box's tag plus "m", as "TM1R" and "TM1Rm".
        EXPECT_EQ(L().Tag({Ctl::Time_h, i}) + "m", L().Tag({Ctl::Time_m, i}));
    }
    // The 32 step times of the program tab come first, each beside its unit labels.
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(4, L().TabOf({Ctl::Time_h, i}));
        EXPECT_EQ(L().Tag({Ctl::Time_h, i}), L().Tag({Ctl::LaRampUnit_H, i}));
    }
    // Index 32, right after the 32 program-tab step times, is the first time box outside them.
    EXPECT_EQ("SFTM", L().Tag({Ctl::Time_h, 32}));
    for (int n = 1; n <= 5; ++n) EXPECT_EQ("DLY" + std::to_string(n), L().Tag({Ctl::LaDlyUnit, n - 1}));
    EXPECT_EQ("PL01", L().Tag({Ctl::PILC, 0}));
    EXPECT_EQ("SNO.", L().Tag({Ctl::PILC, 1}));
}

TEST(FormLayout, EveryCodeStandsOnOneBlock) {
    std::map<std::string, int> count;
    for (const FormBlock& b : L().blocks) {
        // A code must be exactly four characters; the map then counts how often each one occurs.
        EXPECT_EQ(4u, b.code.size()) << b.code;
        ++count[b.code];
    }
    for (const auto& [code, n] : count) EXPECT_EQ(1, n) << code;
    // Only two codes have more than one editor, and each has exactly one on the screen.
    for (const FormBlock& b : L().blocks) {
        int shown = 0;
        for (const FormEditor& e : b.editors) shown += e.hidden ? 0 : 1;
        // These two codes keep several editors with exactly one of them shown; every other block
        // has at most one editor.
        if (b.code == "SV15" || b.code == "CONT") {
            EXPECT_EQ(1, shown) << b.code;
            EXPECT_GT(b.editors.size(), 1u);
        } else {
            EXPECT_LE(b.editors.size(), 1u) << b.code;
        }
    }
}

TEST(FormLayout, HiddenControls) {
    // A multiset, because one code can be hidden in several arrays at once, as block, box, list
    // and label.
    std::multiset<std::string> hidden;
    for (Ctl array : {Ctl::block1_para, Ctl::Text1, Ctl::Combo1, Ctl::Time_h, Ctl::OnButton, Ctl::Label1}) {
        for (int i = 0; i < L().Count(array); ++i) {
            if (L().HiddenFromStart({array, i})) hidden.insert(L().Tag({array, i}));
        }
    }
    // Group 8 of the PID groups whole (ten blocks, nine boxes, the list, five units), the CONT
    // pair, two of the three SV15 boxes.
    const std::vector<std::string> group8 = {":SV8", "::P8", "::I8", "::D8", "HYS8",
                                             "COL8", ":DB8", "BAL8", ":AR8", "REV8"};
    std::multiset<std::string> expected = {"CONT", "SV15", "SV15", "::P8", "::I8", "::D8", ":DB8", "BAL8"};
    // The ten group 8 codes as blocks, then the first nine as text boxes (end() - 1 leaves out
    // REV8), then REV8 as the list; with the eight listed above that makes 28 entries.
    expected.insert(group8.begin(), group8.end());      // blocks
    expected.insert(group8.begin(), group8.end() - 1);  // text boxes
    expected.insert("REV8");                            // list
    EXPECT_EQ(expected, hidden);
}

TEST(FormLayout, ComCommunicationListHasSixItemsBeforeLoad) {
    const FormEditor* com = L().EditorOf({Ctl::Combo1, 8});
    ASSERT_NE(nullptr, com);
    EXPECT_EQ(6u, com->items.size());
    EXPECT_EQ("0 - 5", com->tip);
}

// TabIndex: unique, below 400 except for the entries Enter never reaches.
TEST(FormLayout, TabIndexes) {
    std::set<int> seen;
    std::multiset<std::string> from400;
    for (Ctl array : {Ctl::Text1, Ctl::Combo1, Ctl::Time_h, Ctl::Time_m, Ctl::OnButton, Ctl::OffButton}) {
        for (int i = 0; i < L().Count(array); ++i) {
            const int t = L().TabIndex({array, i});
            ASSERT_GE(t, 0);
            // insert().second is false when this TabIndex was already seen, which marks a
            // duplicate.
            EXPECT_TRUE(seen.insert(t).second) << "TabIndex " << t << " twice";
            if (t >= kEnterSkipTabIndex) from400.insert(L().Tag({array, i}));
        }
    }
    // Seven single codes, ten alarm codes for groups 1 to 5 and eight codes each for groups 6 to
    // 8: 41 entries in all.
    std::multiset<std::string> expected = {"FNSV", ":LOC", "BAL5", ":AR5", "CONT", "SV15", "SV15"};
    for (int n = 1; n <= 5; ++n) {
        expected.insert(":AL" + std::to_string(n));
        expected.insert("AL" + std::to_string(n) + "H");
    }
    for (int n = 6; n <= 8; ++n) {
        const std::string d = std::to_string(n);
        for (const std::string& code :
             {"::P" + d, "::I" + d, "::D" + d, "HYS" + d, "COL" + d, ":DB" + d, "BAL" + d, ":AR" + d}) {
            expected.insert(code);
        }
    }
    EXPECT_EQ(expected, from400);
}

// Every editor finds an entry of its own kind in the definition file that comes with the program.
TEST(FormLayout, EveryEditorHasItsKindOfEntryInTheDefinitionFile) {
    const DefReadResult file = ReadDefinitionFile(VQ_SOURCE_DIR "/data/VQMM512.dat");
    ASSERT_TRUE(file.ok()) << file.failure.reason;
    std::map<std::string, const ParaRec*> byCode;
    // emplace keeps the first entry when a code repeats in the file.
    for (const ParaRec& p : file.def.entries) byCode.emplace(p.Code.Str(), &p);

    for (const FormBlock& b : L().blocks) {
        SCOPED_TRACE(b.code);
        // An ASSERT failure here ends the whole test, because the at() call below would otherwise
        // throw.
        ASSERT_TRUE(byCode.count(b.code)) << "no entry for the block";
        const ParaRec& p = *byCode.at(b.code);
        for (const FormEditor& e : b.editors) {
            switch (e.kind) {
                case EditorKind::Text:
                    // The hexadecimal boxes, and only they, hold unsigned words.
                    EXPECT_EQ(e.tip == "0000 - FFFF" || e.tip == "0000-FFFF", p.Type == 8);
                    EXPECT_NE(5, p.Type);
                    break;
                case EditorKind::HoursMinutes:
                    EXPECT_EQ(5, p.Type);
                    break;
                case EditorKind::List:
                    EXPECT_GE(p.MinValue, 0);
                    // With MinValue at least 0 and MaxValue below the item count, every value in
                    // range has an item to show.
                    EXPECT_LT(p.MaxValue, static_cast<int>(e.items.size())) << "a value without its item";
                    break;
                case EditorKind::Pair:
                    EXPECT_EQ(0, p.MinValue);
                    EXPECT_GE(p.MaxValue, 1);
                    break;
                case EditorKind::EmptyFrame:
                case EditorKind::None:
                    break;
            }
        }
    }
    // These two tags must be in the file even though the loop above does not reach them through a
    // block.
    for (const char* tag : {kPilcTag, kSerialTag}) EXPECT_TRUE(byCode.count(tag)) << tag;
}

TEST(FormLayout, CaptionsAndTipsAsTheControllerShowsThem) {
    const std::map<std::string, std::pair<std::string, std::string>> samples = {
        {":SCC", {"SCC", ""}},  {"L=SV", {"L-Sv", "0 - 1"}},     {"::P3", {"P3", "0.0 - 999.9%"}},
        {"T12S", {"T12S", ""}}, {"DP21", {"dP21", "0000-FFFF"}}, {"DOP3", {"doP3", "0000 - 1111"}}};
    for (const FormBlock& b : L().blocks) {
        const auto it = samples.find(b.code);
        if (it == samples.end()) continue;
        EXPECT_EQ(it->second.first, b.caption);
        // A block without editors is compared against an empty tip.
        EXPECT_EQ(it->second.second, b.editors.empty() ? "" : b.editors[0].tip) << b.code;
    }
    const FormEditor* dop = nullptr;
    for (const FormBlock& b : L().blocks) {
        if (b.code == "DOP1") dop = &b.editors[0];
    }
    ASSERT_NE(nullptr, dop);
    ASSERT_EQ(16u, dop->items.size());
    EXPECT_EQ("0000", dop->items.front());
    // The three samples match item i read as i in four binary digits, with 6 as "0110".
    EXPECT_EQ("0110", dop->items[6]);
    EXPECT_EQ("1111", dop->items.back());
}

}  // namespace
}  // namespace vq
