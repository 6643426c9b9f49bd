#include <gtest/gtest.h>

#include "FormFixture.h"
#include "core/Messages.h"
#include "loader/Download.h"
#include "params/DependCache.h"
#include "params/FormDisplay.h"
#include "params/FormToRec.h"

namespace vq {
namespace {

class FormToRecTest : public test::FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        Form1ParaDisplay(prog, form);
        prog.rangeErrors.RngErrText = "head\r\n";
    }
    void Collect() {
        for (int k = 0; k <= St().ParaMax; ++k) St().Para[k].WrtFlag = false;
        prog.rangeErrors.RngErrFlag = false;
        prog.rangeErrors.RngErrText = "head\r\n";
        FormToRec(prog, form, false);
    }
    const RngErrRec& Row() {
        return prog.rangeErrors.RngErrList[static_cast<std::size_t>(prog.stations.CurSTNO)];
    }
    std::vector<int> RowBoxes() { return {Row().Idx.begin(), Row().Idx.begin() + Row().Cnt}; }
    std::string Line(const std::string& caption) {
        return " *\"" + caption + Msg(msg::kRangeReportLineEnd) + "\r\n";
    }
};

TEST_F(FormToRecTest, CollectingMarksWhatIsInRangeAndReportsTheRest) {
    form.SetText(Box(":::P"), "2000");  // above 999.9
    form.SetText(Box(":::I"), "100");
    const CtlRef sftm = form.Find(Ctl::Time_h, "SFTM");
    P("SFTM").MaxValue = 100;
    form.SetText(sftm, "2");
    form.SetText({Ctl::Time_m, sftm.index}, "30");
    form.SetListIndex(List(":REV").index, -1);  // nothing selected
    form.SetValue(form.Find(Ctl::OffButton, "STBY"), true);
    const FormState before = Now();
    Collect();

    // What is reported stays out of the record until the report is answered.
    for (const char* code : {":::P", "SFTM", ":REV"}) {
        EXPECT_EQ(before.values[ParaIndexByCode(St(), code)], P(code).Value) << code;
        EXPECT_FALSE(P(code).WrtFlag) << code;
    }
    EXPECT_EQ(100, P(":::I").Value);
    EXPECT_TRUE(P(":::I").WrtFlag);
    EXPECT_EQ(0, P("STBY").Value);
    EXPECT_TRUE(P("STBY").WrtFlag) << "a pair is marked even unchanged";
    EXPECT_EQ(std::vector<int>{Box(":::P").index}, RowBoxes()) << "only text boxes are listed";
    EXPECT_EQ("head\r\n" + Line("P") + Line("SFTM") + Line("rEv"), prog.rangeErrors.RngErrText);
    EXPECT_TRUE(prog.rangeErrors.RngErrFlag);

    // A second pass lists the box once, never an entry of the earlier pass.
    Collect();
    EXPECT_EQ(std::vector<int>{Box(":::P").index}, RowBoxes());
}

// The display rounds: with a span of 1003 and no decimals raw 6073 shows "609" and raw 47 shows "5".
// A box still showing its value's text gives back the value itself, in both modes; a typed text, or
// one shown under a span the form has changed since, is converted.
TEST_F(FormToRecTest, BoxesStillShowingTheirValueGiveItBackExactly) {
    const std::pair<const char*, std::int32_t> offGrid[] = {
        {"FNSV", 6073}, {":SVH", 9996}, {":PVF", 1003}, {":HYS", 47}, {":AL1", 2345}, {"PVOF", -13}};
    for (bool quiet : {true, false}) {
        SCOPED_TRACE(quiet ? "quiet" : "collecting");
        for (const auto& [code, v] : offGrid) P(code).Value = v;
        Form1ParaDisplay(prog, form);
        ASSERT_EQ("609", Shown("FNSV"));
        form.SetText(Box(":HYS"), "6");
        if (quiet) {
            FormToRec(prog, form, true);
        } else {
            Collect();
        }
        for (const auto& [code, v] : offGrid) {
            if (std::string(code) != ":HYS") {
                EXPECT_EQ(v, P(code).Value) << code;
            }
        }
        EXPECT_EQ(60, P(":HYS").Value);
        EXPECT_EQ(!quiet, P("FNSV").WrtFlag);
        EXPECT_EQ(!quiet, P(":HYS").WrtFlag);
    }

    form.SetText(Box(":PVF"), "1000");
    FormToRec(prog, form, true);
    EXPECT_EQ(1000, P(":PVF").Value);
    EXPECT_EQ(6090, P("FNSV").Value) << "\"609\" of the new span";
}

