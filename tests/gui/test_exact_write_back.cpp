#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpontaneKeyEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
#include <map>
#include <set>

#include "GuiTestUtil.h"
#include "ProgramOnSim.h"
#include "ScriptedFileDialogs.h"
#include "app/ui/ConditionsDialog.h"
#include "app/ui/MainWindow.h"
#include "app/ui/StationDialog.h"
#include "comm/DownloadImage.h"
#include "core/Messages.h"
#include "loader/ui/MultiDwnDialog.h"
#include "params/Lookups.h"
#include "params/ValueCoding.h"
#include "params/ui/ParamForm.h"

namespace vq {
namespace {

// A controller holding values between the display's steps, as one that has been run does: the
// program started on it (with `simArgs` besides), its form open.
class OffGridController : protected test::ProgramOnSim {
protected:
    void Start(bool modbus, const QStringList& simArgs = {}) {
        StartProgram(modbus, QStringList{QStringLiteral("--off-grid"), QStringLiteral("7"),
                                         QStringLiteral("--fix-polls"), QStringLiteral("0")} +
                                 simArgs);
        if (::testing::Test::HasFatalFailure()) return;
        OpenForm();
        host->MainForm()->SetFileDialogs(dialogs);
    }

    // A parameter's bytes on the controller (station: its address, 0 the first).
    void Set(const ParaRec& p, int value, int station = 0) {
        const auto u = static_cast<unsigned>(value) & 0xFFFFu;
        const QString hex = TypeWidth(p.Type) == 1 ? QStringLiteral("%1").arg(u & 0xFF, 2, 16, QLatin1Char('0'))
                                                   : QStringLiteral("%1").arg(u, 4, 16, QLatin1Char('0'));
        const QString at = station == 0 ? QString() : QStringLiteral(" station %1").arg(station);
        ASSERT_EQ("ok", sim.Command(QStringLiteral("set %1 %2%3").arg(p.Adr).arg(hex, at))) << p.Code.Str();
    }
    void Set(const char* name, int value, int station = 0) {
        Set(*ParaByName(prog.Cur(), name), value, station);
    }
    // The input settings under which the controller's values are shown.
    void SetInput(int inputType, int dpPos, int pvb, int pvf, int station = 0) {
        Set("INPUT_TYPE", inputType, station);
        Set("DP_POS", dpPos, station);
        Set("SV_LIM_L", pvb, station);
        Set("SV_LIM_H", pvf, station);
    }
    std::vector<std::uint8_t> Memory(int station = 0) {
        const StationRec& st = prog.Cur();
        return sim.Dump(st.StartAdr, st.EndAdr, false, station);
    }
    // The codes of the parameters whose bytes differ between two dumps of the region.
    std::set<std::string> Changed(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        const StationRec& st = prog.Cur();
        std::set<std::string> codes;
        for (int k = 0; k <= st.ParaMax; ++k) {
            const ParaRec& p = st.Para[k];
            const int at = ImageOffset(st, p);
            if (at < 0) continue;
            for (int i = 0; i < TypeWidth(p.Type) && at + i < static_cast<int>(a.size()); ++i) {
                if (a[at + i] != b[at + i]) {
                    codes.insert(p.Code.Str());
                    break;
                }
            }
        }
        return codes;
    }

    void Upload(bool modbus = true) {
        prompts.Expect(prog.Msg(modbus ? msg::kUploadModbus : msg::kUploadOwn), Answer::Ok);
        main->Button(QStringLiteral("btnUpL"))->click();
        ASSERT_TRUE(prog.Cur().UpLoaded);
        Activate();
    }
    // Window > Multi writes the current station; `report` answers its range report, when one comes.
    void RunMulti(std::optional<Answer> report = std::nullopt) {
        prompts.Expect(prog.Msg(msg::kMultiConfirm), Answer::Yes);
        if (report) prompts.Expect(std::nullopt, *report);
        prompts.Expect(prog.Msg(msg::kMultiEnded) + "\r\nStation 1 was written.", Answer::Ok);
        test::WhenModal([](QWidget* w) {
            auto* multi = dynamic_cast<MultiDwnDialog*>(w);
            ASSERT_NE(nullptr, multi);
            multi->Check1(0)->click();
            multi->Command1()->click();  // runs to its end inside this click
            multi->Command3()->click();
        });
        main->MenuItem("winMulti")->trigger();
        Activate();
    }
    // DownLoad, answered with OK only: a range report would be a box more.
    void Download() {
        prompts.Expect(prog.Msg(msg::kDownloadConfirm), Answer::Ok);
        main->Button(QStringLiteral("btnDwnL"))->click();
        EXPECT_TRUE(prog.xfer.XferOK);
        EXPECT_TRUE(prompts.AllConsumed()) << prompts.shown.back().text;
        Activate();
    }

