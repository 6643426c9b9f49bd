#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "EngineMessages.h"
#include "FakeClock.h"
#include "FakeOwnController.h"
#include "FakeSerialPort.h"
#include "ScriptedPrompter.h"
#include "comm/AdjEngine.h"
#include "comm/ModbusEngine.h"
#include "comm/ProtocolTick.h"
#include "comm/ui/ProgressDialog.h"

namespace vq {
namespace {

TEST(ProgressDialog, LoadsWithItsTextsAndBreakSetsTheRequest) {
    Program prog;
    ProgressDialog dlg(prog);
    dlg.Load();
    ASSERT_TRUE(dlg.IsLoaded());
    EXPECT_EQ("Communication", dlg.Window()->windowTitle());
    EXPECT_EQ("Wait a minute", dlg.Label()->text());
    EXPECT_EQ("Break", dlg.BreakButton()->text());
    EXPECT_FALSE(dlg.BarTimer()->isActive());
    EXPECT_EQ(0, dlg.Bar()->value());
    EXPECT_EQ(1000, dlg.Bar()->maximum());
    dlg.Show();
    EXPECT_TRUE(dlg.Window()->isVisible());
    EXPECT_FALSE(dlg.Window()->isModal());
    dlg.SetOnTop(true);
    EXPECT_TRUE(dlg.Window()->isVisible());
    EXPECT_TRUE(dlg.Window()->windowFlags() & Qt::WindowStaysOnTopHint);
    dlg.BreakButton()->click();
    EXPECT_TRUE(prog.xfer.BreakReq);
    // Neither the close box nor Esc takes the dialog away: only the transfer ends it.
    EXPECT_FALSE(dlg.Window()->close());
    EXPECT_TRUE(dlg.Window()->isVisible());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg.Window(), &esc);
    EXPECT_TRUE(dlg.Window()->isVisible());
    EXPECT_TRUE(dlg.IsLoaded());
    int unloads = 0;
    dlg.SetOnUnload([&] { ++unloads; });
    dlg.Unload();
    EXPECT_FALSE(dlg.IsLoaded());
    EXPECT_EQ(1, unloads);
}

// The transfer's window shown over a main window.
class TransferWindow : public ::testing::Test {
protected:
    void SetUp() override {
        main.show();
        dlg.Load();
        dlg.Show();
    }
    Program prog;
    QWidget main;
    ProgressDialog dlg{prog, &main};
};

// What the transfer's window asks of the window system: a title bar and no button that could hide
// it, as a dialog of the main window that cannot be resized or maximised. A window manager that
// takes its buttons from the window type (openbox) reads a torn-off toolbar first, which it gives no
// minimise button, also once the window has been put on top (a change of its flags).
TEST_F(TransferWindow, AsksForATitleBarAndNoButtonThatCouldHideIt) {
    QDialog* w = dlg.Window();
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_EQ(Qt::Dialog, flags & Qt::WindowType_Mask);
    EXPECT_TRUE(flags.testFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint));
    for (const Qt::WindowType button : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                        Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint})
        EXPECT_FALSE(flags & button) << button;
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    ASSERT_NE(nullptr, w->windowHandle());
    EXPECT_EQ(main.windowHandle(), w->windowHandle()->transientParent());
    EXPECT_TRUE(w->testAttribute(Qt::WA_X11NetWmWindowTypeToolBar));
    dlg.SetOnTop(true);
    constexpr int kToolbarType = 0x8;  // read by Qt's X11 layer at every change of the flags
    EXPECT_EQ(kToolbarType, w->windowHandle()->property("_q_xcb_wm_window_type").toInt());
}

// Break is at hand from the keyboard: the transfer's window takes the keyboard from the main window
// as it shows, and Space presses Break. Run on an X server of its own without a window manager
// (the test gui_tests_on_x11), where only the program's own request gives a window the keyboard;
// offscreen every window shown takes it, and the test could not fail.
TEST(TransferWindowOnX11, TakesTheKeyboardAsItShows) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X display without a window manager (tests/support/on-own-display)";
    Program prog;
    QWidget main;
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    ProgressDialog dlg(prog, &main);
    dlg.Load();
    dlg.Show();
    // Waited for on the button, not by isActive: a window kept in front of its owner counts as
    // active while its owner is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == dlg.BreakButton(); }));
    QTest::keyClick(dlg.Window()->windowHandle(), Qt::Key_Space);
    EXPECT_TRUE(prog.xfer.BreakReq);
}

// Where a window manager minimises the transfer's window anyway, or the main window and the
// transfer's window with it, both come back at once; once the transfer is over, the main window is
// the user's to minimise.
TEST_F(TransferWindow, AMinimisedTransferComesBackAtOnceWithTheMainWindow) {
    for (QWidget* minimised : {static_cast<QWidget*>(dlg.Window()), &main}) {
        minimised->setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
        EXPECT_FALSE(main.isMinimized()) << (minimised == &main);
        EXPECT_FALSE(dlg.Window()->isMinimized()) << (minimised == &main);
        EXPECT_TRUE(dlg.Window()->isVisible());
    }
    dlg.Unload();
    main.setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_TRUE(main.isMinimized());
}

