/*
 * Checks how a station record reaches the parameter form. DependCacheLoad derives the record's
 * cached decimal point, input type and limits from its parameter values. DependCacheFromForm
 * derives them from the form's lists and texts, and sets the range tips too. Form1ParaDisplay
 * fills every control of a code from the record, showing each list at the nearest allowed item
 * without changing the record. ChangMarkUpdate shows a change mark only once the record was
 * uploaded.
 */
#include <gtest/gtest.h>

#include "FormFixture.h"
#include "params/DependCache.h"
#include "params/FormDisplay.h"

namespace vq {
namespace {

using FormDisplay = test::FormFixture;

TEST_F(FormDisplay, CacheFromTheEntries) {
    // A decimal point (0..2) or input type (0..19) held outside its limits counts as the item its
    // list shows, the nearest within them.
    struct Case {
        // dp and input are the values held; decPoint and inputType are what the cache must take.
        int dp, input, decPoint, inputType;
    } cases[] = {{2, 14, 1, 14}, {2, 15, 2, 15}, {2, 19, 2, 19}, {1, 3, 1, 3},   {1, 16, 1, 16},
                 {0, 16, 0, 16}, {3, 3, 1, 3},   {3, 16, 2, 16}, {2, 25, 2, 19}, {-1, 16, 0, 16}};
    // Input 3 or 14 caps the decimals at one, while 15, 16 and 19 allow two. So 3 decimals become
    // 2 at input 16 and 1 at input 3, input 25 falls to 19, and -1 decimals rise to 0.
    for (const Case& c : cases) {
        P(":PVD").Value = c.dp;
        P(":PVT").Value = c.input;
        DependCacheLoad(St());
        EXPECT_EQ(c.decPoint, St().DecPoint) << c.dp << " " << c.input;
        EXPECT_EQ(c.inputType, St().InputType) << c.dp << " " << c.input;
        // The parameters themselves keep the values held.
        EXPECT_EQ(c.dp, P(":PVD").Value);
        EXPECT_EQ(c.input, P(":PVT").Value);
    }
    P(":SVH").Value = 7777;
    P(":AOH").Value = 55;
    DependCacheLoad(St());
    EXPECT_EQ(7777, St().SVH);
    EXPECT_EQ(55, St().AOH);
}

TEST_F(FormDisplay, CacheFromTheFormSetsTheRangeTips) {
    struct Case {
        int dpIndex, inputIndex, decPoint;
        const char* tip;
    } cases[] = {{2, 16, 2, "-19.99 - 99.99"}, {2, 5, 1, "-199.9 - 999.9"}, {0, 16, 0, "-1999 - 9999"}};
    // The tip is the range -1999 .. 9999 shown with the decimals the two lists allow. Two decimals
    // give -19.99 .. 99.99, while input item 5 brings two decimals down to one.
    for (const Case& c : cases) {
        form.SetListIndex(List(":PVD").index, c.dpIndex);
        form.SetListIndex(List(":PVT").index, c.inputIndex);
        DependCacheFromForm(St(), form);
        EXPECT_EQ(c.decPoint, St().DecPoint);
        EXPECT_EQ(c.tip, form.ToolTip(Box(":PVB")));
        EXPECT_EQ(c.tip, form.ToolTip(Box(":PVF")));
    }
    // The limits and partners come from the texts, converted under the decimals just taken.
    form.SetListIndex(List(":PVD").index, 1);
    form.SetListIndex(List(":PVT").index, 3);
    form.SetText(Box(":PVB"), "0.0");
    form.SetText(Box(":PVF"), "100.0");
    form.SetText(Box("DO2T"), "7");
    form.SetText(Box("PHC1"), "50.0");
    // With one decimal, "100.0" becomes 1000 and "50.0" becomes 500; the alarm type text is taken
    // as it stands.
    DependCacheFromForm(St(), form);
    EXPECT_EQ(0, St().PVB);
    EXPECT_EQ(1000, St().PVF);
    EXPECT_EQ(7, St().AlmType2);
    EXPECT_EQ(500, St().PHC1);
}

// A list shows the nearest item within its parameter's limits and its items; the record keeps what
// the controller holds, also outside the limits, for the download to report.
TEST_F(FormDisplay, ListsShowTheNearestItemAndTheRecordKeepsTheValue) {
    const CtlRef rev = List(":REV");  // six items
    struct Case {
        std::int32_t value, min, max;
        int shown;
    } cases[] = {{3, 0, 5, 3}, {12, 0, 5, 5}, {15, 0, 20, 5}, {-1, -5, 5, -1}, {-3, 0, 5, 0}, {4, 0, 2, 2}};
    // :REV has six items, 0 .. 5. A value above the items shows the last item even when the limits
    // allow 20, and a value below the minimum shows the minimum. A value of -1 within limits -5 ..
    // 5 shows list index -1.
    for (const Case& c : cases) {
        ParaRec& p = P(":REV");
        p.Value = c.value;
        p.MinValue = c.min;
        p.MaxValue = c.max;
        Form1ParaDisplay(prog, form);
        EXPECT_EQ(c.shown, form.ListIndex(rev.index)) << c.value;
        // Showing never writes back into the record.
        EXPECT_EQ(c.value, p.Value);
    }
}

TEST_F(FormDisplay, TimesPairsAndTexts) {
    const std::pair<std::int32_t, std::pair<std::string, std::string>> times[] = {
        {0, {"0", "0"}}, {125, {"2", "5"}}, {5999, {"99", "59"}}, {-5, {"0", "-5"}}, {-90, {"-1", "-30"}}};
    // The value is in minutes, split into hours and minutes with the sign on both parts when
    // negative. So -90 gives "-1" and "-30", while -5 keeps "0" for the hours.
    for (const auto& [value, texts] : times) EXPECT_EQ(texts, TimeTexts(value)) << value;

    P("TM1R").Value = 125;
    P("STBY").Value = 2;
    P(":PMV").Value = 0;
    P("FNSV").Value = 5000;
    P("SV15").Value = 2500;
    Form1ParaDisplay(prog, form);
    const CtlRef tm1r = form.Find(Ctl::Time_h, "TM1R");
    EXPECT_EQ("2", form.Text(tm1r));
    EXPECT_EQ("5", form.Text({Ctl::Time_m, tm1r.index}));
    // A nonzero value, here 2, sets the On button.
    EXPECT_TRUE(form.Value(form.Find(Ctl::OnButton, "STBY")));
    EXPECT_FALSE(form.Value(form.Find(Ctl::OffButton, "STBY")));
    EXPECT_TRUE(form.Value(form.Find(Ctl::OffButton, ":PMV")));
    EXPECT_EQ("500", Shown("FNSV"));  // half the input range 0 .. 1000
    // Every box of a code is filled, the hidden ones too.
    int sv15 = 0;
    for (int i = 0; i < form.Count(Ctl::Text1); ++i) {
        if (form.Tag({Ctl::Text1, i}) != "SV15") continue;
        ++sv15;
        EXPECT_EQ("250", form.Text({Ctl::Text1, i}));
    }
    // SV15 has three boxes on the form, and all of them are filled.
    EXPECT_EQ(3, sv15);
    EXPECT_EQ(St().PilcText.Str(), form.Text({Ctl::PILC, 0}));
    EXPECT_TRUE(form.Visible({Ctl::PILC, 0}));
}

// Communication controls are disabled when ModbusMode is on, while other editors such as :SVL stay
// enabled.
TEST_F(FormDisplay, CommunicationEditorsReadOnlyWithModbusOnly) {
    const std::vector<CtlRef> com = {Box("STNO"),
                                     List(":COM"),
                                     form.Find(Ctl::OnButton, "PCOL"),
                                     form.Find(Ctl::OffButton, "PCOL"),
                                     form.Find(Ctl::OnButton, ":SCC"),
                                     form.Find(Ctl::OffButton, ":SCC"),
                                     List("COM1")};
    Form1ParaDisplay(prog, form);
    for (const CtlRef& r : com) EXPECT_TRUE(form.Enabled(r)) << form.Tag(r);
    prog.settings.ModbusMode = true;
    Form1ParaDisplay(prog, form);
    for (const CtlRef& r : com) EXPECT_FALSE(form.Enabled(r)) << form.Tag(r);
    EXPECT_TRUE(form.Enabled(Box(":SVL")));
}

// Once PL01 is missing, its code text box is hidden, and giving the code back later does not show
// it again; the second box stays visible.
TEST_F(FormDisplay, CodeTextBoxGoneForGoodWithoutItsParameter) {
    P("PL01").Code.Set("XL01");
    Form1ParaDisplay(prog, form);
    EXPECT_FALSE(form.Visible({Ctl::PILC, 0}));
    EXPECT_TRUE(form.Visible({Ctl::PILC, 1}));
    P("XL01").Code.Set("PL01");
    Form1ParaDisplay(prog, form);
    EXPECT_FALSE(form.Visible({Ctl::PILC, 0}));
}

// Before UpLoaded is set, ChangMarkUpdate leaves the mark alone. After it, the mark shows only
// while Value differs from OrgValue.
TEST_F(FormDisplay, ChangeMarksOnlyAfterAnUpload) {
    const int k = K(":::P");
    const CtlRef mark{Ctl::ChangMark, form.Find(Ctl::block1_para, ":::P").index};
    P(":::P").Value = 55;
    ChangMarkUpdate(prog, form, k);
    EXPECT_FALSE(form.Visible(mark)) << "before the first upload marks stay as they are";
    St().UpLoaded = true;
    ChangMarkUpdate(prog, form, k);
    EXPECT_TRUE(form.Visible(mark));
    P(":::P").Value = P(":::P").OrgValue;
    ChangMarkUpdate(prog, form, k);
    EXPECT_FALSE(form.Visible(mark));
}

}  // namespace
}  // namespace vq