    ParaRec& P(const char* code) { return *ParaByCode(prog.Cur(), code); }
    QWidget* Editor(Ctl array, const char* code) {
        return form->Widget({array, *form->FirstTagged(array, code)});
    }
    // Onto the entry's tab, the focus given by a click.
    void Reach(QWidget* w) {
        form->SSTab1()->setCurrentIndex(form->Layout().TabOf(*form->RefOf(w)));
        w->setFocus(Qt::MouseFocusReason);
    }
    // The focus goes elsewhere, which commits the entry left.
    void Leave() { Editor(Ctl::Text1, "PASS")->setFocus(Qt::MouseFocusReason); }
    // Types into a box and leaves it, as the user does.
    void Type(const char* code, const QString& text) {
        auto* box = qobject_cast<QLineEdit*>(Editor(Ctl::Text1, code));
        Reach(box);
        box->selectAll();
        QTest::keyClicks(box, text);
        Leave();
    }
    QString Shown(const char* code) { return qobject_cast<QLineEdit*>(Editor(Ctl::Text1, code))->text(); }
    // Chooses a list's item with the arrow keys and leaves it.
    void Choose(const char* code, int item) {
        auto* list = qobject_cast<QComboBox*>(Editor(Ctl::Combo1, code));
        Reach(list);
        while (list->currentIndex() != item) {
            const int was = list->currentIndex();
            QTest::keyClick(list, was < item ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_NE(was, list->currentIndex()) << code;
        }
        Leave();
    }
    // Whether some visible box of the form names the parameter.
    bool OnForm(const ParaRec& p) {
        for (int i = 0; i < form->Count(Ctl::Text1); ++i) {
            if (form->Visible({Ctl::Text1, i}) && form->Tag({Ctl::Text1, i}) == p.Code.Str()) return true;
        }
        return false;
    }

    test::ScriptedFileDialogs dialogs;
};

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
class ExactWriteBack : public ::testing::TestWithParam<WriteBackCase>, protected OffGridController {
protected:
    void SetUp() override { Start(GetParam().modbus); }
    void TearDown() override { StopProgram(); }
};

TEST_P(ExactWriteBack, OnlyWhatWasTypedChangesOnTheController) {
    const WriteBackCase& c = GetParam();
    SetInput(c.inputType, c.dpPos, c.pvb, c.pvf);
    Upload(c.modbus);
    const std::vector<std::uint8_t> before = Memory();
    ASSERT_FALSE(before.empty());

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
        RunMulti();
    } else {
        Download();
    }
    ASSERT_TRUE(prompts.AllConsumed()) << prompts.shown.back().text;
    const std::set<std::string> onlyTyped{":::P"};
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

class EditThenDownload;

// One thing the user does on the form of a controller holding values between the display's steps,
// then DownLoad: the controller's bytes change where the user's act reaches, nowhere else.
struct EditRow {
    const char* name;
    int pvb;  // the input range of a sensor input with one decimal
    int pvf;
    void (*prepare)(EditThenDownload&);  // on the controller before the upload, or null
    // Acts on the form; returns the codes whose bytes are to change and fills `held` with what some
    // of them are to hold.
    std::set<std::string> (*act)(EditThenDownload&);
    // The answer to the range report of the DownLoad after the act; none: no report comes.
    std::optional<Answer> report = std::nullopt;
};

void PrintTo(const EditRow& r, std::ostream* os) { *os << r.name; }

class EditThenDownload : public ::testing::TestWithParam<EditRow>, public OffGridController {
public:
    void SetUp() override { Start(true); }
    void TearDown() override { StopProgram(); }