// An untouched box is judged by the value it stands for, not by its rounded text. With a span of
// 1003 and no decimals the set-value high limit 9996 shows "1003", which converts to 10000: a set
// value at that limit stays and is written. A set value of 9981 above a limit of 9980 shows
// "1001", which converts to 9980: it is beyond its limit, so it is reported.
TEST_F(FormToRecTest, UntouchedValuesAtTheirLimitsAreJudgedByWhatTheyHold) {
    P(":PVF").Value = 1003;
    P(":SVH").Value = 9996;
    P("SV=1").Value = 9996;
    P("SV=2").Value = 9995;
    Form1ParaDisplay(prog, form);
    ASSERT_EQ("1003", Shown("SV=1"));
    Collect();
    for (const char* code : {"SV=1", "SV=2", ":SVH"}) {
        EXPECT_EQ(code == std::string("SV=2") ? 9995 : 9996, P(code).Value) << code;
        EXPECT_TRUE(P(code).WrtFlag) << code;
    }
    EXPECT_FALSE(prog.rangeErrors.RngErrFlag) << prog.rangeErrors.RngErrText;

    P(":SVH").Value = 9980;
    P("SV=1").Value = 9981;
    P("SV=2").Value = 5000;
    Form1ParaDisplay(prog, form);
    ASSERT_EQ("1001", Shown("SV=1"));
    Collect();
    EXPECT_EQ(9981, P("SV=1").Value) << "reported, and kept until the report is answered";
    EXPECT_FALSE(P("SV=1").WrtFlag);
    ASSERT_FALSE(RowBoxes().empty());
    for (int box : RowBoxes()) EXPECT_EQ("SV=1", form.Tag({Ctl::Text1, box})) << "only its boxes are listed";
}

// What the user or a parameter file gave since the record was shown is taken as it reads, also
// where it is the very text shown; what nobody gave stands for the value held, in the cache's
// re-read from the form as in the transfer. With a span of 1003 and no decimals "FNSV" 6073 shows
// "609" and ":SVH" 9996 shows "1003", which read 6072 and 10000.
TEST_F(FormToRecTest, WhatWasGivenIsConvertedAndTheRestKept) {
    P(":PVF").Value = 1003;
    P("FNSV").Value = 6073;
    P(":SVH").Value = 9996;
    P("STBY").MaxValue = 3;  // a pair whose parameter may hold more than 1
    P("STBY").Value = 2;
    Form1ParaDisplay(prog, form);
    const CtlRef pair = form.Find(Ctl::OnButton, "STBY");
    ASSERT_TRUE(form.Value(pair));

    DependCacheFromForm(St(), form);
    EXPECT_EQ(9996, St().SVH);
    FormToRec(prog, form, true);
    EXPECT_EQ(6073, P("FNSV").Value);
    EXPECT_EQ(9996, P(":SVH").Value);
    EXPECT_EQ(2, P("STBY").Value);

    for (const CtlRef ref : {Box("FNSV"), Box(":SVH"), pair}) form.SetGiven(ref);
    DependCacheFromForm(St(), form);
    EXPECT_EQ(10000, St().SVH);
    FormToRec(prog, form, true);
    EXPECT_EQ(6072, P("FNSV").Value);
    EXPECT_EQ(10000, P(":SVH").Value);
    EXPECT_EQ(1, P("STBY").Value);

    Form1ParaDisplay(prog, form);
    EXPECT_FALSE(form.Given(Box("FNSV"))) << "the form shows the record again";
}

