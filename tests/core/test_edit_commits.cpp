#include <gtest/gtest.h>

#include <set>

#include "FormFixture.h"
#include "core/Messages.h"
#include "params/DependParams.h"
#include "params/EditCommits.h"
#include "params/FormDisplay.h"
#include "params/NumericHelpers.h"

namespace vq {
namespace {

class EditCommits : public test::FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        Form1ParaDisplay(prog, form);
    }
    // Types text into the box of code and leaves it.
    void Type(const std::string& code, const std::string& text) {
        form.SetText(Box(code), text);
        form.SetGiven(Box(code));
        Text1Commit(prog, prompts, form, Box(code).index);
    }
    // The codes of the parameters whose values differ from `before`.
    std::set<std::string> ChangedSince(const FormState& before) {
        std::set<std::string> codes;
        const FormState now = Now();
        for (int k = 0; k <= St().ParaMax; ++k) {
            if (now.values[k] != before.values[k]) codes.insert(St().Para[k].Code.Str());
        }
        return codes;
    }
};

TEST_F(EditCommits, TextBoxes) {
    struct Case {
        const char* code;
        const char* typed;
        std::optional<int> message;  // and its answer
        Answer answer;
        bool silent;
        std::int32_t stored;
        const char* shown;
    } cases[] = {
        {":::P", "12.5", {}, Answer::Ok, false, 125, "12.5"},
        // Not a number: redrawn from the record.
        {":::P", "", msg::kNotANumber, Answer::Ok, false, 30, "3.0"},
        {":::P", "1.2.3", msg::kNotANumber, Answer::Ok, false, 30, "3.0"},
        // Above the maximum: Yes takes it, No keeps the value; during a download, no question.
        {":::P", "1000", msg::kOutOfLimits, Answer::Yes, false, 9999, "999.9"},
        {":::P", "1000", msg::kOutOfLimits, Answer::No, false, 30, "3.0"},
        {":::P", "1000", {}, Answer::Ok, true, 9999, "999.9"},
        // Too large a number is limited too.
        {":::P", "9999999", msg::kOutOfLimits, Answer::Yes, false, 9999, "999.9"},
        {":::P", "-9999999999999999999999", msg::kOutOfLimits, Answer::Yes, false, 0, "0.0"},
        {"PASS", "ab", {}, Answer::Ok, false, 0xAB, "00AB"},
        {"PASS", "123456789", msg::kOutOfLimits, Answer::Yes, false, 0xFFFF, "FFFF"},
        {"PASS", "12-", msg::kNotANumber, Answer::Ok, false, 0, "0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " \"" + c.typed + "\"");
        P(":::P").Value = 30;
        P("PASS").Value = 0;
        prog.settings.DwnSilent = c.silent;
        if (c.message) prompts.Expect(Msg(*c.message), c.answer);
        Type(c.code, c.typed);
        EXPECT_TRUE(prompts.AllConsumed());
        EXPECT_EQ(c.stored, P(c.code).Value);
        EXPECT_EQ(c.shown, Shown(c.code));
        EXPECT_FALSE(P(c.code).WrtFlag);
    }
}

// A limit typed across its partner, and a set value typed beyond its limits (with the high limit at
// 400 of 0 .. 1000): Yes takes the limit; No keeps the value it had, though converting it touched Value.
TEST_F(EditCommits, PartnerLimitAndSetValues) {
    struct Case {
        const char* code;
        std::int32_t before;
        const char* typed;
        int message;
        Answer answer;
        std::int32_t stored;
        const char* shown;
    } cases[] = {
        {":SVL", 0, "500", msg::kCrossesPartner, Answer::Yes, 4000, "400"},
        {":SVL", 4000, "450", msg::kCrossesPartner, Answer::No, 4000, "400"},
        {"SV=1", 1000, "900", msg::kOutOfLimits, Answer::No, 1000, "100"},
        {"SV=1", 1000, "900", msg::kOutOfLimits, Answer::Yes, 4000, "400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " \"" + c.typed + "\"");
        P(":SVH").Value = 4000;
        P(":SVL").Value = 0;
        P(c.code).Value = c.before;
        Form1ParaDisplay(prog, form);
        prompts.Expect(Msg(c.message), c.answer);
        Type(c.code, c.typed);
        EXPECT_TRUE(prompts.AllConsumed());
        EXPECT_EQ(c.stored, P(c.code).Value);
        EXPECT_EQ(c.shown, Shown(c.code));
    }
}

