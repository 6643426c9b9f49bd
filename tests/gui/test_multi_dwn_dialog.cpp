#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "FakeClock.h"
#include "FakeParaForm.h"
#include "ScriptedPrompter.h"
#include "ScrollSight.h"
#include "SimProcess.h"
#include "comm/ModbusEngine.h"
#include "comm/ProtocolTick.h"
#include "comm/ui/ProgressDialog.h"
#include "core/Messages.h"
#include "loader/DefLoader.h"
#include "loader/DefinitionFile.h"
#include "loader/ui/MultiDwnDialog.h"
#include "params/FormDisplay.h"
#include "params/Lookups.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtSerialPort.h"
#include "test_modbus_support.h"

namespace vq {
namespace {

using test::ScriptedPrompter;

// The ways a user can try to leave the dialog.
const struct {
    const char* name;
    void (*leave)(MultiDwnDialog&);
} kWaysOut[] = {
    {"Cancel", [](MultiDwnDialog& d) { d.Command3()->click(); }},
    {"close box", [](MultiDwnDialog& d) { d.close(); }},
    {"Escape", [](MultiDwnDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
};

// The dialog over the plain-state form, with the main window it gives back standing in as a widget
// that the Multi command has disabled.
class MultiDwnDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::NumberedMessages(prog);
        mainWindow.setEnabled(false);
    }
    std::unique_ptr<MultiDwnDialog> Open(QWidget* parent = nullptr) {
        return std::make_unique<MultiDwnDialog>(
            prog, prompts, clock, form,
            [this] {
                ++givenBack;
                mainWindow.setEnabled(true);
            },
            parent);
    }
    void Activate(MultiDwnDialog& dlg) {
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    }
    std::string Msg(int n) const { return prog.Msg(n); }

    Program prog;
    test::FakeClock clock;
    test::FakeParaForm form;
    ScriptedPrompter prompts;
    QWidget mainWindow;
    int givenBack = 0;
};

TEST_F(MultiDwnDialogTest, SlotsTabsAndTheirTexts) {
    prog.stations[2].STNO = 2;  // moved in an earlier opening
    auto dlg = Open();
    EXPECT_EQ("Multi Down Load", dlg->windowTitle());
    EXPECT_TRUE(dlg->isModal());
    QTabBar* tabs = dlg->SSTab1();
    ASSERT_EQ(kMultiTabs, tabs->count());
    const char* titles[] = {"1-30",    "31-60",   "61-90",   "91-120", "121-150",
                            "151-180", "181-210", "211-240", "241-255"};
    for (int t = 0; t < kMultiTabs; ++t) EXPECT_EQ(titles[t], tabs->tabText(t).toStdString());
    EXPECT_EQ(0, tabs->currentIndex());

    // Each slot's three controls share a page: 30 a tab, 15 on the last.
    auto* pages = dlg->findChild<QStackedWidget*>();
    ASSERT_NE(nullptr, pages);
    std::vector<int> perPage(kMultiTabs);
    for (int i = 0; i < kMultiSlots; ++i) {
        QWidget* page = dlg->Check1(i)->parentWidget();
        EXPECT_EQ(page, dlg->Text1(i)->parentWidget());
        EXPECT_EQ(page, dlg->Shape1(i)->parentWidget());
        EXPECT_EQ("Check", dlg->Check1(i)->text().toStdString());
        ++perPage[static_cast<std::size_t>(pages->indexOf(page))];
    }
    EXPECT_EQ((std::vector<int>{30, 30, 30, 30, 30, 30, 30, 30, 15}), perPage);

    EXPECT_EQ("1", dlg->Text1(0)->text().toStdString());
    EXPECT_EQ("2", dlg->Text1(2)->text().toStdString()) << "the address the run will write to";
    EXPECT_EQ("255", dlg->Text1(254)->text().toStdString());
    int stationHeads = 0, comHeads = 0;
    for (const QLabel* l : dlg->findChildren<QLabel*>()) {
        stationHeads += l->text() == QLatin1String("Station No.");
        comHeads += l->text() == QLatin1String("Com.");
    }
    EXPECT_EQ(3, stationHeads);
    EXPECT_EQ(3, comHeads);
    EXPECT_EQ("OK", dlg->findChild<QLabel*>(QStringLiteral("Label3_0"))->text().toStdString());
    EXPECT_EQ("NG", dlg->findChild<QLabel*>(QStringLiteral("Label3_1"))->text().toStdString());
    EXPECT_EQ("Selected:", dlg->Label5()->text().toStdString());
    EXPECT_EQ("0", dlg->LabelDL()->text().toStdString());
    EXPECT_EQ(Msg(msg::kMultiIdle), dlg->Label1()->text().toStdString());
    EXPECT_EQ(kMultiBarMax, dlg->ProgressBar1()->maximum());
    EXPECT_EQ(0, dlg->ProgressBar1()->value());
    EXPECT_FALSE(dlg->Timer2()->isActive());
    EXPECT_EQ("Down Load", dlg->Command1()->text().toStdString());
    EXPECT_EQ("Cancel", dlg->Command3()->text().toStdString());
    EXPECT_EQ(lamp::kNone, dlg->Lamp(0));
    EXPECT_FALSE(dlg->DwnFlag());
}

TEST_F(MultiDwnDialogTest, TicksAreCountedUpToThirtyOne) {
    auto dlg = Open();
    for (int i = 0; i < kMultiMaxSelected; ++i) dlg->Check1(i * 2)->click();
    EXPECT_EQ("31", dlg->LabelDL()->text().toStdString());
    EXPECT_TRUE(dlg->TabPictureOn(0) && dlg->TabPictureOn(1) && dlg->TabPictureOn(2));
    EXPECT_FALSE(dlg->TabPictureOn(3));

    prompts.Expect(Msg(msg::kTooManyStations), Answer::Ok);
    dlg->Check1(250)->click();
    EXPECT_TRUE(prompts.AllConsumed());
    EXPECT_EQ(std::nullopt, prompts.shown.back().title);
    EXPECT_FALSE(dlg->Check1(250)->isChecked());
    EXPECT_FALSE(dlg->TabPictureOn(8));
    EXPECT_EQ("31", dlg->LabelDL()->text().toStdString());

    dlg->Check1(0)->click();
    EXPECT_EQ("30", dlg->LabelDL()->text().toStdString());
    EXPECT_EQ(0, givenBack);
}

TEST_F(MultiDwnDialogTest, AddressBoxesTakeDigitsAndGiveTheRecordTheirAddress) {
    auto dlg = Open();
    Activate(*dlg);
    QLineEdit* box = dlg->Text1(2);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "a2-x7");
    EXPECT_EQ("27", box->text().toStdString());
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Return);  // starts no run
    EXPECT_EQ("2", box->text().toStdString());
    EXPECT_EQ(3, prog.stations[2].STNO) << "taken when the box is left";
    dlg->Text1(3)->setFocus();
    EXPECT_EQ(2, prog.stations[2].STNO);