// The controller may hold a deviation whose text lies beyond the display's 9999: untouched, it is
// written back as held and not reported; typed, it is cut at 9999 and reported.
TEST_F(FormToRecTest, AValueBeyondTheDisplayIsKeptUntilTyped) {
    P(":PVB").Value = -1999;
    P(":PVF").Value = 9999;
    P(":AR1").Value = 9000;  // 10798 of a span of 11998
    Form1ParaDisplay(prog, form);
    ASSERT_EQ("10798", Shown(":AR1"));
    Collect();
    EXPECT_EQ(9000, P(":AR1").Value);
    EXPECT_TRUE(P(":AR1").WrtFlag);
    EXPECT_FALSE(prog.rangeErrors.RngErrFlag) << prog.rangeErrors.RngErrText;

    form.SetGiven(Box(":AR1"));
    Collect();
    EXPECT_EQ(9000, P(":AR1").Value) << "reported, and kept until the report is answered";
    EXPECT_FALSE(P(":AR1").WrtFlag);
    EXPECT_EQ("head\r\n" + Line("Ar1"), prog.rangeErrors.RngErrText);
    FormToRec(prog, form, true);
    EXPECT_EQ(8334, P(":AR1").Value) << "9999 of the span";
}

// A list, an on/off pair and a decimal point held outside their limits show the nearest item (the
// pair the side of its value), stand for what they hold and are reported, also when the form was
// shown again; what the user chooses is taken.
TEST_F(FormToRecTest, ListsAndPairsHeldOutsideTheirLimitsAreReportedUntilChosen) {
    const std::pair<const char*, std::int32_t> held[] = {{":REV", 7}, {"STBY", 2}, {":PVD", 3}, {":RMP", 2}};
    for (const auto& [code, v] : held) P(code).Value = v;
    P(":PVT").Value = 3;  // a sensor input: the decimal point shown as 2 counts as 1
    P(":PVB").Value = -503;
    for (int shown = 0; shown < 2; ++shown) Form1ParaDisplay(prog, form);
    EXPECT_EQ(5, form.ListIndex(List(":REV").index));
    EXPECT_EQ(2, form.ListIndex(List(":PVD").index));
    EXPECT_TRUE(form.Value(form.Find(Ctl::OnButton, "STBY")));
    EXPECT_EQ("-50.3", Shown(":PVB"));

    for (bool quiet : {true, false}) {
        if (quiet) {
            FormToRec(prog, form, true);
        } else {
            Collect();
        }
        for (const auto& [code, v] : held) {
            EXPECT_EQ(v, P(code).Value) << code;
            EXPECT_FALSE(P(code).WrtFlag) << code;
        }
    }
    EXPECT_EQ(-503, P(":PVB").Value);
    EXPECT_TRUE(P(":PVB").WrtFlag);
    for (const char* caption : {"rEv", "STby", "Pvd", "rMP"}) {
        EXPECT_NE(std::string::npos, prog.rangeErrors.RngErrText.find(Line(caption))) << caption;
    }
    EXPECT_TRUE(RowBoxes().empty()) << "only text boxes are listed";

    form.SetGiven(List(":REV"));
    form.SetGiven(form.Find(Ctl::OnButton, "STBY"));
    Collect();
    const std::tuple<const char*, std::int32_t, bool> taken[] = {
        {":REV", 5, true}, {"STBY", 1, true}, {":PVD", 3, false}};
    for (const auto& [code, v, marked] : taken) {
        EXPECT_EQ(v, P(code).Value) << code;
        EXPECT_EQ(marked, P(code).WrtFlag) << code;
    }
}

// A Yes to the report takes every listed box at its limit: the commit of one redraws the form, which
// must not put the others back to what their parameters held.
TEST_F(FormToRecTest, AYesTakesEveryListedBoxAtItsLimit) {
    P(":::P").Value = 30;
    P(":::I").Value = 240;
    Form1ParaDisplay(prog, form);
    for (const auto& [code, typed] : {std::pair{":::P", "2000"}, std::pair{":::I", "99999"}}) {
        form.SetText(Box(code), typed);
        form.SetGiven(Box(code));
    }
    prompts.Expect(std::nullopt, Answer::Yes);
    ASSERT_TRUE(CollectMarks(prog, prompts, form));
    ASSERT_EQ(2u, RowBoxes().size());
    prog.settings.DwnSilent = true;
    TakeListedAtLimits(prog, prompts, form);
    EXPECT_TRUE(prompts.AllConsumed());
    EXPECT_EQ(9999, P(":::P").Value);
    EXPECT_EQ(3200, P(":::I").Value);
    for (const char* code : {":::P", ":::I"}) EXPECT_TRUE(P(code).WrtFlag) << code;
    EXPECT_EQ("999.9", Shown(":::P"));
    EXPECT_EQ("3200", Shown(":::I"));
}