TEST_F(EditCommits, TimePairs) {
    const CtlRef hours = form.Find(Ctl::Time_h, "TM1R");
    const CtlRef minutes{Ctl::Time_m, hours.index};
    struct Case {
        CtlRef box;
        const char* typed;
        std::optional<Answer> answer;  // to the out-of-limits question
        const char* shown;
        std::int32_t stored;
    } cases[] = {
        {minutes, "30", {}, "30", 2 * 60 + 30},
        {minutes, "75", Answer::Yes, "59", 2 * 60 + 59},
        {minutes, "75", Answer::No, "5", 125},
        {hours, "99", {}, "99", 99 * 60 + 5},
        {hours, "2.5", {}, "2", 125},  // whole numbers, a half to the even one
        {hours, "x", {}, "2", 125},    // not a number: told, and redrawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        P("TM1R").Value = 125;
        form.SetText(hours, "2");
        form.SetText(minutes, "5");
        if (c.answer) prompts.Expect(Msg(msg::kOutOfLimits), *c.answer);
        if (std::string(c.typed) == "x") prompts.Expect(Msg(msg::kNotANumber), Answer::Ok);
        prog.settings.DwnSilent = true;  // the time question comes all the same
        form.SetText(c.box, c.typed);
        TimeHMCommit(prog, prompts, form, c.box);
        EXPECT_TRUE(prompts.AllConsumed());
        EXPECT_EQ(c.shown, form.Text(c.box));
        EXPECT_EQ(c.stored, P("TM1R").Value);
    }
}

TEST_F(EditCommits, ListsPairsAndTheFocusedEntry) {
    form.SetListIndex(List(":REV").index, 3);
    Combo1Commit(prog, form, List(":REV").index);
    EXPECT_EQ(3, P(":REV").Value) << "the fourth item";
    // The position is stored whatever the limits, and kept; the redisplay that ends the commit
    // shows the nearest item within them.
    P(":REV").MaxValue = 2;
    form.SetListIndex(List(":REV").index, 4);
    form.SetGiven(List(":REV"));
    Combo1Commit(prog, form, List(":REV").index);
    EXPECT_EQ(4, P(":REV").Value);
    EXPECT_EQ(2, form.ListIndex(List(":REV").index));
    Combo1Commit(prog, form, List(":REV").index);
    EXPECT_EQ(4, P(":REV").Value) << "passed through";

    OnOffCommit(prog, form, form.Find(Ctl::OffButton, "STBY"));
    EXPECT_EQ(0, P("STBY").Value);
    OnOffCommit(prog, form, form.Find(Ctl::OnButton, "STBY"));
    EXPECT_EQ(1, P("STBY").Value);

    // Another window active: nothing happens to text boxes, time boxes and lists.
    form.active = false;
    form.SetText(Box(":::P"), "55");
    Text1Commit(prog, prompts, form, Box(":::P").index);
    EXPECT_EQ(30, P(":::P").Value);
    form.active = true;

    // The command's commit takes the focused entry, a minutes box as well as an hours box.
    const CtlRef minutes{Ctl::Time_m, form.Find(Ctl::Time_h, "TM2S").index};
    form.SetText(minutes, "7");
    form.focus = minutes;
    ActiveEditCommit(prog, prompts, form);
    EXPECT_EQ(7, P("TM2S").Value);
    form.focus = Box(":::P");
    ActiveEditCommit(prog, prompts, form);
    EXPECT_EQ(550, P(":::P").Value);
}