    prompts.Expect(Msg(msg::kNotANumber), Answer::Ok);
    dlg->Text1(3)->clear();
    dlg->Text1(4)->setFocus();
    EXPECT_TRUE(prompts.AllConsumed());
    EXPECT_EQ("1", dlg->Text1(3)->text().toStdString());
    EXPECT_EQ(1, prog.stations[3].STNO);
}

TEST_F(MultiDwnDialogTest, WhileIdleEveryWayOutGivesTheMainWindowBackOnce) {
    for (const auto& way : kWaysOut) {
        SCOPED_TRACE(way.name);
        givenBack = 0;
        mainWindow.setEnabled(false);
        auto dlg = Open();
        QTimer::singleShot(0, dlg.get(), [&] { way.leave(*dlg); });
        dlg->exec();  // as the Multi command shows it
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(1, givenBack);
        EXPECT_TRUE(mainWindow.isEnabled());
        dlg.reset();
        EXPECT_EQ(1, givenBack);
    }

    // A dialog that goes without being closed still gives it back.
    givenBack = 0;
    Open().reset();
    EXPECT_EQ(1, givenBack);
}

// The dialog shows a run's progress over the waiting main window: it asks for no button that could
// minimise it (as the transfer's window does), and where a window manager minimises it or the main
// window all the same, both come back at once.
TEST_F(MultiDwnDialogTest, NoWindowButtonHidesItOrTheMainWindow) {
    mainWindow.show();
    auto dlg = Open(&mainWindow);
    EXPECT_FALSE(dlg->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(dlg->testAttribute(Qt::WA_X11NetWmWindowTypeToolBar));
    Activate(*dlg);
    for (QWidget* w : {&mainWindow, static_cast<QWidget*>(dlg.get())}) {
        w->setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
        EXPECT_FALSE(mainWindow.isMinimized()) << w->objectName().toStdString();
        EXPECT_FALSE(dlg->isMinimized()) << w->objectName().toStdString();
    }
}

// On a screen smaller than the dialog the tab bar and the slots scroll, while the legend, the status,
// the bar and the buttons stay in sight: every tab caption and every slot's box, tick and lamp can
// be brought into sight. Where the screen is large enough the dialog keeps its own size and nothing
// scrolls. The rooms are what 1280 x 1024 at a scale factor of 2 (640 x 512) and 640 x 480 leave
// beside a window's frame.
TEST_F(MultiDwnDialogTest, OnASmallScreenEverySlotAndButtonCanBeReached) {
    auto dlg = Open();
    Activate(*dlg);
    QScrollArea* area = dlg->SlotsArea();
    dlg->FitTo(QSize(4000, 3000));
    QCoreApplication::processEvents();
    const QSize own = dlg->size();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());

    for (const QSize room : {QSize(640 - 8, 512 - 32), QSize(640 - 8, 480 - 32)}) {
        SCOPED_TRACE(room.height());
        dlg->FitTo(room);
        QCoreApplication::processEvents();
        EXPECT_LE(dlg->width(), room.width());
        EXPECT_LE(dlg->height(), room.height());
        EXPECT_LT(dlg->width(), own.width());
        const std::initializer_list<QWidget*> below{dlg->Label1(), dlg->LabelDL(), dlg->ProgressBar1(),
                                                    dlg->Command1(), dlg->Command3()};
        for (QWidget* fixed : below) {
            EXPECT_TRUE(dlg->rect().contains(QRect(fixed->mapTo(dlg.get(), QPoint()), fixed->size())))
                << fixed->objectName().toStdString();
        }
        QTabBar* tabs = dlg->SSTab1();
        for (int t = 0; t < kMultiTabs; ++t) {
            EXPECT_TRUE(test::CanBeScrolledIntoSight(*area, *tabs, tabs->tabRect(t))) << t;
            dlg->ShowTab(t);
            const int first = t * kMultiSlotsPerTab;
            for (const int slot : {first, std::min(first + kMultiSlotsPerTab - 1, kMultiSlots - 1)}) {
                for (QWidget* w :
                     std::initializer_list<QWidget*>{dlg->Text1(slot), dlg->Check1(slot), dlg->Shape1(slot)})
                    EXPECT_TRUE(test::CanBeScrolledIntoSight(*area, *w, w->rect())) << slot;
            }
        }
    }
}

