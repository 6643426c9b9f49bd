#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "GuiTestUtil.h"
#include "ProgramOnSim.h"
#include "app/ui/ConditionsDialog.h"
#include "app/ui/MainWindow.h"
#include "comm/DownloadImage.h"
#include "core/Messages.h"
#include "loader/ui/MultiDwnDialog.h"
#include "params/Lookups.h"
#include "params/ui/ParamForm.h"

namespace vq {
namespace {

// The input settings under which the controller's values are shown: the decimals, the input type
// (2 decimals count only for a linear input) and the span the display scales into, narrow enough
// that a deviation of half the span stays within the display's -1999 to 9999.
struct WriteBackCase {
    const char* name;
    bool modbus;
    bool multi;  // written by Window > Multi to the current station rather than by DownLoad
    int inputType;
    int dpPos;
    int pvb;
    int pvf;
};

void PrintTo(const WriteBackCase& c, std::ostream* os) { *os << c.name; }

// Upload from a controller holding values between the display's steps, type one value, pass
// through the rest, write back: the controller's memory keeps every other byte.
class ExactWriteBack : public ::testing::TestWithParam<WriteBackCase>, protected test::ProgramOnSim {
protected:
    void SetUp() override {
        StartProgram(GetParam().modbus,
                     {QStringLiteral("--off-grid"), QStringLiteral("7"), QStringLiteral("--fix-polls"),
                      QStringLiteral("0")});
        if (HasFatalFailure()) return;
        OpenForm();
    }
    void TearDown() override { StopProgram(); }

    void Set(const char* name, int value) {
        const ParaRec& p = *ParaByName(prog.Cur(), name);
        const auto u = static_cast<unsigned>(value) & 0xFFFFu;
        const QString hex = TypeWidth(p.Type) == 1 ? QStringLiteral("%1").arg(u & 0xFF, 2, 16, QLatin1Char('0'))
                                                   : QStringLiteral("%1").arg(u, 4, 16, QLatin1Char('0'));
        ASSERT_EQ("ok", sim.Command(QStringLiteral("set %1 %2").arg(p.Adr).arg(hex))) << name;
    }
    std::vector<std::uint8_t> Memory() {
        const StationRec& st = prog.Cur();
        return sim.Dump(st.StartAdr, st.EndAdr);
    }
    // The codes of the parameters whose bytes differ between two dumps of the region.
    std::vector<std::string> Changed(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        const StationRec& st = prog.Cur();
        std::vector<std::string> codes;
        for (int k = 0; k <= st.ParaMax; ++k) {
            const ParaRec& p = st.Para[k];
            const int at = ImageOffset(st, p);
            if (at < 0) continue;
            for (int i = 0; i < TypeWidth(p.Type) && at + i < static_cast<int>(a.size()); ++i) {
                if (a[at + i] != b[at + i]) {
                    codes.push_back(p.Code.Str());
                    break;
                }
            }
        }
        return codes;
    }
};

TEST_P(ExactWriteBack, OnlyWhatWasTypedChangesOnTheController) {
    const WriteBackCase& c = GetParam();
    Set("INPUT_TYPE", c.inputType);
    Set("DP_POS", c.dpPos);
    Set("SV_LIM_L", c.pvb);
    Set("SV_LIM_H", c.pvf);
    prompts.Expect(prog.Msg(c.modbus ? 22 : 21), Answer::Ok);
    main->Button(QStringLiteral("btnUpL"))->click();
    ASSERT_TRUE(prog.Cur().UpLoaded);
    const std::vector<std::uint8_t> before = Memory();
    ASSERT_FALSE(before.empty());
    Activate();

    // One value typed, then Enter through the third tab and on, from its first entry, as a
    // technician reads the form.
    QLineEdit* typed = qobject_cast<QLineEdit*>(form->Widget({Ctl::Text1, *form->FirstTagged(Ctl::Text1, ":::P")}));
    form->SSTab1()->setCurrentIndex(form->Layout().TabOf(*form->RefOf(typed)));
    typed->setFocus(Qt::MouseFocusReason);
    typed->selectAll();
    QTest::keyClicks(typed, QStringLiteral("12.3"));
    QTest::keyClick(typed, Qt::Key_Return);
    form->SSTab1()->setCurrentIndex(kPidTab);
    QWidget* first = nullptr;
    for (int i = 0; i < form->Count(Ctl::Text1) && !first; ++i) {
        const CtlRef ref{Ctl::Text1, i};
        if (form->Layout().TabOf(ref) == kPidTab && form->Visible(ref)) first = form->Widget(ref);
    }
    ASSERT_NE(nullptr, first);
    first->setFocus(Qt::MouseFocusReason);
    for (int n = 0; n < 60; ++n) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(prompts.AllConsumed()) << prompts.shown.back().text;
    for (int i = 0; i < form->Count(Ctl::ChangMark); ++i) {
        EXPECT_EQ(form->Tag({Ctl::block1_para, i}) == ":::P", form->Visible({Ctl::ChangMark, i}))
            << form->Tag({Ctl::block1_para, i});
    }

    if (c.multi) {
        prompts.Expect(prog.Msg(msg::kMultiConfirm), Answer::Yes);
        prompts.Expect(prog.Msg(msg::kMultiEnded), Answer::Ok);
        test::WhenModal([](QWidget* w) {
            auto* multi = dynamic_cast<MultiDwnDialog*>(w);
            ASSERT_NE(nullptr, multi);
            multi->Check1(0)->click();
            multi->Command1()->click();  // runs to its end inside this click
            multi->Command3()->click();
        });
        main->MenuItem("winMulti")->trigger();
    } else {
        prompts.Expect(prog.Msg(msg::kDownloadConfirm), Answer::Ok);
        main->Button(QStringLiteral("btnDwnL"))->click();
        EXPECT_TRUE(prog.xfer.XferOK);
    }
    ASSERT_TRUE(prompts.AllConsumed()) << prompts.shown.back().text;
    const std::vector<std::string> onlyTyped{":::P"};
    EXPECT_EQ(onlyTyped, Changed(before, Memory()));
    EXPECT_EQ(onlyTyped, Changed(before, sim.Dump(prog.Cur().StartAdr, prog.Cur().EndAdr, true)))
        << "the stored copy";
    EXPECT_EQ(123, Held(*ParaByCode(prog.Cur(), ":::P"), true));
}

// The own protocol reads and writes word by word: about 40 s on the real clock.
INSTANTIATE_TEST_SUITE_P(
    Settings, ExactWriteBack,
    ::testing::Values(WriteBackCase{"ModbusNoDecimals", true, false, 3, 0, 0, 1000},
                      WriteBackCase{"ModbusOneDecimalOddSpan", true, false, 3, 1, -503, 1201},
                      WriteBackCase{"MultiTwoDecimalsLinear", true, true, 16, 2, -999, 999},
                      WriteBackCase{"OwnOneDecimal", false, false, 3, 1, -1000, 807}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vq