    using OffGridController::Choose;
    using OffGridController::Editor;
    using OffGridController::Leave;
    using OffGridController::OnForm;
    using OffGridController::P;
    using OffGridController::Reach;
    using OffGridController::RunMulti;
    using OffGridController::Set;
    using OffGridController::Shown;
    using OffGridController::Type;
    using OffGridController::Upload;
    using OffGridController::form;
    using OffGridController::prog;
    using OffGridController::prompts;

    QWidget* Focused() const { return QApplication::focusWidget(); }
    // A click on a page's caption, where a real one arrives.
    void ClickCaption(int tab) {
        QTabBar* bar = form->SSTab1()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        ASSERT_EQ(bar, Focused());
    }
    // Tab (or Shift+Tab) from the caption of the tab until the focus is back on the captions;
    // stops early on `until`.
    void TabThrough(int tab, Qt::Key key, const QWidget* until = nullptr) {
        ClickCaption(tab);
        for (int n = 0; n < 400; ++n) {
            QTest::keyClick(Focused(), key);
            if (Focused() == until || Focused() == form->SSTab1()->tabBar()) return;
        }
        ADD_FAILURE() << "the focus never came back to the captions of tab " << tab;
    }
    // Tab and Shift+Tab through every page from its caption, then Enter through every entry of the
    // form, touching nothing.
    void WalkByKeys() {
        for (int tab = 0; tab < kFormTabs; ++tab) {
            if (!form->SSTab1()->isTabVisible(tab)) continue;
            TabThrough(tab, Qt::Key_Tab);
            TabThrough(tab, Qt::Key_Backtab);
        }
        form->SetFocus({Ctl::Text1, *form->FirstTagged(Ctl::Text1, "PASS")});
        for (int n = 0; n < 400; ++n) QTest::keyClick(Focused(), Qt::Key_Return);
        EXPECT_TRUE(prompts.AllConsumed()) << prompts.shown.back().text;
    }

    // DownLoad, whose range report is answered `answer` (No stops it there); returns the report.
    std::string DownloadWithReport(Answer answer) {
        prompts.Expect(prog.Msg(msg::kDownloadConfirm), Answer::Ok);
        prompts.Expect(std::nullopt, answer);
        if (answer == Answer::No) prompts.Expect(prog.Msg(msg::kStopped), Answer::Ok);
        main->Button(QStringLiteral("btnDwnL"))->click();
        EXPECT_TRUE(prompts.AllConsumed()) << prompts.shown.back().text;
        Activate();
        const std::size_t back = answer == Answer::No ? 2 : 1;
        return prompts.shown.size() < back ? std::string() : prompts.shown[prompts.shown.size() - back].text;
    }
    // The set values on the form that the controller holds above `limit`.
    std::set<std::string> SetValuesAbove(std::int32_t limit) {
        std::set<std::string> codes;
        const StationRec& st = prog.Cur();
        for (int k = 0; k <= st.ParaMax; ++k) {
            const ParaRec& p = st.Para[k];
            if (p.Type == 0 && p.LimMark == '?' && p.OrgValue > limit && OnForm(p)) codes.insert(p.Code.Str());
        }
        return codes;
    }
    // One notch of the wheel where a real one arrives: at the widget's place in its native window,
    // from the window system (down: towards the next item).
    void Wheel(QWidget* w, bool down) {
        QWidget* top = w->window();
        const QPoint at = w->mapTo(top, w->rect().center());
        QWheelEvent notch(at, top->mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&notch);
        QApplication::sendEvent(top->windowHandle(), &notch);
    }
    QComboBox* List(const char* code) { return qobject_cast<QComboBox*>(Editor(Ctl::Combo1, code)); }
    bool Marked(const char* code) {
        return form->Visible({Ctl::ChangMark, *form->FirstTagged(Ctl::block1_para, code)});
    }
    // The form shown again: another window of the main window's, then the form.
    void Reactivate() {
        main->Button(QStringLiteral("btnReport"))->click();
        ASSERT_EQ(ChildKind::Report, main->ActiveChildKind());
        main->Button(QStringLiteral("btnAllpara"))->click();
        ASSERT_EQ(ChildKind::ParameterForm, main->ActiveChildKind());
    }
    // Passes through both boxes of a time pair.
    void PassThroughTime(const char* code) {
        for (Ctl box : {Ctl::Time_h, Ctl::Time_m}) {
            Reach(form->Widget({box, *form->FirstTagged(Ctl::Time_h, code)}));
            Leave();
        }
    }