// The whole run against simulated stations 1, 2 and 5 on one line: the MODBUS timer ticks every
// 100 ms with the real engine over the program's serial port; the run's own waits (the wait for its
// request, the final 6 s) go by on a test clock that handles the window events.
class MultiDwnSimTest : public MultiDwnDialogTest {
protected:
    void SetUp() override {
        MultiDwnDialogTest::SetUp();
        // A region of 20 bytes keeps each station to one read, one write and the FIX frame.
        QFile def(dir.filePath(QString::fromLatin1(kDefFileName)));
        ASSERT_TRUE(def.open(QIODevice::WriteOnly));
        def.write(
            "1,\"M512\",98,118,0,0\r\n"
            "\":::P\",\"P\",2,1,0,3,1,0,9999,98,0,30\r\n"
            "\":::I\",\"I\",6,0,0,3,2,0,3200,100,0,240\r\n");
        def.close();
        prog.settings.ModbusMode = true;
        prog.settings.StartDir = dir.path().toStdString();
        prog.settings.DefFileName = kDefFileName;
        ASSERT_TRUE(LoadDefAll(prog, prompts, kDefFileName));

        ASSERT_TRUE(
            sim.Start({QStringLiteral("--stations"), QStringLiteral("1,2,5"), QStringLiteral("--fix-polls"),
                       QStringLiteral("0"), QStringLiteral("--gap-ms"), QStringLiteral("10")}));
        qputenv("VQ_COM1", sim.Device().toLocal8Bit());
        port.SetCommPort(1);
        port.SetSettings("38400,N,8,1");
        tick.setInterval(100);
        QObject::connect(&tick, &QTimer::timeout, [this] {
            if (!prog.xfer.TimerBusy) ModTimerProc(prog, engine, progress, prompts);
        });
        tick.start();
        clock.onEvents = [this] {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (duringRun) duringRun();
        };
    }
    void TearDown() override { qunsetenv("VQ_COM1"); }

