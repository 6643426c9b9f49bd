/*
 * Runs the program's real windows against the simulated controller, once per protocol; the
 * parameter is true for MODBUS. SetUp starts the program and waits for the main window to be
 * active, and TearDown stops it. The test first accepts the conditions dialog, which opens the
 * parameter form. It then writes values into the simulator and runs an upload that answers one
 * scripted prompt. Last, it checks every kind of form control against the value the station record
 * holds, and checks an edit and a block click.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ProgramOnSim.h"
#include "app/ui/ConditionsDialog.h"
#include "app/ui/MainWindow.h"
#include "app/ui/StartDialog.h"
#include "comm/DownloadImage.h"
#include "loader/Upload.h"
#include "params/FormDisplay.h"
#include "params/Lookups.h"
#include "params/ValueCoding.h"
#include "params/ui/ParamForm.h"

namespace vq {
namespace {

// A technician's first use: the real program's windows against the simulated controller on a pty,
// both protocols. Start, choose the protocol, OK in the conditions dialog, upload, read the form.
class FirstUse : public ::testing::TestWithParam<bool>, protected test::ProgramOnSim {
protected:
    void SetUp() override {
        StartProgram(GetParam());
        // An ASSERT inside StartProgram only leaves that helper, so the fatal failure is checked
        // here before the window is touched.
        if (HasFatalFailure()) return;
        host->MainForm()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host->MainForm()));
    }

    void TearDown() override { StopProgram(); }

    // Values of the controller's own, within each parameter's limits, none the definition's default.
    void SetControllerValues() {
        // Parameters with a negative image offset, of type 15, or with a code starting with DISP_
        // get no value.
        StationRec& st = prog.Cur();
        for (int k = 0; k <= st.ParaMax; ++k) {
            const ParaRec& p = st.Para[k];
            if (ImageOffset(st, p) < 0 || p.Type == 15 || p.Name.Str().starts_with("DISP_")) continue;
            // The span is worked out in 64 bits, so that a range as wide as the 32-bit limits
            // cannot overflow. For example, with MinValue 0, MaxValue 99 and k 2, the span is 100
            // and the value is 0 + 85 % 100 = 85.
            const std::int64_t span = static_cast<std::int64_t>(p.MaxValue) - p.MinValue + 1;
            const std::int64_t v = p.MinValue + (k * 37 + 11) % span;
            // Only the low 16 bits are sent. A one-byte type sends two hex digits of the low byte
            // and any wider type sends four, so 85 goes as "55" or "0055", and -1 goes as "ff" or
            // "ffff".
            const auto u = static_cast<std::uint32_t>(v) & 0xFFFF;
            const QString hex = TypeWidth(p.Type) == 1
                                    ? QStringLiteral("%1").arg(u & 0xFF, 2, 16, QLatin1Char('0'))
                                    : QStringLiteral("%1").arg(u, 4, 16, QLatin1Char('0'));
            // The simulator answers "ok" to a set. The parameter code is streamed so that a
            // failure names the parameter.
            ASSERT_EQ("ok", sim.Command(QStringLiteral("set %1 %2").arg(p.Adr).arg(hex))) << p.Code.Str();
        }
    }
};

TEST_P(FirstUse, IdentifiesUploadsAndShowsWhatTheControllerHolds) {
    const bool modbus = GetParam();
    MainWindow& main = *host->MainForm();
    ASSERT_NE(nullptr, host->Conditions());
    ASSERT_EQ(ChildKind::Conditions, main.ActiveChildKind());
    host->Conditions()->Command1()->click();
    // Command1 is the dialog's OK. Clicking it makes the parameter form the active child and
    // identifies the model as M512.
    ASSERT_EQ(ChildKind::ParameterForm, main.ActiveChildKind());
    EXPECT_EQ("M512", prog.Cur().Model.Str());
    ParamForm& form = *main.ParaForm();

    SetControllerValues();
    // A nullopt text accepts any prompt. The next lines check that it was message 22 under MODBUS
    // or 21 under the own protocol, and that it was the only prompt.
    prompts.Expect(std::nullopt, Answer::Ok);  // the upload question of the protocol in use
    UpLMain(prog, prompts, clock, main, form);
    ASSERT_TRUE(prompts.AllConsumed());
    ASSERT_EQ(prog.Msg(modbus ? 22 : 21), prompts.shown.at(0).text);
    ASSERT_EQ(1u, prompts.shown.size()) << prompts.shown.back().text;
    ASSERT_TRUE(prog.Cur().UpLoaded);
    EXPECT_TRUE(main.isEnabled());

    StationRec& st = prog.Cur();
    int checked = 0;
    // Writes the parameter's index into k so the caller can read st.Para[k]. An absent parameter
    // gives INT32_MIN and is not counted in checked.
    const auto heldAt = [&](const std::string& tag, int& k) {
        k = ParaIndexByCode(st, tag);
        if (IsAbsent(st, k)) return INT32_MIN;
        ++checked;
        return Held(st.Para[k]);
    };
    int k = 0;
    for (int i = 0; i < form.Count(Ctl::Text1); ++i) {
        const std::int32_t held = heldAt(form.Tag({Ctl::Text1, i}), k);
        EXPECT_EQ(held, st.Para[k].Value) << form.Tag({Ctl::Text1, i});
        EXPECT_EQ(ParaValueText(st, k), form.Text({Ctl::Text1, i})) << form.Tag({Ctl::Text1, i});
    }
    // The hour and minute boxes at one index share the tag of the hour box, and TimeTexts splits
    // the held value into both texts.
    for (int i = 0; i < form.Count(Ctl::Time_h); ++i) {
        const auto [h, m] = TimeTexts(heldAt(form.Tag({Ctl::Time_h, i}), k));
        EXPECT_EQ(h, form.Text({Ctl::Time_h, i})) << form.Tag({Ctl::Time_h, i});
        EXPECT_EQ(m, form.Text({Ctl::Time_m, i})) << form.Tag({Ctl::Time_h, i});
    }
    for (int i = 0; i < form.Count(Ctl::Combo1); ++i) {
        const std::int32_t held = heldAt(form.Tag({Ctl::Combo1, i}), k);
        // The expected index is clamped to the last entry, so a held 7 in a five-entry list
        // expects index 4.
        EXPECT_EQ(std::min(held, form.ListCount(i) - 1), form.ListIndex(i)) << form.Tag({Ctl::Combo1, i});
    }
    for (int i = 0; i < form.Count(Ctl::OnButton); ++i) {
        const bool on = heldAt(form.Tag({Ctl::OnButton, i}), k) != 0;
        EXPECT_EQ(on, form.Value({Ctl::OnButton, i})) << form.Tag({Ctl::OnButton, i});
        EXPECT_EQ(!on, form.Value({Ctl::OffButton, i})) << form.Tag({Ctl::OnButton, i});
    }
    // More than 300 checked parameters keeps a form that matched few tags from passing.
    EXPECT_GT(checked, 300);
    for (int i = 0; i < form.Count(Ctl::ChangMark); ++i) ASSERT_FALSE(form.Visible({Ctl::ChangMark, i})) << i;
    // The STNO box is disabled only under MODBUS.
    EXPECT_EQ(modbus, !form.Enabled({Ctl::Text1, *form.FirstTagged(Ctl::Text1, "STNO")}));

    // An edit shows its change mark once the entry is left. (The progress window had the activation.)
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // Switches to the PID tab, where the P entry lies, before the entry gets focus.
    form.SSTab1()->setCurrentIndex(kPidTab);
    auto* p = qobject_cast<QLineEdit*>(form.Widget({Ctl::Text1, *form.FirstTagged(Ctl::Text1, ":::P")}));
    p->setFocus();
    p->setText(QStringLiteral("12.3"));
    form.Widget({Ctl::Text1, *form.FirstTagged(Ctl::Text1, ":::I")})->setFocus();
    EXPECT_EQ(123, ParaByCode(st, ":::P")->Value);
    const int block = *form.FirstTagged(Ctl::block1_para, ":::P");
    EXPECT_TRUE(form.Visible({Ctl::ChangMark, block}));

    // A click on the block masks it: its word's box changes.
    const ParaRec& e = *ParaByCode(st, ":::P");
    // The word's box code is "DP" with the word index padded to two digits, so index 7 gives
    // "DP07" and index 12 gives "DP12".
    const std::string wordCode = "DP" + std::string(e.WordIdx < 10 ? "0" : "") + std::to_string(e.WordIdx);
    const CtlRef wordBox{Ctl::Text1, *form.FirstTagged(Ctl::Text1, wordCode)};
    const std::string before = form.Text(wordBox);
    // The click changes the text of the word's box and turns the block dark cyan.
    QTest::mouseClick(form.Widget({Ctl::block1_para, block}), Qt::LeftButton);
    EXPECT_NE(before, form.Text(wordBox));
    EXPECT_EQ(colour::kDarkCyan, form.BackColor({Ctl::block1_para, block}));
}

// The own protocol reads the region word by word: about 35 s on the real clock.
INSTANTIATE_TEST_SUITE_P(Protocols, FirstUse, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Modbus" : "Own"; });

}  // namespace
}  // namespace vq
