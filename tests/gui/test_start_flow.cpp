/*
 * Drives the start sequence end to end through AppHost and Main, checking which outcome each path
 * through the two start dialogs leads to. The parameterized StartFlow table runs on a FakeClock.
 * Each time the clock reports events, pending Qt events are processed and the next scripted click
 * or close is attempted, and a step is removed only once its dialog is visible. One test runs on
 * the real QtClock with a QTimer doing the clicks, and the rest check the dialogs, their close
 * questions and the single-instance lock on their own.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <functional>

#include "FakeClock.h"
#include "FakeSerialPort.h"
#include "GuiTestUtil.h"
#include "ScriptedPrompter.h"
#include "app/StartSequence.h"
#include "app/ui/AppHost.h"
#include "app/ui/MainWindow.h"
#include "app/ui/ProgramIcon.h"
#include "app/ui/StartDialog.h"
#include "comm/Waits.h"
#include "platform/qt/QtClock.h"

namespace vq {
namespace {

using test::FakeClock;
using test::FakeSerialPort;
using test::ScriptedPrompter;

// What the user does at the start dialogs, one step per window event.
enum class Do { TypeVqm, TypeOthers, TypeCloseBox, ProtModbus, ProtOwn, ProtCloseBox };

// One row of the table: the dialog steps, the prompts expected with their answers, and the outcome
// they must produce. Rows that end early rely on the defaults of the trailing fields, as
// TypeCloseYesEnds does with only five values given.
struct FlowCase {
    const char* name;
    std::vector<Do> steps;
    std::vector<ScriptedPrompter::Step> prompts;
    // When false, SetUp writes no script, so choosing Others finds no older program to start.
    bool olderProgramPresent = true;
    // Outcome
    StartOutcome outcome;
    bool olderProgramRan = false;
    bool protocolShown = false;
    bool modbus = false;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const FlowCase& c, std::ostream* os) {
    *os << c.name;
}

class StartFlow : public ::testing::TestWithParam<FlowCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The Old_Loader folder is always made, so only the script's presence differs between
        // rows.
        const QString old = dir.filePath(QStringLiteral("Old_Loader"));
        QDir().mkpath(old);
        // The script writes its working directory, with symlinks resolved by pwd -P, and the path
        // it was started by into ran.txt in that directory.
        if (GetParam().olderProgramPresent) {
            // Records where it ran and by which path it was started.
            ASSERT_TRUE(test::WriteScript(old + QStringLiteral("/Nimbrel.exe"),
                                          "printf '%s\\n%s\\n' \"$(pwd -P)\" \"$0\" > ran.txt\n"));
        }
        // Everything the host writes, the lock included, stays inside the temporary folder.
        options.programFolder = dir.path();
        options.currentFolder = QStringLiteral(VQ_SOURCE_DIR "/data");
        options.lockPath = dir.filePath(QStringLiteral("lock"));
    }

    // Performs the next step once its dialog is on screen.
    bool Perform(AppHost& host, Do step) {
        // Both dialogs are read before the switch so that protocolShown also records a protocol
        // dialog that merely exists, whatever step is pending.
        StartDialog* type = host.TypeDialog();
        StartDialog* prot = host.ProtocolDialog();
        if (prot) protocolShown = true;
        switch (step) {
            case Do::TypeVqm:
                // The comma expression clicks and then yields true. A dialog that is missing or
                // hidden yields false, so the step is kept and retried on the next event.
                return type && type->isVisible() && (type->Command1(0)->click(), true);
            case Do::TypeOthers:
                return type && type->isVisible() && (type->Command1(1)->click(), true);
            case Do::TypeCloseBox:
                return type && type->isVisible() && (type->close(), true);
            case Do::ProtModbus:
                return prot && prot->isVisible() && (prot->Command1(0)->click(), true);
            case Do::ProtOwn:
                return prot && prot->isVisible() && (prot->Command1(1)->click(), true);
            case Do::ProtCloseBox:
                return prot && prot->isVisible() && (prot->close(), true);
        }
        return false;
    }

    QTemporaryDir dir;
    AppHostOptions options;
    bool protocolShown = false;
};

// Main blocks in its waits, so the steps can only be performed from the clock's event callback.
TEST_P(StartFlow, AnswersGiveTheOutcome) {
    const FlowCase& c = GetParam();
    Program prog;
    ScriptedPrompter prompts;
    for (const auto& p : c.prompts) prompts.Expect(p.text, p.answer);
    FakeClock clock;
    FakeSerialPort port(clock);
    AppHost host(prog, prompts, clock, port, options);

    std::deque<Do> steps(c.steps.begin(), c.steps.end());
    clock.onEvents = [&] {
        QCoreApplication::processEvents();
        // At most one step is performed per callback. With the TypeVqm and ProtModbus steps, for
        // example, the click that opens the protocol dialog comes at least one callback before the
        // click on MODBUS.
        if (!steps.empty() && Perform(host, steps.front())) steps.pop_front();
        // 100000 waits is only a ceiling for a sequence that never proceeds.
        if (clock.waits >= 100000) {
            // Ends the waits, else a stuck sequence would hang the test instead of failing it.
            ADD_FAILURE() << "the start sequence never went on";
            // Setting EndFlag and clearing both wait flags lets Main return, so the remaining
            // checks report what went wrong.
            prog.settings.EndFlag = true;
            prog.settings.WaitTypeSel = false;
            prog.settings.WaitProtSel = false;
        }
    };

    EXPECT_EQ(Main(prog, host, prompts, clock), c.outcome);
    // An unused step means a dialog the row expected never appeared.
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(prompts.AllConsumed());
    EXPECT_EQ(protocolShown, c.protocolShown);

    const QString ran = test::ReadFile(dir.filePath(QStringLiteral("Old_Loader/ran.txt")));
    if (c.olderProgramRan) {
        // canonicalPath matches pwd -P even when the temporary folder lies behind a symlink. The
        // second line is the absolute path the script was started by, not a canonical one.
        const QString folder = QDir(dir.path()).canonicalPath() + QStringLiteral("/Old_Loader");
        EXPECT_EQ(ran, folder + "\n" +
                           QDir(dir.path()).absoluteFilePath(QStringLiteral("Old_Loader/Nimbrel.exe")) +
                           "\n");
    } else {
        EXPECT_TRUE(ran.isEmpty());
    }
    // Whatever happens, the program's own current folder is not moved.
    EXPECT_NE(QDir::currentPath(), dir.filePath(QStringLiteral("Old_Loader")));

    // An ended start leaves no main window and no dialogs behind.
    if (c.outcome == StartOutcome::Ended) {
        EXPECT_EQ(host.MainForm(), nullptr);
        EXPECT_EQ(host.TypeDialog(), nullptr);
        EXPECT_EQ(host.ProtocolDialog(), nullptr);
        return;
    }
    MainWindow* main = host.MainForm();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(prog.settings.ModbusMode, c.modbus);
    // Exactly one of the two timers runs, chosen by the protocol.
    EXPECT_EQ(main->MODTimer().isActive(), c.modbus);
    EXPECT_EQ(main->ADJTimer().isActive(), !c.modbus);
    EXPECT_EQ((c.modbus ? main->MODTimer() : main->ADJTimer()).interval(), 100);
    EXPECT_EQ(main->windowTitle().toStdString(), "VQM Nimbrel " + MakeVerStr());
    EXPECT_EQ(port.Settings(), "9600,N,8,1");
    // The port is expected to be set to 9600 baud, no parity, 8 data bits, 1 stop bit, on port 1.
    EXPECT_EQ(port.CommPort(), 1);
    main->Unload();
}

// The close question both start dialogs ask.
const std::string kTerminate = "May we terminate?";

// The last argument names each test after the case's name.
INSTANTIATE_TEST_SUITE_P(
    Table, StartFlow,
    ::testing::Values(
        FlowCase{
            "VqmModbus", {Do::TypeVqm, Do::ProtModbus}, {}, true, StartOutcome::Running, false, true, true},
        FlowCase{"VqmOwn", {Do::TypeVqm, Do::ProtOwn}, {}, true, StartOutcome::Running, false, true, false},
        FlowCase{
            "OthersRunsOlderProgramAndEnds", {Do::TypeOthers}, {}, true, StartOutcome::Ended, true, false},
        FlowCase{"OthersMissingIsReportedAndEnds",
                 {Do::TypeOthers},
                 {{std::nullopt, Answer::Ok}},
                 false,
                 StartOutcome::Ended,
                 false,
                 false},
        FlowCase{"TypeCloseNoStays",
                 {Do::TypeCloseBox, Do::TypeVqm, Do::ProtModbus},
                 {{kTerminate, Answer::No}},
                 true,
                 StartOutcome::Running,
                 false,
                 true,
                 true},
        FlowCase{
            "TypeCloseYesEnds", {Do::TypeCloseBox}, {{kTerminate, Answer::Yes}}, true, StartOutcome::Ended},
        FlowCase{"ProtCloseNoStays",
                 {Do::TypeVqm, Do::ProtCloseBox, Do::ProtOwn},
                 {{kTerminate, Answer::No}},
                 true,
                 StartOutcome::Running,
                 false,
                 true,
                 false},
        FlowCase{"ProtCloseYesEnds",
                 {Do::TypeVqm, Do::ProtCloseBox},
                 {{kTerminate, Answer::Yes}},
                 true,
                 StartOutcome::Ended,
                 false,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// On the real clock: the waits sleep until the user's click, and afterwards only the chosen
// protocol's timer ticks.
TEST(StartFlowRealClock, ClicksEndTheWaitsAndTheChosenTimerTicks) {
    // No older program is written here, so the flow used must not need one.
    QTemporaryDir dir;
    AppHostOptions options;
    options.programFolder = dir.path();
    options.currentFolder = QStringLiteral(VQ_SOURCE_DIR "/data");
    options.lockPath = dir.filePath(QStringLiteral("lock"));
    Program prog;
    ScriptedPrompter prompts;
    QtClock clock;
    // The fake port needs a FakeClock of its own, while Main runs on the real clock.
    FakeClock fakeClock;
    FakeSerialPort port(fakeClock);
    AppHost host(prog, prompts, clock, port, options);

    // Every 20 ms it clicks VQM on the type dialog and then "Ostrel own" (index 1) on the protocol
    // dialog, so the own protocol is chosen and the ADJ timer is expected.
    QTimer clicker;
    clicker.setInterval(20);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (host.TypeDialog() && host.TypeDialog()->isVisible())
            host.TypeDialog()->Command1(0)->click();
        else if (host.ProtocolDialog() && host.ProtocolDialog()->isVisible())
            host.ProtocolDialog()->Command1(1)->click();
    });
    clicker.start();
    ASSERT_EQ(Main(prog, host, prompts, clock), StartOutcome::Running);
    // The clicker is stopped so that it cannot press anything during the later waits.
    clicker.stop();

    // The program's own icon on the main window and its child windows, not the toolkit's logo.
    const auto image = [](const QIcon& icon) { return icon.pixmap(32, 32).toImage(); };
    const QImage own = image(ProgramIcon());
    ASSERT_FALSE(own.isNull()) << "the icon's SVG is drawn (Qt's SVG plugins, libqt6svg6)";
    // Guards against a blank or fallback icon matching by accident, since the own icon must differ
    // from the style's title-bar icon.
    EXPECT_NE(image(QApplication::style()->standardIcon(QStyle::SP_TitleBarMenuButton)), own);
    EXPECT_EQ(own, image(host.MainForm()->windowIcon()));
    ASSERT_FALSE(host.MainForm()->MdiArea()->subWindowList().isEmpty());
    for (const QMdiSubWindow* sub : host.MainForm()->MdiArea()->subWindowList())
        EXPECT_EQ(own, image(sub->windowIcon())) << sub->widget()->objectName().toStdString();

    int mod = 0;
    int adj = 0;
    // Counts ticks from each timer through handlers set after startup.
    host.MainForm()->SetTickHandlers([&] { ++mod; }, [&] { ++adj; });
    // With a 100 ms interval, 0.35 s gives about three ADJ ticks. Only two are required, which
    // leaves room for timer jitter.
    WaitSec(clock, 0.35);
    EXPECT_EQ(mod, 0);
    EXPECT_GE(adj, 2);
    host.MainForm()->Unload();
}

// The close question of the type dialog comes before the title is set; the protocol dialog's has it.
TEST(StartDialogs, CloseQuestionTitles) {
    Program prog;
    // Both closes are answered No, which is why both dialogs stay visible and EndFlag stays false.
    ScriptedPrompter prompts{{"May we terminate?", Answer::No}, {"May we terminate?", Answer::No}};
    StartDialog type(StartDialog::Kind::ControllerType, prog, prompts);
    type.show();
    type.close();
    // MsgTitle is set only between the two dialogs, so the first question has an empty title and
    // the second has the set one.
    prog.settings.MsgTitle = kMsgTitle;
    StartDialog prot(StartDialog::Kind::Protocol, prog, prompts);
    prot.show();
    prot.close();
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[0].title, std::optional<std::string>(""));
    EXPECT_EQ(prompts.shown[0].buttons, Buttons::YesNo);
    EXPECT_EQ(prompts.shown[1].title, std::optional<std::string>("VQ Loader"));
    EXPECT_TRUE(type.isVisible());
    EXPECT_TRUE(prot.isVisible());
    EXPECT_FALSE(prog.settings.EndFlag);
}

// Neither dialog is shown before its texts are read, because construction alone sets them.
TEST(StartDialogs, TextsAndEscape) {
    Program prog;
    ScriptedPrompter prompts;
    StartDialog type(StartDialog::Kind::ControllerType, prog, prompts);
    StartDialog prot(StartDialog::Kind::Protocol, prog, prompts);
    EXPECT_EQ(type.objectName(), "frmSplash0");
    EXPECT_EQ(prot.objectName(), "frmSplash");
    EXPECT_EQ(type.Command1(0)->text(), "VQM");
    EXPECT_EQ(type.Command1(1)->text(), "Others");
    EXPECT_EQ(prot.Command1(0)->text(), "MODBUS");
    EXPECT_EQ(prot.Command1(1)->text(), "Ostrel own");
    QStringList labels;
    bool logo = false;
    for (const auto* l : type.findChildren<QLabel*>()) {
        labels << l->text();
        // The pixmap must also be non-null, so that an empty label and an empty icon image do not
        // count as a match.
        logo |= l->pixmap().toImage() == ProgramIcon().pixmap(96, 96).toImage() && !l->pixmap().isNull();
    }
    EXPECT_TRUE(logo) << "the program's icon as the logo";
    for (const char* t : {"VQM", "Cordmere", "Select type of controller."})
        EXPECT_TRUE(labels.contains(QString::fromLatin1(t))) << t;
    EXPECT_TRUE(labels.contains(QString::fromStdString(MakeVerStr())));
    // Building the type dialog also stores the version text in the settings.
    EXPECT_EQ(prog.settings.VerStr, MakeVerStr());
    bool promptFound = false;
    for (const auto* l : prot.findChildren<QLabel*>())
        promptFound |= l->text() == "Select the communication protocol.";
    EXPECT_TRUE(promptFound);

    prot.show();
    // Escape must neither close the protocol dialog nor raise the close question.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&prot, &esc);
    EXPECT_TRUE(prot.isVisible());
    EXPECT_TRUE(prompts.shown.empty());
}

// Both hosts use the same lock path. The one built first holds the lock, so only the second sees
// another instance.
TEST(StartDialogs, SecondCopyIsRefused) {
    QTemporaryDir dir;
    AppHostOptions options;
    options.lockPath = dir.filePath(QStringLiteral("lock"));
    Program prog;
    ScriptedPrompter prompts;
    FakeClock clock;
    FakeSerialPort port(clock);
    AppHost first(prog, prompts, clock, port, options);
    AppHost second(prog, prompts, clock, port, options);
    EXPECT_FALSE(first.OtherInstanceRunning());
    EXPECT_TRUE(second.OtherInstanceRunning());
}

}  // namespace
}  // namespace vq