    ParaRec& Pb(int slot) { return *ParaByCode(prog.stations[slot], ":::P"); }
    std::vector<std::uint8_t> Stored(int station) { return sim.Dump(98, 100, true, station); }
    std::string Stats(int station) {
        return sim.Command(QStringLiteral("stats station %1").arg(station)).toStdString();
    }
    static std::vector<std::uint8_t> Word(int v) {
        return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v & 0xFF)};
    }
    // Opens the dialog with the form showing the current station, ticks the slots.
    std::unique_ptr<MultiDwnDialog> OpenAndTick(std::initializer_list<int> ticked) {
        Form1ParaDisplay(prog, form);
        auto dlg = Open();
        for (int s : ticked) dlg->Check1(s)->click();
        return dlg;
    }

    QTemporaryDir dir;
    test::SimProcess sim;
    QtClock engineClock;
    QtSerialPort port;
    ProgressDialog progress{prog};
    ModbusEngine engine{prog, port, engineClock, prompts};
    QTimer tick;
    std::function<void()> duringRun;
};

TEST_F(MultiDwnSimTest, EachAddressIsWrittenAndStoredOnceFromItsOwnRecord) {
    for (int s : {0, 1, 2, 4}) Pb(s).Value = 1000 * (s + 1);
    auto dlg = OpenAndTick({0, 1, 4});
    Activate(*dlg);
    dlg->Text1(2)->setFocus();
    dlg->Text1(2)->selectAll();
    QTest::keyClicks(dlg->Text1(2), "2");
    dlg->Check1(2)->setFocus();
    dlg->Check1(2)->click();
    ASSERT_EQ(2, prog.stations[2].STNO);
    ASSERT_EQ("4", dlg->LabelDL()->text().toStdString());

    std::vector<std::string> shown;
    duringRun = [&] {
        if (dlg->LabelDL()->text().toStdString() != (shown.empty() ? "" : shown.back()))
            shown.push_back(dlg->LabelDL()->text().toStdString());
        EXPECT_TRUE(dlg->Timer2()->isActive());
        EXPECT_EQ(MultiDwnDialog::kTimerMs, dlg->Timer2()->interval());
    };
    prompts.Expect(Msg(msg::kMultiConfirm), Answer::Yes);
    prompts.Expect(Msg(msg::kMultiEnded) + "\r\nAll 3 stations were written: 1, 2 and 5.", Answer::Ok);
    QElapsedTimer elapsed;
    elapsed.start();
    dlg->Command1()->click();
    const double runSec = static_cast<double>(elapsed.elapsed()) / 1000.0;
    duringRun = nullptr;

    EXPECT_TRUE(prompts.AllConsumed());
    // The stations took the time the bar was sized for (the final wait goes by on the test clock).
    const double stationSec = MultiStationSeconds(prog.Cur());
    EXPECT_GT(runSec, 3 * (stationSec - 0.1));
    EXPECT_LT(runSec, 3 * stationSec + 1.5);
    EXPECT_EQ(Word(1000), Stored(1));
    EXPECT_EQ(Word(2000), Stored(2)) << "slot 2's own record, not that of slot 3 with its address";
    EXPECT_EQ(Word(5000), Stored(5));
    for (int station : {1, 2, 5})
        EXPECT_NE(std::string::npos, Stats(station).find(" fix=1 fixdone=1 ")) << station;
    EXPECT_EQ((std::vector<std::string>{"1", "2", "5"}), shown);
    EXPECT_DOUBLE_EQ(MultiBarStep(3, MultiStationSeconds(prog.Cur())), dlg->Timer2Tag()) << "three addresses";
    EXPECT_EQ(lamp::kOk, dlg->Lamp(0));
    EXPECT_EQ(lamp::kOk, dlg->Lamp(1));
    EXPECT_EQ(lamp::kOk, dlg->Lamp(2)) << "slot 3 copies slot 2's lamp";
    EXPECT_EQ(lamp::kNone, dlg->Lamp(3));
    EXPECT_EQ(lamp::kOk, dlg->Lamp(4));

    // Idle again, the dialog still up.
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->DwnFlag());
    EXPECT_FALSE(dlg->Timer2()->isActive());
    EXPECT_EQ(0, dlg->ProgressBar1()->value());
    for (int i = 0; i < kMultiSlots; ++i) ASSERT_FALSE(dlg->Check1(i)->isChecked()) << i;
    EXPECT_TRUE(dlg->Check1(0)->isEnabled() && dlg->Command1()->isEnabled());
    EXPECT_EQ(Msg(msg::kMultiIdle), dlg->Label1()->text().toStdString());
    EXPECT_EQ(0, prog.stations.CurSTNO);
    EXPECT_EQ(0, givenBack);
}