TEST_F(FormToRecTest, QuietModeStoresValuesOnly) {
    form.SetText(Box(":::P"), "2000");
    form.SetText(Box(":::I"), "100");
    prog.rangeErrors.RngErrList[0].Cnt = 1;
    FormToRec(prog, form, true);
    EXPECT_EQ(9999, P(":::P").Value);
    EXPECT_EQ(100, P(":::I").Value);
    for (int k = 0; k <= St().ParaMax; ++k) EXPECT_FALSE(St().Para[k].WrtFlag);
    EXPECT_EQ("head\r\n", prog.rangeErrors.RngErrText);
    EXPECT_FALSE(prog.rangeErrors.RngErrFlag);
    EXPECT_EQ(1, Row().Cnt);
}

TEST_F(FormToRecTest, HiddenControlsAreSkippedAndTheLastVisibleBoxOfACodeWins) {
    P(":SV8").Value = 1234;
    form.SetText(Box(":SV8"), "999");  // group 8 is hidden
    form.SetListIndex(List("CONT").index, 2);
    form.SetValue(form.Find(Ctl::OnButton, "CONT"), true);  // the hidden pair of the CONT list
    Collect();
    EXPECT_EQ(1234, P(":SV8").Value);
    EXPECT_FALSE(P(":SV8").WrtFlag);
    EXPECT_EQ(2, P("CONT").Value) << "taken from its list, not from its hidden pair";

    // Two visible boxes of one code: each converted in turn, each out-of-range one listed.
    std::vector<int> sv15;
    for (int i = 0; i < form.Count(Ctl::Text1); ++i) {
        if (form.Tag({Ctl::Text1, i}) == "SV15") sv15.push_back(i);
    }
    form.SetVisible({Ctl::Text1, sv15[0]}, true);
    form.SetText({Ctl::Text1, sv15[0]}, "5000");
    form.SetText({Ctl::Text1, sv15[2]}, "-5");
    Collect();
    EXPECT_EQ(0, P("SV15").Value) << "the higher index decides";
    EXPECT_EQ((std::vector<int>{sv15[0], sv15[2]}), RowBoxes());
}

TEST_F(FormToRecTest, TextsThatDoNotConvertLeaveTheirParametersAndThePassGoesOn) {
    P(":::P").Value = 30;
    form.SetText(Box(":::P"), "abc");
    form.SetText(Box(":::I"), "100");
    const CtlRef tm = form.Find(Ctl::Time_h, "TM1R");
    P("TM1R").Value = 61;
    form.SetText(tm, "");
    Collect();
    EXPECT_EQ(30, P(":::P").Value);
    EXPECT_FALSE(P(":::P").WrtFlag);
    EXPECT_EQ(61, P("TM1R").Value);
    EXPECT_FALSE(P("TM1R").WrtFlag);
    EXPECT_EQ(100, P(":::I").Value);
    EXPECT_TRUE(P(":::I").WrtFlag);
    EXPECT_EQ("head\r\n" + Line("P") + Line("TM1r"), prog.rangeErrors.RngErrText);
}

TEST_F(FormToRecTest, ModbusNeverWritesTheCommunicationParameters) {
    const char* codes[] = {"STNO", ":COM", "COM1", ":SCC", "PCOL"};
    for (bool modbus : {false, true}) {
        prog.settings.ModbusMode = modbus;
        Collect();
        ExcludeComParas(prog);
        for (const char* code : codes) EXPECT_EQ(!modbus, P(code).WrtFlag) << code << " " << modbus;
    }
    EXPECT_EQ((std::array<std::int16_t, 4>{
                  static_cast<std::int16_t>(K("STNO")), static_cast<std::int16_t>(K(":COM")),
                  static_cast<std::int16_t>(K(":SCC")), static_cast<std::int16_t>(K("COM1"))}),
              prog.settings.MbLockIdx);
}

TEST_F(FormToRecTest, ReportLineWithoutABlockCarriesTheCode) {
    AddRangeErrMsg(prog, form, "TCMD", "\" tail");
    AddRangeErrMsg(prog, form, ":::P", "\" tail");
    EXPECT_EQ("head\r\n *\"TCMD\" tail\r\n *\"P\" tail\r\n", prog.rangeErrors.RngErrText);
}

}  // namespace
}  // namespace vq
