#include <gtest/gtest.h>

#include "FakeParaForm.h"
#include "loader/DefLoader.h"
#include "params/FormKeys.h"

namespace vq {
namespace {

StationTable& Loaded() {
    static StationTable* stations = [] {
        auto* t = new StationTable;
        const DefReadResult file = ReadDefinitionFile(VQ_SOURCE_DIR "/data/VQMM512.dat");
        EXPECT_TRUE(file.ok());
        ApplyDefAll(*t, file.def);
        return t;
    }();
    return *stations;
}

struct KeyCase {
    const char* tag;
    char16_t key;
    char16_t passed;
};

TEST(ParaKeyFilter, HexadecimalAndDecimalBoxes) {
    const KeyCase cases[] = {
        // Hexadecimal boxes: digits and a to f, upper case.
        {"PASS", u'a', u'A'},
        {"DP01", u'f', u'F'},
        {"PAS2", u'C', u'C'},
        {"DP30", u'7', u'7'},
        {"PASS", u'g', 0},
        {"PASS", u'-', 0},
        {"PASS", u'.', 0},
        {"PASS", 8, 8},
        {"PASS", 13, 0},
        {"PASS", u' ', 0},
        // Decimal boxes, a minutes box and a tag the station does not have.
        {":SVL", u'a', 0},
        {":SVL", u'-', u'-'},
        {":SVL", u'.', u'.'},
        {":SVL", u'9', u'9'},
        {":SVL", 8, 8},
        {":SVL", 13, 0},
        {":SVL", u'A', 0},
        {"TM1Rm", u'5', u'5'},
        {"TM1Rm", u'a', 0},
        {"XXXX", u'-', u'-'},
        {"XXXX", u'b', 0},
        {":SVL", 22, 0},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(c.passed, ParaKeyFilter(Loaded().Cur(), c.tag, c.key)) << c.tag << " key " << int(c.key);
    }
}

class NextTab : public ::testing::Test {
protected:
    // The entry Enter reaches from ref.
    std::string From(CtlRef ref, bool adjMode = false) {
        form.focus = ref;
        NextTabControl(form, adjMode);
        return form.focus ? form.Tag(*form.focus) : "";
    }

    // The candidates with the lowest and the highest TabIndex below 400.
    std::pair<CtlRef, CtlRef> Ends() {
        std::optional<CtlRef> lo, hi;
        for (Ctl a : {Ctl::Text1, Ctl::Combo1, Ctl::Time_h, Ctl::Time_m, Ctl::OnButton, Ctl::OffButton}) {
            for (int i = 0; i < form.Count(a); ++i) {
                const CtlRef r{a, i};
                const int t = form.TabIndex(r);
                if (t >= kEnterSkipTabIndex || !form.Visible(r) || form.Layout().TabOf(r) == kAdjTab)
                    continue;
                if ((a == Ctl::OnButton || a == Ctl::OffButton) && !form.Value(r)) continue;
                if (!lo || t < form.TabIndex(*lo)) lo = r;
                if (!hi || t > form.TabIndex(*hi)) hi = r;
            }
        }
        return {*lo, *hi};
    }

    test::FakeParaForm form;
};

TEST_F(NextTab, WrapsFromTheLastEntryAndFromEntriesAbove400) {
    const auto [lo, hi] = Ends();
    EXPECT_EQ(form.Tag(lo), From(hi));
    EXPECT_EQ(form.Tag(lo), From(form.Find(Ctl::Text1, ":AL1")));
    EXPECT_EQ(form.Tag(lo), From(form.Find(Ctl::Text1, "FNSV")));
    // No focused entry at all: the lowest.
    form.focus.reset();
    NextTabControl(form, false);
    ASSERT_TRUE(form.focus);
    EXPECT_EQ(lo, *form.focus);
    // The tab captions focused: the first entry of the tab they show, not the form's first.
    form.focus.reset();
    NextTabControl(form, false, 8);
    ASSERT_TRUE(form.focus);
    EXPECT_EQ(8, form.Layout().TabOf(*form.focus));
    const int first = form.TabIndex(*form.focus);
    NextTabControl(form, false);
    EXPECT_EQ(8, form.Layout().TabOf(*form.focus));
    EXPECT_GT(form.TabIndex(*form.focus), first);
}

TEST_F(NextTab, SkipsDisabledEntriesAndUnselectedButtons) {
    const CtlRef stno = form.Find(Ctl::Text1, "STNO");
    const CtlRef com = form.Find(Ctl::Combo1, ":COM");
    const CtlRef pcolOn = form.Find(Ctl::OnButton, "PCOL");
    const CtlRef pcolOff = form.Find(Ctl::OffButton, "PCOL");
    form.SetValue(pcolOn, true);
    // In table order: STNO, :COM, PCOL (on, off), :SCC (on, off), then tab 10.
    EXPECT_EQ(":COM", From(stno));
    EXPECT_EQ(pcolOn, (From(com), *form.focus));
    form.SetValue(pcolOff, true);
    EXPECT_EQ(pcolOff, (From(com), *form.focus));

    form.SetEnabled(com, false);
    form.SetEnabled(pcolOff, false);
    form.SetEnabled(pcolOn, false);
    form.SetValue(form.Find(Ctl::OnButton, ":SCC"), true);
    EXPECT_EQ(form.Find(Ctl::OnButton, ":SCC"), (From(stno), *form.focus));
    // Neither button of a pair selected: the pair is passed over.
    form.SetValue(form.Find(Ctl::OnButton, ":SCC"), false);
    EXPECT_EQ("PGAP", From(stno));
}

TEST_F(NextTab, HiddenControlsAndTheAdjustmentListOnlyInAdjustmentMode) {
    // The last entry before the adjustment tab's list, and the one after it.
    const CtlRef com1 = form.Find(Ctl::Combo1, "COM1");
    const int t = form.TabIndex(com1);
    std::optional<CtlRef> before;
    for (int i = 0; i < form.Count(Ctl::Text1); ++i) {
        const CtlRef r{Ctl::Text1, i};
        const int ti = form.TabIndex(r);
        if (ti < t && form.Visible(r) && (!before || ti > form.TabIndex(*before))) before = r;
    }
    ASSERT_TRUE(before);
    EXPECT_NE("COM1", From(*before, false));
    EXPECT_EQ("COM1", From(*before, true));

    // Group 8 is hidden: from the set value of group 7 Enter goes to its list (the boxes between
    // them lie at 400 and above), then to the lists of column 5.
    EXPECT_EQ("REV7", From(form.Find(Ctl::Text1, ":SV7")));
    EXPECT_EQ("SVMX", From(form.Find(Ctl::Combo1, "REV7")));
}

TEST(AdjChord, ModifierStateDecides) {
    struct Case {
        bool shift, ctrl, alt;
        AdjChord chord;
    } cases[] = {{true, false, true, AdjChord::Show},  {false, false, true, AdjChord::Hide},
                 {true, true, true, AdjChord::None},   {false, true, true, AdjChord::None},
                 {true, false, false, AdjChord::None}, {false, false, false, AdjChord::None}};
    for (const Case& c : cases) EXPECT_EQ(c.chord, AdjChordOf(c.shift, c.ctrl, c.alt));
}

TEST(ParaFormCaption, ByProtocolAndStation) {
    EXPECT_EQ("Parameter setting", ParaFormCaption(false, 11));
    EXPECT_EQ("Parameter setting(Station No.= 12)", ParaFormCaption(true, 11));
    EXPECT_EQ("Parameter setting(Station No.= 1)", ParaFormCaption(true, 0));
}

}  // namespace
}  // namespace vq