TEST(ProgressDialog, BarFillsByTheRoundedStepAndStaysFull) {
    struct Case {
        double step;
        int eventsToFull;
    };
    for (const Case c : {Case{1000.0 / 150, 143}, Case{1000.0 / 60, 59}, Case{25, 40}, Case{100, 10}}) {
        Program prog;
        ProgressDialog dlg(prog);
        dlg.Load();
        dlg.SetStep(c.step);
        EXPECT_TRUE(dlg.BarTimer()->isActive());
        EXPECT_EQ(100, dlg.BarTimer()->interval());
        for (int i = 1; i < c.eventsToFull; ++i) dlg.AdvanceBar();
        EXPECT_LT(dlg.Bar()->value(), 1000) << c.step;
        dlg.AdvanceBar();
        EXPECT_EQ(1000, dlg.Bar()->value()) << c.step;
        dlg.AdvanceBar();
        EXPECT_EQ(1000, dlg.Bar()->value());
    }
}

class FixEngine final : public ProtocolEngine {
public:
    explicit FixEngine(std::function<void()> f) : during_(std::move(f)) {}
    std::string ReadModel() override { return {}; }
    bool UpL() override { return during_(), true; }
    int DwnL(bool) override { return during_(), 0; }
    void Fix() override { during_(); }

private:
    std::function<void()> during_;
};

TEST(ProgressDialog, TheTickShowsItAndTakesItAway) {
    Program prog;
    ProgressDialog dlg(prog);
    test::ScriptedPrompter prompts;
    bool checked = false;
    FixEngine engine([&] {
        ASSERT_TRUE(dlg.IsLoaded());
        EXPECT_TRUE(dlg.Window()->isVisible());
        EXPECT_EQ("Now Fixing", dlg.Label()->text());
        EXPECT_FALSE(dlg.BreakButton()->isVisible());
        checked = true;
    });
    prog.xfer.ReqFix = true;
    ModTimerProc(prog, engine, dlg, prompts);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(dlg.IsLoaded());

    // The DownLoad command's label survives the tick's load.
    dlg.Load();
    dlg.SetLabel(kProgressWriting);
    FixEngine download([&] {
        EXPECT_EQ("Wait a minute for writing to RAM.", dlg.Label()->text());
        EXPECT_TRUE(dlg.BreakButton()->isVisible());
    });
    prog.xfer.ReqDwnL = true;
    AdjTimerProc(prog, download, dlg, prompts);
    EXPECT_FALSE(dlg.IsLoaded());
}

// Answers every box with OK and notes, for each, whether the progress dialog was in sight.
class BarWatcher final : public Prompter {
public:
    explicit BarWatcher(const ProgressDialog& dlg) : dlg_(dlg) {}
    Answer Ask(const Prompt& prompt) override {
        boxes.emplace_back(prompt.text, dlg_.IsLoaded() && dlg_.Window()->isVisible());
        return Answer::Ok;
    }
    std::vector<std::pair<std::string, bool>> boxes;

private:
    const ProgressDialog& dlg_;
};

// A box that ends a transfer does not sit over a bar that has stopped; the Break question, after
// which the transfer may go on, does.
TEST(ProgressDialog, IsOutOfSightBeforeTheBoxThatEndsTheTransfer) {
    Program prog;
    test::SetEngineMessages(prog);
    prog.Cur().StartAdr = 100;
    prog.Cur().EndAdr = 120;
    prog.Cur().STNO = 1;
    test::FakeClock clock;
    test::FakeSerialPort port(clock);
    test::FakeOwnController ctrl;
    port.respond = [&](const Bytes& r) { return ctrl.Respond(r); };
    ProgressDialog dlg(prog);
    BarWatcher watcher(dlg);
    AdjEngine own(prog, port, clock, watcher);
    ModbusEngine modbus(prog, port, clock, watcher);

    port.failOpen = true;
    prog.xfer.ReqUpL = true;
    AdjTimerProc(prog, own, dlg, watcher);

    port.failOpen = false;
    clock.onEvents = [&] { prog.xfer.BreakReq = true; };
    prog.xfer.ReqUpL = true;
    AdjTimerProc(prog, own, dlg, watcher);

    clock.onEvents = nullptr;
    port.respond = nullptr;
    prog.xfer.ReqDwnL = true;
    ModTimerProc(prog, modbus, dlg, watcher);

    const std::vector<std::pair<std::string, bool>> expected{
        {"Communication or file error\r\ncannot open", false},
        {"Stop?", true},
        {"Stopped", false},
        {"Communication or file error", false},
    };
    EXPECT_EQ(expected, watcher.boxes);
    EXPECT_FALSE(dlg.IsLoaded());
}

}  // namespace
}  // namespace vq