// Enter through every entry, typing nothing: values between the display's steps (a span of 1003
// without decimals shows raw 47 as "5") stay as the controller holds them, and no change mark
// appears; what is typed is still taken.
TEST_F(EditCommits, PassingThroughEntriesChangesNothing) {
    // "SV=1" at its limit shows "1003", which converts to 10000, beyond it; "SV=2" next to it the
    // same. "PLC1" above its partner "PHC1": a pair the controller holds crossed.
    const std::pair<const char*, std::int32_t> offGrid[] = {
        {"FNSV", 6073}, {":SVH", 9996}, {":PVF", 1003}, {":HYS", 47},  {":AL1", 2345},
        {"PVOF", -13},  {"SV=1", 9996}, {"SV=2", 9995}, {"PLC1", 500}, {"PHC1", 400}};
    for (const auto& [code, v] : offGrid) P(code).Value = v;
    St().UpLoaded = true;
    for (int k = 0; k <= St().ParaMax; ++k) St().Para[k].OrgValue = St().Para[k].Value;
    Form1ParaDisplay(prog, form);
    const FormState before = Now();

    for (Ctl a : {Ctl::Text1, Ctl::Time_h, Ctl::Time_m, Ctl::Combo1}) {
        for (int i = 0; i < form.Count(a); ++i) {
            form.focus = CtlRef{a, i};
            ActiveEditCommit(prog, prompts, form);
        }
    }
    EXPECT_TRUE(prompts.shown.empty()) << prompts.shown.front().text;
    EXPECT_TRUE(before == Now());
    for (int i = 0; i < form.Count(Ctl::ChangMark); ++i)
        EXPECT_FALSE(form.Visible({Ctl::ChangMark, i})) << form.Tag({Ctl::block1_para, i});

    Type("FNSV", Shown("FNSV"));  // retyped to put the value on the display's step
    EXPECT_EQ(6072, P("FNSV").Value);
    EXPECT_EQ("5", Shown(":HYS")) << "4.7 of a span of 1003";
    Type(":HYS", "6");
    EXPECT_EQ(60, P(":HYS").Value);
    EXPECT_TRUE(form.Visible({Ctl::ChangMark, form.Find(Ctl::block1_para, ":HYS").index}));
}

TEST_F(EditCommits, DecimalPointRescalesTheInputRange) {
    P(":PVT").Value = 3;  // a sensor input
    P(":PVB").Value = -50;
    P(":PVF").Value = 1200;
    P("FNSV").Value = 10000;
    Form1ParaDisplay(prog, form);
    EXPECT_EQ("1200", Shown("FNSV"));
    form.SetListIndex(List(":PVD").index, 1);
    Combo1Commit(prog, form, List(":PVD").index);
    EXPECT_EQ(-500, P(":PVB").Value);
    EXPECT_EQ(9999, P(":PVF").Value);
    EXPECT_EQ(1, St().DecPoint);
    EXPECT_EQ("-50.0", Shown(":PVB"));
    EXPECT_EQ("999.9", Shown(":PVF"));
    EXPECT_EQ("-199.9 - 999.9", form.ToolTip(Box(":PVB")));
    // Back to none: the limit of the way there is not undone.
    form.SetListIndex(List(":PVD").index, 0);
    Combo1Commit(prog, form, List(":PVD").index);
    EXPECT_EQ(-50, P(":PVB").Value);
    EXPECT_EQ(1000, P(":PVF").Value);
    EXPECT_EQ("-1999 - 9999", form.ToolTip(Box(":PVF")));
}

// After a parameter file was loaded every box counts as given; a new decimal point redraws the
// values that depend on it, which then stand for what they hold again: raw 6073 of -50.3 .. 120.1
// shows "53" of -50 .. 120, which would read 6059.
TEST_F(EditCommits, DecimalPointChangedAfterALoadKeepsWhatTheValuesHold) {
    const std::pair<const char*, std::int32_t> held[] = {
        {":PVT", 3}, {":PVD", 1}, {":PVB", -503}, {":PVF", 1201}, {"FNSV", 6073}};
    for (const auto& [code, v] : held) P(code).Value = v;
    Form1ParaDisplay(prog, form);
    for (int i = 0; i < form.Count(Ctl::Text1); ++i) form.SetGiven({Ctl::Text1, i});
    form.SetListIndex(List(":PVD").index, 0);
    form.SetGiven(List(":PVD"));
    Combo1Commit(prog, form, List(":PVD").index);
    EXPECT_EQ("53", Shown("FNSV"));
    EXPECT_EQ(6073, P("FNSV").Value);
}

TEST_F(EditCommits, InputTypeCrossingClassesWithTwoDecimals) {
    P(":PVT").Value = 3;
    P(":PVD").Value = 2;
    P(":PVB").Value = 0;
    P(":PVF").Value = 9999;
    Form1ParaDisplay(prog, form);
    EXPECT_EQ(1, St().DecPoint);
    EXPECT_EQ("999.9", Shown(":PVF"));
    form.SetListIndex(List(":PVT").index, 16);
    Combo1Commit(prog, form, List(":PVT").index);
    EXPECT_EQ(2, St().DecPoint);
    EXPECT_EQ("99.99", Shown(":PVF"));
    EXPECT_EQ("-19.99 - 99.99", form.ToolTip(Box(":PVB")));
    EXPECT_EQ(9999, P(":PVF").Value) << "never rescaled";
    form.SetListIndex(List(":PVT").index, 14);
    Combo1Commit(prog, form, List(":PVT").index);
    EXPECT_EQ(1, St().DecPoint);
    EXPECT_EQ("-199.9 - 999.9", form.ToolTip(Box(":PVB")));
}