    std::map<std::string, std::int32_t> held;
    std::string firstReport;  // the report the final DownLoad must show again, when set
    std::vector<std::string> reported;  // captions of the entries its report must list
};

// Whether a range report lists the entry whose block has this caption.
bool Lists(const std::string& report, const std::string& caption, const Program& prog) {
    return report.find(" *\"" + caption + prog.Msg(msg::kRangeReportLineEnd)) != std::string::npos;
}

// A list, a pair and a decimal point the controller holds outside their limits (0..5, 0..1, 0..2),
// with a sensor input of -50.3 .. 120.1.
void HoldOutsideLimits(EditThenDownload& t) {
    t.Set("REV", 7);
    t.Set("STBY", 2);
    t.Set("RMP", 2);
    t.Set("DP_POS", 3);
}

// Untouched, they show the nearest item (the decimal point's 2 counting as 1 for the sensor), carry
// no change mark, and stay as held; the report lists them.
std::set<std::string> UntouchedOutsideLimits(EditThenDownload& t) {
    EXPECT_EQ(5, t.List(":REV")->currentIndex());
    EXPECT_EQ(2, t.List(":PVD")->currentIndex());
    EXPECT_TRUE(t.form->Value({Ctl::OnButton, *t.form->FirstTagged(Ctl::OnButton, "STBY")}));
    EXPECT_EQ(QStringLiteral("-50.3"), t.Shown(":PVB"));
    for (const char* code : {":REV", "STBY", ":RMP", ":PVD"}) EXPECT_FALSE(t.Marked(code)) << code;
    t.held = {{":REV", 7}, {"STBY", 2}, {":RMP", 2}, {":PVD", 3}};
    t.reported = {"rEv", "STby", "rMP", "Pvd"};
    return {};
}

// 60.0 of the span -50.3 .. 120.1: the set-value high limit a controller holds below some of its set
// values, which every DownLoad then reports.
constexpr std::int32_t kLowSetValueLimit = 6473;

TEST_P(EditThenDownload, OnlyWhatTheUserReachedChanges) {
    const EditRow& row = GetParam();
    SetInput(3, 1, row.pvb, row.pvf);
    if (row.prepare) row.prepare(*this);
    Upload();
    const std::vector<std::uint8_t> before = Memory();
    ASSERT_FALSE(before.empty());
    const std::set<std::string> expected = row.act(*this);
    if (HasFatalFailure()) return;
    if (row.report) {
        const std::string report = DownloadWithReport(*row.report);
        if (!firstReport.empty()) {
            EXPECT_EQ(firstReport, report) << "the same entries reported again";
        }
        for (const std::string& caption : reported) EXPECT_TRUE(Lists(report, caption, prog)) << caption;
    } else {
        Download();
    }
    EXPECT_EQ(expected, Changed(before, Memory()));
    for (const auto& [code, value] : held) EXPECT_EQ(value, Held(P(code.c_str()))) << code;
}

INSTANTIATE_TEST_SUITE_P(
    Acts, EditThenDownload,
    ::testing::Values(
        // Only the set values beyond the new limit move, to it.
        EditRow{"SetValueLimitLowered", -503, 1201, nullptr,
                [](EditThenDownload& t) {
                    t.Type(":SVH", QStringLiteral("60.0"));
                    const std::int32_t limit = t.P(":SVH").Value;
                    std::set<std::string> moved{":SVH"};
                    const StationRec& st = t.prog.Cur();
                    for (int k = 0; k <= st.ParaMax; ++k) {
                        const ParaRec& p = st.Para[k];
                        if (p.Type == 0 && p.LimMark == '?' && p.OrgValue > limit && t.OnForm(p)) {
                            moved.insert(p.Code.Str());
                            t.held[p.Code.Str()] = limit;
                        }
                    }
                    EXPECT_GT(moved.size(), 2u) << "some set values lie above the new limit";
                    EXPECT_LT(moved.size(), 20u) << "and some below it";
                    return moved;
                }},
        // Type 5 makes alarm 2's low set point a deviation (":AL2" and "AL2L" share its bytes);
        // its high one stays absolute, and the other alarms keep their kinds.
        EditRow{"AlarmTwoKindChanged", -503, 1201, nullptr,
                [](EditThenDownload& t) {
                    EXPECT_EQ(0, t.P("DO2T").OrgValue);
                    const QString text = t.Shown(":AL2");
                    t.Type("DO2T", QStringLiteral("5"));
                    EXPECT_EQ(text, t.Shown(":AL2")) << "the set point keeps its text";
                    return std::set<std::string>{"DO2T", ":AL2", "AL2L"};
                }},
        // The sensor's range is rescaled by a decimal and back: -50.3 .. 120.1 to -50 .. 120, then
        // -50.0 .. 120.0; the values that depend on it keep what they hold.
        EditRow{"DecimalPointChangedAndBack", -503, 1201, nullptr,
                [](EditThenDownload& t) {
                    t.Choose(":PVD", 0);
                    t.Choose(":PVD", 1);
                    t.held = {{":PVB", -500}, {":PVF", 1200}};
                    return std::set<std::string>{":PVB", ":PVF"};
                }},
        // Typing the very text a box shows puts the value on the display's step.
        EditRow{"ShownTextRetyped", -503, 1201, nullptr,
                [](EditThenDownload& t) {
                    const QString text = t.Shown("SV=1");
                    StationRec copy = t.prog.Cur();
                    const int k = ParaIndexByCode(copy, "SV=1");
                    const auto typed = TextToValue(copy, text.toStdString(), k, true);
                    EXPECT_TRUE(typed && typed->ClampVal != t.P("SV=1").OrgValue) << "a value off the step";
                    t.Type("SV=1", text);
                    if (typed) t.held["SV=1"] = typed->ClampVal;
                    return std::set<std::string>{"SV=1"};
                }},
        // A deviation of 9000 shows 1079.8 over a span of 1199.8: beyond the display's 999.9, which
        // a typed text would be cut to and reported at. Nobody touched it: written as held.
        EditRow{"BeyondTheDisplayUntouched", -1999, 9999,
                [](EditThenDownload& t) { t.Set("AR1", 9000); },
                [](EditThenDownload& t) {
                    EXPECT_EQ(QStringLiteral("1079.8"), t.Shown(":AR1"));
                    return std::set<std::string>{};
                }},
        // Reaching an entry chooses nothing: the whole form walked by the keys writes nothing.
        EditRow{"TabShiftTabAndEnterThroughTheForm", -503, 1201, nullptr,
                [](EditThenDownload& t) {
                    t.WalkByKeys();
                    return std::set<std::string>{};
                }},
        // The OFF button of "STBY" had the focus (clicked: the value it held); then an upload
        // brought ON. The walk reaches ON only, and what the controller holds is written back.
        EditRow{"PairMovedByAnUploadAfterItHadTheFocus", -503, 1201, nullptr,
                [](EditThenDownload& t) {
                    t.Reach(t.Editor(Ctl::OffButton, "STBY"));
                    QTest::mouseClick(t.Focused(), Qt::LeftButton);
                    t.Set("STBY", 1);
                    t.Upload();
                    QWidget* on = t.Editor(Ctl::OnButton, "STBY");
                    EXPECT_TRUE(t.form->Value(*t.form->RefOf(on)));
                    t.TabThrough(kOperationTab, Qt::Key_Tab, on);
                    EXPECT_EQ(on, t.Focused()) << "Tab stops on the selected button";
                    t.WalkByKeys();
                    t.held["STBY"] = 1;
                    return std::set<std::string>{"STBY"};
                }},
        // A click, Space and an arrow key choose: the pair takes the value of the button.
        EditRow{"PairClicked", -503, 1201, nullptr,
                [](EditThenDownload& t) {
                    t.Reach(t.Editor(Ctl::OnButton, "STBY"));
                    QTest::mouseClick(t.Focused(), Qt::LeftButton);
                    t.held["STBY"] = 1;
                    return std::set<std::string>{"STBY"};
                }},
        // A pair holding 2 shows ON; Space on ON, reached by Tab, makes it 1.
        EditRow{"PairSpacePressed", -503, 1201, [](EditThenDownload& t) { t.Set("STBY", 2); },
                [](EditThenDownload& t) {
                    QWidget* on = t.Editor(Ctl::OnButton, "STBY");
                    t.TabThrough(kOperationTab, Qt::Key_Tab, on);
                    EXPECT_EQ(on, t.Focused());
                    QTest::keyClick(on, Qt::Key_Space);
                    t.held["STBY"] = 1;
                    return std::set<std::string>{"STBY"};
                }},
        // A No to the range report keeps the record as the controller holds it: an unrelated
        // edit redraws the form, and the next DownLoad reports the same entries again.
        EditRow{"ReportAnsweredNoThenAnotherEdit", -503, 1201,
                [](EditThenDownload& t) { t.Set("SV_LIMIT_H", kLowSetValueLimit); },
                [](EditThenDownload& t) {
                    EXPECT_FALSE(t.SetValuesAbove(kLowSetValueLimit).empty());
                    t.firstReport = t.DownloadWithReport(Answer::No);
                    t.Type(":HYS", QStringLiteral("2.0"));
                    return std::set<std::string>{};
                },
                Answer::No},
        // After a No, a raised limit reads its set values again: they keep what they hold.
        EditRow{"ReportAnsweredNoThenTheLimitRaised", -503, 1201,
                [](EditThenDownload& t) { t.Set("SV_LIMIT_H", kLowSetValueLimit); },
                [](EditThenDownload& t) {
                    t.DownloadWithReport(Answer::No);
                    t.Type(":SVH", QStringLiteral("120.1"));
                    return std::set<std::string>{":SVH"};
                }},
        // Multi leaves the reported set values unwritten and as held: the next DownLoad reports them
        // again, and its Yes writes them at the limit.
        EditRow{"MultiAnsweredYesThenDownLoad", -503, 1201,
                [](EditThenDownload& t) { t.Set("SV_LIMIT_H", kLowSetValueLimit); },
                [](EditThenDownload& t) {
                    t.RunMulti(Answer::Yes);
                    EXPECT_TRUE(t.prompts.AllConsumed());
                    const std::set<std::string> above = t.SetValuesAbove(kLowSetValueLimit);
                    EXPECT_FALSE(above.empty());
                    for (const std::string& code : above) t.held[code] = kLowSetValueLimit;
                    return above;
                },
                Answer::Yes},
        // Held outside their limits and untouched: reported, and neither a Yes nor a No writes them.
        EditRow{"HeldOutsideLimitsAnsweredYes", -503, 1201, HoldOutsideLimits, UntouchedOutsideLimits,
                Answer::Yes},
        EditRow{"HeldOutsideLimitsAnsweredNo", -503, 1201, HoldOutsideLimits, UntouchedOutsideLimits,
                Answer::No},
        // The same after the keys walked the form, the form was shown again and Multi wrote the
        // station (its report listing them too).
        EditRow{"HeldOutsideLimitsWalkedReshownAndMulti", -503, 1201, HoldOutsideLimits,
                [](EditThenDownload& t) {
                    t.WalkByKeys();
                    t.Reactivate();
                    t.RunMulti(Answer::Yes);
                    EXPECT_TRUE(t.prompts.AllConsumed());
                    const std::string multiReport = t.prompts.shown[t.prompts.shown.size() - 2].text;
                    for (const char* caption : {"rEv", "STby", "rMP", "Pvd"}) {
                        EXPECT_TRUE(Lists(multiReport, caption, t.prog)) << caption;
                    }
                    return UntouchedOutsideLimits(t);
                },
                Answer::Yes},
        // A wheel over a list that has not the focus neither focuses nor changes it, also one sent
        // to the list itself.
        EditRow{"WheelOverAnUnfocusedList", -503, 1201, nullptr,
                [](EditThenDownload& t) {
                    QWidget* p = t.Editor(Ctl::Text1, ":::P");
                    t.Reach(p);
                    QComboBox* rev = t.List(":REV");
                    const int item = rev->currentIndex();
                    t.Wheel(rev, item == 0);
                    QWheelEvent direct(QPointF(5, 5), QPointF(5, 5), QPoint(),
                                       QPoint(0, item == 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                                       Qt::NoScrollPhase, false);
                    QApplication::sendEvent(rev, &direct);
                    EXPECT_EQ(item, rev->currentIndex());
                    EXPECT_EQ(p, t.Focused());
                    EXPECT_FALSE(t.form->Given(*t.form->RefOf(rev)));
                    return std::set<std::string>{};
                }},
        // In the list that has the focus the wheel chooses: the choice is committed and marked when
        // the list is left, and written.
        EditRow{"WheelOverTheFocusedList", -503, 1201, nullptr,
                [](EditThenDownload& t) {
                    QComboBox* rev = t.List(":REV");
                    t.Reach(rev);
                    const int item = rev->currentIndex();
                    const int next = item == 0 ? 1 : item - 1;
                    t.Wheel(rev, item == 0);
                    EXPECT_EQ(next, rev->currentIndex());
                    t.Leave();
                    EXPECT_EQ(next, t.P(":REV").Value);
                    EXPECT_TRUE(t.Marked(":REV"));
                    t.held[":REV"] = next;
                    return std::set<std::string>{":REV"};
                }},
        // Times the boxes cannot take (over 99 h 59 m, below 0) are passed through without a
        // question; reported as beyond their limits, they stay unwritten.
        EditRow{"TimesBeyondTheBoxesPassedThrough", -503, 1201,
                [](EditThenDownload& t) {
                    t.Set("TM1R", 6005);
                    t.Set("TM1S", -90);
                },
                [](EditThenDownload& t) {
                    t.PassThroughTime("TM1R");
                    t.PassThroughTime("TM1S");
                    EXPECT_EQ("-1", t.form->Text({Ctl::Time_h, *t.form->FirstTagged(Ctl::Time_h, "TM1S")}));
                    return std::set<std::string>{};
                },
                Answer::Yes},
        EditRow{"PairArrowPressed", -503, 1201, nullptr,
                [](EditThenDownload& t) {
                    QWidget* off = t.Editor(Ctl::OffButton, "STBY");
                    t.TabThrough(kOperationTab, Qt::Key_Tab, off);
                    EXPECT_EQ(off, t.Focused());
                    QTest::keyClick(off, Qt::Key_Left);
                    EXPECT_EQ(t.Editor(Ctl::OnButton, "STBY"), t.Focused());
                    t.held["STBY"] = 1;
                    return std::set<std::string>{"STBY"};
                }}),
    [](const auto& info) { return std::string(info.param.name); });

class TwoControllers : public ::testing::Test, protected OffGridController {
protected:
    void SetUp() override { Start(true, {QStringLiteral("--stations"), QStringLiteral("1,2")}); }
    void TearDown() override { StopProgram(); }

    void Click(const char* key) { main->Button(QString::fromLatin1(key))->click(); }
    void ToStation(int n) {
        Click("btnSTNO");
        ASSERT_EQ(ChildKind::Station, main->ActiveChildKind());
        main->StationDlg()->Combo1()->setEditText(QString::number(n));
        main->StationDlg()->Command1()->click();
        ASSERT_EQ(ChildKind::ParameterForm, main->ActiveChildKind());
    }
    void Load(const std::string& file) {
        dialogs.Expect(test::ScriptedFileDialogs::Kind::Open, file);
        Click("btnLoad");
        ASSERT_TRUE(dialogs.AllConsumed());
        Activate();
    }
};

// Two controllers that show the same values, though they hold them a raw step apart, are made
// alike by loading one parameter file into each and writing it: then they hold the same bytes, but
// for each one's own station number, which MODBUS never writes from the form.
TEST_F(TwoControllers, AFileLoadedIntoEachMakesThemAlike) {
    for (int station : {1, 2}) SetInput(3, 1, -503, 1201, station);
    Upload();
    const StationRec& st = prog.Cur();
    int apart = 0;
    for (int k = 0; k <= st.ParaMax; ++k) {
        const ParaRec& p = st.Para[k];
        if ((p.Type != 0 && p.Type != 1 && p.Type != 7) || !OnForm(p)) continue;
        for (int step : {1, -1}) {
            StationRec copy = st;
            const std::int32_t v = copy.Para[k].Value = p.Value + step;
            if (v < p.MinValue || v > p.MaxValue || ParaValueText(copy, k) != ParaValueText(st, k)) continue;
            Set(p, v, 2);
            ++apart;
            break;
        }
    }
    ASSERT_GT(apart, 40);
    ASSERT_NE(Memory(1), Memory(2));

    const std::string file = dir.filePath(QStringLiteral("plant.vqm")).toStdString();
    dialogs.Expect(test::ScriptedFileDialogs::Kind::Save, file);
    Click("btnSave");
    Load(file);
    Download();
    ToStation(2);
    Upload();
    Load(file);
    Download();
    EXPECT_EQ(std::set<std::string>{"STNO"}, Changed(Memory(1), Memory(2)));
}

// A controller holding values a parameter file cannot keep as they stand: a list, two pairs and a
// decimal point outside their choices, and a deviation beyond the display. Saved and loaded back
// into the same controller, then written: each box says what the file does not keep, the held
// choices stay as the controller holds them, and the deviation is written at the display's limit
// that the form showed.
class HeldValuesInAFile : public TwoControllers {};

TEST_F(HeldValuesInAFile, LoadedBackIntoTheSameControllerTheyStayOrWereNamed) {
    SetInput(3, 1, -1999, 9999);
    Set("REV", 7);
    Set("STBY", 2);
    Set("RMP", 2);
    Set("DP_POS", 3);
    Set("AR1", 9000);
    Upload();
    const std::string file = dir.filePath(QStringLiteral("plant.vqm")).toStdString();
    dialogs.Expect(test::ScriptedFileDialogs::Kind::Save, file);
    prompts.Expect(std::nullopt, Answer::Ok);
    Click("btnSave");
    prompts.Expect(std::nullopt, Answer::Ok);
    Load(file);
    ASSERT_TRUE(prompts.AllConsumed());
    ASSERT_GE(prompts.shown.size(), 2u);
    const std::string saved = prompts.shown[prompts.shown.size() - 2].text;
    const std::string loaded = prompts.shown.back().text;
    for (const char* held : {"\":REV\" holds 7", "\"STBY\" holds 2", "\":RMP\" holds 2", "\":PVD\" holds 3",
                             "\":AR1\" shows 1079.8, a load takes 999.9"}) {
        EXPECT_NE(std::string::npos, saved.find(held)) << saved;
    }
    EXPECT_NE(std::string::npos,
              loaded.find("the others keep their values: \":REV\", \":PVD\", \"STBY\" and \":RMP\"."))
        << loaded;
    EXPECT_NE(std::string::npos, loaded.find("\r\n\":AR1\" \"1079.8\" as 999.9\r\n")) << loaded;
    EXPECT_EQ(QStringLiteral("999.9"), Shown(":AR1"));
    EXPECT_TRUE(form->Visible({Ctl::ChangMark, *form->FirstTagged(Ctl::block1_para, ":AR1")}));

    // The range report lists the held choices; its Yes writes none of them.
    prompts.Expect(prog.Msg(msg::kDownloadConfirm), Answer::Ok);
    prompts.Expect(std::nullopt, Answer::Yes);
    Click("btnDwnL");
    EXPECT_TRUE(prompts.AllConsumed());
    EXPECT_TRUE(prog.xfer.XferOK);
    const std::pair<const char*, std::int32_t> held[] = {{":REV", 7}, {"STBY", 2}, {":RMP", 2}, {":PVD", 3}};
    for (const auto& [code, value] : held) EXPECT_EQ(value, Held(P(code), true)) << code;
    EXPECT_EQ(8334, Held(P(":AR1"), true));
}

}  // namespace
}  // namespace vq