// The end message names the station that failed and what it holds; its values stay marked as
// changed.
TEST_F(MultiDwnSimTest, AnAbsentStationGetsARedLampAndTheRunGoesOn) {
    prog.stations[3].UpLoaded = true;
    Pb(3).Value = 1234;
    Pb(3).OrgValue = 30;
    Pb(4).Value = 4321;
    auto dlg = OpenAndTick({3, 4});
    prompts.Expect(Msg(msg::kMultiConfirm), Answer::Yes);
    prompts.Expect(
        Msg(msg::kMultiEnded) +
            "\r\n1 of 2 stations failed.\r\nWritten: station 5.\r\nStation 4: no answer, or a wrong "
            "one, before anything was written; it still holds its former values.\r\nIt keeps its changes "
            "marked: tick it and Down Load again.",
        Answer::Ok);
    dlg->Command1()->click();
    EXPECT_TRUE(prompts.AllConsumed()) << "no message of the engine";
    EXPECT_EQ(lamp::kNg, dlg->Lamp(3));
    EXPECT_TRUE(prog.stations[3].UpLoaded);
    EXPECT_EQ(30, Pb(3).OrgValue);
    EXPECT_EQ(lamp::kOk, dlg->Lamp(4));
    EXPECT_EQ(Word(4321), Stored(5));
    EXPECT_EQ(4321, Pb(4).OrgValue);
}

