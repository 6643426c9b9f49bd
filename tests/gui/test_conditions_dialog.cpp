/*
 * Runs each test under MODBUS and the own protocol, checking the communication conditions dialog
 * shown at start-up. The dialog locks the main window's menus and toolbar until OK reads a model
 * code that is accepted and whose definition file loads; the parameter form then opens. The
 * fixture builds the main window with a fake port, a fake clock and a scripted prompter. A hook
 * creates the dialog as an MDI child. The clock's event handler plays the controller, answering a
 * pending model read with `answer` and `portError`.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include "FakeClock.h"
#include "FakeSerialPort.h"
#include "ScriptedPrompter.h"
#include "app/StartSequence.h"
#include "app/ui/ConditionsDialog.h"
#include "app/ui/MainWindow.h"
#include "app/ui/SerialMenu.h"
#include "core/Messages.h"
#include "params/ui/ParamForm.h"

namespace vq {
namespace {

using test::FakeClock;
using test::FakeSerialPort;
using test::ScriptedPrompter;

// The main window as start-up leaves it, with the conditions dialog; the protocol tick is played by
// the clock: while the model read waits, the controller answers with `answer`.
class ConditionsTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        prog.settings.ModbusMode = GetParam();
        prog.settings.MsgTitle = kMsgTitle;
        prog.settings.StartDir = VQ_SOURCE_DIR "/data";
        for (int i = 0; i < kMsgCount; ++i)
            prog.MsgText[static_cast<std::size_t>(i)] = "message " + std::to_string(i);
        // Runs each time the code under test handles events while it waits. It answers only while
        // ReqModel is set, and clearing the flag ends that wait.
        clock.onEvents = [this] {
            if (!prog.xfer.ReqModel) return;
            prog.Cur().Model.Set(answer);
            prog.xfer.PortError = portError;
            prog.xfer.ReqModel = false;
        };
        main = std::make_unique<MainWindow>(prog, prompts, port);
        // The hook runs during start-up and keeps the dialog it creates in `dialog`, which every
        // test uses right after SetUp.
        main->SetConditionsDialogHook([this](MainWindow& m) {
            dialog = new ConditionsDialog(prog, prompts, clock, port, m);
            m.AddChild(dialog, ChildKind::Conditions, [this] { dialog->Form_Activate(); });
            dialog->Form_Load();
            m.ShowChild(ChildKind::Conditions);
        });
        main->MDIForm_Load();
        main->show();
        main->activateWindow();
        // Waiting until the window is active lets the simulated key presses and focus changes
        // reach the dialog's buttons.
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }

    static std::string Msg(int n) { return "message " + std::to_string(n); }
    // The model not accepted, then the port tried, or why it could not be opened.
    static std::string NotFound(const std::string& where = "COM1") {
        return Msg(msg::kModelNotAccepted) + "\r\n" + where;
    }
    // Locked means the toolbar is hidden and the File, Control and View menus are disabled; the
    // Com menu stays enabled throughout.
    bool Locked() const {
        return !main->ToolBar()->isVisible() && !main->Menu("mnuFile")->isEnabled() &&
               !main->Menu("mnuControl")->isEnabled() && !main->Menu("mnuView")->isEnabled();
    }
    void Ok() { QTest::mouseClick(dialog->Command1(), Qt::LeftButton); }

    Program prog;
    ScriptedPrompter prompts;
    FakeClock clock;
    FakeSerialPort port{clock};
    std::unique_ptr<MainWindow> main;
    ConditionsDialog* dialog = nullptr;
    std::string answer = "M512";
    std::string portError;
};

TEST_P(ConditionsTest, LocksTheMainWindowUntilAModelIsAccepted) {
    const bool modbus = GetParam();
    EXPECT_EQ(QStringLiteral("Nimbrel"), dialog->windowTitle());
    EXPECT_EQ(modbus ? QStringLiteral("Confirm communication conditions")
                     : QString::fromStdString(Msg(msg::kOwnConditions)),
              dialog->Label1()->text());
    EXPECT_EQ(ChildKind::Conditions, main->ActiveChildKind());
    EXPECT_TRUE(Locked());
    EXPECT_TRUE(main->Menu("mnuCom")->isEnabled());
    // The Window menu and the station and Multi entries exist only with MODBUS.
    EXPECT_EQ(modbus, main->Menu("mnuWindow")->isEnabled());
    EXPECT_EQ(modbus, main->ComMenu().mnuComBaud->menuAction()->isVisible());
    EXPECT_EQ(modbus, main->ComMenu().mnuComPari->menuAction()->isVisible());
    EXPECT_EQ(modbus, main->MenuItem("winSTNO")->isVisible());
    EXPECT_EQ(modbus, main->MenuItem("winMulti")->isVisible());
    EXPECT_EQ(modbus, main->ButtonAction(QStringLiteral("btnSTNO"))->isVisible());
    EXPECT_EQ(modbus, main->ButtonAction(QStringLiteral("btnMulti"))->isVisible());
    if (modbus) {
        EXPECT_TRUE(main->MenuItem("winSTNO")->isEnabled());
        // Before a model is accepted, station choice is already enabled, but Multi and Report are
        // not.
        EXPECT_FALSE(main->MenuItem("winMulti")->isEnabled());
        EXPECT_FALSE(main->MenuItem("WinReport")->isEnabled());
    }

    Ok();
    // An answer of "M512" is accepted without any message.
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ("M512", prog.Cur().Model.Str());
    EXPECT_TRUE(prog.settings.DefLoaded);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(ChildKind::ParameterForm, main->ActiveChildKind());
    EXPECT_TRUE(main->ParaForm()->isVisible());
    EXPECT_TRUE(main->ToolBar()->isVisible());
    for (QMenu* m : {main->Menu("mnuFile"), main->Menu("mnuControl"), main->Menu("mnuView"),
                     main->Menu("mnuCom"), main->Menu("mnuWindow")}) {
        EXPECT_TRUE(m->isEnabled()) << m->objectName().toStdString();
    }
    EXPECT_TRUE(main->MenuItem("WinReport")->isEnabled());
    EXPECT_EQ(modbus, main->MenuItem("winMulti")->isEnabled()) << "a hidden item is never enabled";
    // The own protocol's hidden items stay hidden for the run.
    EXPECT_EQ(modbus, main->MenuItem("winSTNO")->isVisible());
    EXPECT_EQ(modbus, main->ButtonAction(QStringLiteral("btnMulti"))->isVisible());
    // What the toolbar shows: the own protocol's hidden buttons leave one separator behind, not three.
    std::string shown;
    // Lists the visible toolbar entries by object name, with "|" for each separator.
    for (QAction* a : main->ToolBar()->actions()) {
        if (!a->isVisible()) continue;
        shown += (a->isSeparator() ? std::string("|")
                                   : main->ToolBar()->widgetForAction(a)->objectName().toStdString()) +
                 " ";
    }
    // With the own protocol the station and Multi buttons are hidden, and only one separator shows
    // between the two groups.
    EXPECT_EQ(modbus ? "btnLoad btnSave btnUpL btnDwnL | | btnSTNO btnMulti | btnAllpara btnReport btnPrint "
                     : "btnLoad btnSave btnUpL btnDwnL | btnAllpara btnReport btnPrint ",
              shown);
    // Every station's PILC text, trimmed, must read "VQM*".
    for (int i = 0; i < kStationCount; ++i) ASSERT_EQ("VQM*", prog.stations[i].PilcText.Trimmed()) << i;
}

// One case: the controller's answer, whether F9 is held on OK, the model kept after OK, whether it
// is accepted, and whether the menus stay locked.
struct CodeCase {
    const char* name;
    const char* answer;
    bool f9;
    const char* model;  // after OK
    bool accepted;
    bool locked;  // the menus after OK
    const char* portError = "";
};

TEST_P(ConditionsTest, TheCodeReadDecides) {
    // "ABCD" is accepted as "::::". A blank answer is refused unless F9 is held on OK, which also
    // gives "::::". Lower case is kept as typed.
    const CodeCase cases[] = {
        {"other code", "ABCD", false, "::::", true, false},
        {"no answer", "    ", false, "    ", false, true},
        {"no port", "    ", false, "    ", false, true, "COM1 (/dev/ttyS0): Permission denied"},
        {"no answer with F9 on OK", "    ", true, "::::", true, false},
        // "M512" in any letter case, as the definition is loaded for it: the form opens.
        {"lower case", "m512", false, "m512", true, false},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a new main window and dialog through SetUp. DefLoaded is reset first,
        // because prog is shared and a previous case may have loaded the definition.
        prog.settings.DefLoaded = false;
        SetUp();
        answer = c.answer;
        portError = c.portError;
        dialog->Command1()->setFocus();
        if (c.f9) QTest::keyPress(dialog->Command1(), Qt::Key_F9);
        // The refusal names the port, or the reason it could not be opened.
        if (!c.accepted) prompts.Expect(NotFound(*c.portError ? c.portError : "COM1"), Answer::Ok);
        Ok();
        EXPECT_EQ(c.model, prog.Cur().Model.Str());
        EXPECT_TRUE(prompts.AllConsumed());
        if (!c.accepted) {
            ASSERT_FALSE(prompts.shown.empty());
            // The refusal prompt carries no title of its own.
            EXPECT_EQ(std::nullopt, prompts.shown.back().title) << "the application's own title";
        }
        EXPECT_EQ(c.accepted, !dialog->isVisible());
        EXPECT_EQ(c.accepted, main->ActiveChildKind() == ChildKind::ParameterForm);
        EXPECT_EQ(c.locked, Locked());
        for (int i = 0; i < kStationCount; ++i) ASSERT_EQ("VQM*", prog.stations[i].PilcText.Trimmed());
        // prompts is shared by every case, so its record is cleared for the next one.
        prompts.shown.clear();
    }
}

TEST_P(ConditionsTest, F9CountsOnlyWhileHeldOnTheOkButton) {
    answer = "    ";
    QPushButton* ok = dialog->Command1();
    ok->setFocus();
    QTest::keyPress(ok, Qt::Key_F9);
    EXPECT_TRUE(prog.settings.HiddenKeyDown);
    QTest::keyRelease(ok, Qt::Key_F9);
    EXPECT_FALSE(prog.settings.HiddenKeyDown);
    QTest::keyPress(ok, Qt::Key_F9);
    // Focus leaving the button clears the flag though F9 is still down, so OK with a blank answer
    // is refused.
    dialog->Command2()->setFocus(Qt::TabFocusReason);  // the user leaves the button, F9 still down
    EXPECT_FALSE(prog.settings.HiddenKeyDown);
    prompts.Expect(NotFound(), Answer::Ok);
    Ok();
    EXPECT_TRUE(dialog->isVisible());
}

// A definition file that cannot be read refuses the model: the form would open empty.
TEST_P(ConditionsTest, AnUnreadableDefinitionRefusesTheModel) {
    QTemporaryDir empty;
    prog.settings.StartDir = empty.path().toStdString();
    // The prompt is the definition file's name followed directly by the text of message 39.
    prompts.Expect("VQMM512.datmessage 39", Answer::Ok);
    Ok();
    EXPECT_TRUE(prompts.AllConsumed());
    EXPECT_FALSE(prog.settings.DefLoaded);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(Locked());
    EXPECT_EQ(ChildKind::Conditions, main->ActiveChildKind());
    EXPECT_EQ("    ", prog.Cur().Model.Str());

    // With the data directory back, a second OK is accepted, so a refusal leaves the dialog
    // usable.
    prog.settings.StartDir = VQ_SOURCE_DIR "/data";
    Ok();
    EXPECT_EQ(ChildKind::ParameterForm, main->ActiveChildKind());
}

TEST_P(ConditionsTest, EndAsksFirst) {
    bool unloaded = false;
    QObject::connect(main.get(), &MainWindow::Unloaded, [&] { unloaded = true; });
    // Answering No keeps the dialog and the program.
    prompts.Expect(Msg(msg::kQuit), Answer::No);
    QTest::mouseClick(dialog->Command2(), Qt::LeftButton);
    EXPECT_FALSE(unloaded);
    EXPECT_TRUE(dialog->isVisible());
    prompts.Expect(Msg(msg::kQuit), Answer::Yes);
    QTest::mouseClick(dialog->Command2(), Qt::LeftButton);
    EXPECT_TRUE(unloaded);
    EXPECT_EQ(kMsgTitle, prompts.shown.back().title);
    // With Yes the program unloads under the program's title, and the main window asks nothing
    // more.
    EXPECT_EQ(2u, prompts.shown.size()) << "no second question from the main window";
}

// The instances are named Modbus and Own after their parameter.
INSTANTIATE_TEST_SUITE_P(Protocols, ConditionsTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Modbus" : "Own"; });

}  // namespace
}  // namespace vq