TEST_F(EditCommits, AlarmTypeChangeKeepsTheTextAndFollowsTheKind) {
    // Two alarm-2 types: one makes its set point absolute, the other a deviation.
    std::optional<int> absolute, deviation;
    for (int t = 0; t < 32 && !(absolute && deviation); ++t) {
        St().AlmType2 = t;
        (AlmSPIsDev(St(), "ALM_L_SP") ? deviation : absolute) = t;
    }
    ASSERT_TRUE(absolute && deviation);
    P(":PVB").Value = 100;
    P(":PVF").Value = 1100;
    P("DO2T").Value = *absolute;
    P(":AL2").Value = 3000;  // 30 % of the span: 400 absolute
    Form1ParaDisplay(prog, form);
    const std::string text = Shown(":AL2");
    EXPECT_EQ("400", text);
    Type("DO2T", std::to_string(*deviation));
    EXPECT_EQ(*deviation, St().AlmType2);
    EXPECT_EQ(text, Shown(":AL2"));
    EXPECT_EQ(4000, P(":AL2").Value) << "400 as a deviation is 40 % of the span";
}

TEST_F(EditCommits, TimeUnitsFollowTheirPairs) {
    OnOffCommit(prog, form, form.Find(Ctl::OnButton, "TIMU"));
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ("m", form.Caption({Ctl::LaRampUnit_H, i}));
        EXPECT_EQ("s", form.Caption({Ctl::LaRampUnit_L, i}));
        EXPECT_EQ("0 - 59 s", form.ToolTip({Ctl::Time_m, i}));
    }
    OnOffCommit(prog, form, form.Find(Ctl::OnButton, "DL3U"));
    EXPECT_EQ("m", form.Caption({Ctl::LaDlyUnit, 2}));
    EXPECT_EQ("0 - 9999m", form.ToolTip(Box("DLY3")));
    OnOffCommit(prog, form, form.Find(Ctl::OffButton, "DL3U"));
    EXPECT_EQ("S", form.Caption({Ctl::LaDlyUnit, 2}));
    EXPECT_EQ("0 - 9999s", form.ToolTip(Box("DLY3")));
    OnOffCommit(prog, form, form.Find(Ctl::OffButton, "TIMU"));
    EXPECT_EQ("h", form.Caption({Ctl::LaRampUnit_H, 0}));
    EXPECT_EQ("0 - 99 h", form.ToolTip({Ctl::Time_h, 31}));
    EXPECT_EQ("", form.ToolTip({Ctl::Time_h, 32})) << "the further time box keeps its own hint";
}

// A change that others depend on reads again only what it reinterprets. Values between the
// display's steps (a sensor input of -50.3 to 120.1) stay where the change leaves their meaning
// alone: a lower set-value limit moves only the set values above it, a new alarm-2 type only the
// set points whose kind it changes.
TEST_F(EditCommits, DependentsMoveOnlyWhereTheChangeReachesThem) {
    const std::pair<const char*, std::int32_t> held[] = {
        {":PVT", 3},     {":PVD", 1},    {":PVB", -503},  {":PVF", 1201}, {":SVL", 0},     {":SVH", 9993},
        {"FNSV", 6073},  {"SV=1", 9501}, {"SV=2", 8003},  {":HYS", 47},   {"PVOF", -13},   {"DO2T", 0},
        {":AL1", 2345},  {":AL2", 3001}, {"AL2L", 3001},  {"AL2H", 4003}, {":AL3", 5557},  {":RSV", 9551}};
    for (const auto& [code, v] : held) P(code).Value = v;
    Form1ParaDisplay(prog, form);

    FormState before = Now();
    Type(":SVH", "100.0");
    ASSERT_EQ(8820, P(":SVH").Value);
    EXPECT_EQ((std::set<std::string>{":SVH", "SV=1"}), ChangedSince(before));
    EXPECT_EQ(8820, P("SV=1").Value) << "a set value beyond the new limit takes it";

    before = Now();
    const std::string text = Shown(":AL2");
    Type("DO2T", "5");  // alarm 2's low set point becomes a deviation, its high one stays absolute
    EXPECT_EQ((std::set<std::string>{"DO2T", ":AL2"}), ChangedSince(before));
    EXPECT_EQ(text, Shown(":AL2")) << "the set point keeps its text";
}

}  // namespace
}  // namespace vq