// The line lost at station 2 during its write, or at its FIX frame, with the real engine: the end
// message says what the controller may hold, and its values stay marked as changed.
TEST_F(MultiDwnSimTest, AStationLostDuringItsWriteOrItsFixKeepsItsMarks) {
    const struct {
        const char* name;
        int from;  // station 2's request from which no reply comes: its read-back, write, FIX frame
        const char* told;
    } rows[] = {
        {"write", 2,
         "Station 2: the line failed during the write; it may now hold a part of the new values, in its "
         "working memory only, not stored."},
        {"FIX frame", 3,
         "Station 2: written, but the FIX (store) command failed; it holds the new values in its working "
         "memory only, not stored: they are lost at its next power cycle."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (int s : {0, 1, 4}) {
            Pb(s).Value = 1000 + s;
            Pb(s).OrgValue = 30;
        }
        ASSERT_EQ("ok", sim.Command(QStringLiteral("fault no-reply from %1 station 2").arg(row.from)));
        auto dlg = OpenAndTick({0, 1, 4});
        prompts.Expect(Msg(msg::kMultiConfirm), Answer::Yes);
        prompts.Expect(Msg(msg::kMultiEnded) +
                           "\r\n1 of 3 stations failed.\r\nWritten: stations 1 and 5.\r\n" + row.told +
                           "\r\nIt keeps its changes marked: tick it and Down Load again.",
                       Answer::Ok);
        dlg->Command1()->click();
        ASSERT_TRUE(prompts.AllConsumed());
        EXPECT_EQ(lamp::kNg, dlg->Lamp(1));
        EXPECT_EQ(Word(1001), sim.Dump(98, 100, false, 2)) << "the write was carried out";
        EXPECT_EQ(30, Pb(1).OrgValue) << "still marked as changed";
        EXPECT_EQ(1004, Pb(4).OrgValue);
        ASSERT_EQ("ok", sim.Command(QStringLiteral("fault none")));
    }
}

// While a station is written the bar moves by the whole step of each timer event, fractions
// included; it is full when the run ends (here its final wait goes by on the test clock, with no
// timer event) and back at 0 after.
TEST_F(MultiDwnSimTest, TheBarMovesByTheWholeStepOfEachEventAndIsFullAtTheEnd) {
    auto dlg = OpenAndTick({0});
    // The values its timer gives it while the station's exchange runs.
    int highest = 0;
    QObject::connect(dlg->ProgressBar1(), &QProgressBar::valueChanged, [&](int value) {
        if (prog.xfer.TimerBusy) highest = std::max(highest, value);
    });
    int atEnd = -1;
    prompts.onShow = [&](const Prompt& p) {
        if (p.text.starts_with(Msg(msg::kMultiEnded))) atEnd = dlg->ProgressBar1()->value();
    };
    prompts.Expect(Msg(msg::kMultiConfirm), Answer::Yes);
    prompts.Expect(Msg(msg::kMultiEnded) + "\r\nStation 1 was written.", Answer::Ok);
    dlg->Command1()->click();
    EXPECT_EQ(kMultiBarMax, atEnd);
    const double step = dlg->Timer2Tag();
    ASSERT_DOUBLE_EQ(MultiBarStep(1, MultiStationSeconds(prog.Cur())), step);
    ASSERT_NE(std::nearbyint(step), step);
    ASSERT_GT(highest, 2 * step);
    const long events = std::lround(highest / step);
    EXPECT_EQ(std::lround(static_cast<double>(events) * step), highest)
        << "not " << events << " steps of " << std::nearbyint(step);
    EXPECT_EQ(0, dlg->ProgressBar1()->value());
}

TEST_F(MultiDwnSimTest, EveryWayOutDuringARunStopsItAfterTheQuestion) {
    for (const auto& way : kWaysOut) {
        SCOPED_TRACE(way.name);
        auto dlg = OpenAndTick({0, 1, 4});
        Activate(*dlg);
        // Pressed while the first station's exchange runs.
        bool pressed = false;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (pressed || !prog.xfer.TimerBusy) return;
            pressed = true;
            way.leave(*dlg);
        });
        watcher.start(5);
        prompts.Expect(Msg(msg::kMultiConfirm), Answer::Yes);
        prompts.Expect(Msg(msg::kBreakQuestion), Answer::Ok);
        prompts.Expect(std::nullopt, Answer::Ok);  // which stations were written
        dlg->Command1()->click();
        watcher.stop();

        EXPECT_TRUE(pressed);
        EXPECT_TRUE(prompts.AllConsumed());
        // Stopped after the first station's read-back or its write: nothing else was written.
        const std::string told = prompts.shown.back().text;
        EXPECT_TRUE(told.starts_with(Msg(msg::kStopped) + "\r\nNo station was written.\r\nStation")) << told;
        EXPECT_TRUE(
            told.ends_with("2 and 5: not written.\r\nThey keep their changes marked: tick them "
                           "and Down Load again."))
            << told;
        for (int station : {1, 2, 5}) EXPECT_NE(std::string::npos, Stats(station).find(" fix=0 ")) << station;
        EXPECT_EQ(lamp::kNone, dlg->Lamp(0));
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_FALSE(dlg->DwnFlag());
        EXPECT_TRUE(dlg->Command1()->isEnabled());
        EXPECT_EQ(0, givenBack);
        EXPECT_FALSE(mainWindow.isEnabled());

        dlg->close();
        EXPECT_EQ(1, givenBack);
        givenBack = 0;
        mainWindow.setEnabled(false);
    }
}

}  // namespace
}  // namespace vq
