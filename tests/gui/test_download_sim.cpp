#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <ostream>
#include <string>
#include <vector>

#include "ProgramOnSim.h"
#include "app/ui/ConditionsDialog.h"
#include "app/ui/MainWindow.h"
#include "app/ui/StartDialog.h"
#include "comm/DownloadImage.h"
#include "comm/ProtocolEngine.h"
#include "comm/ui/ProgressDialog.h"
#include "core/Messages.h"
#include "params/Lookups.h"
#include "params/ParaMask.h"
#include "params/ui/ParamForm.h"

namespace vq {
namespace {

// The DownLoad command in the running program against the simulated controller, over MODBUS.
class DownloadSim : public ::testing::Test, protected test::ProgramOnSim {
protected:
    void SetUp() override {
        StartProgram(true);
        if (HasFatalFailure()) return;
        OpenForm();
    }

    void TearDown() override { StopProgram(); }

    ParaRec& P(const char* code) { return *ParaByCode(prog.Cur(), code); }
    void Type(const char* code, const char* text) {
        form->SetText({Ctl::Text1, *form->FirstTagged(Ctl::Text1, code)}, text);
    }
    // FIX commands the controller has received.
    int Fixes() {
        const QString stats = sim.Command(QStringLiteral("stats"));
        const qsizetype at = stats.indexOf(QLatin1String(" fix="));
        return at < 0 ? -1 : stats.mid(at + 5).section(QLatin1Char(' '), 0, 0).toInt();
    }
};

TEST_F(DownloadSim, CancelOrNoToTheRangeReportWriteNothing) {
    Type(":::P", "55.5");
    prompts.Expect(prog.Msg(msg::kDownloadConfirm), Answer::Cancel);
    main->DoDwnL();
    EXPECT_FALSE(prog.settings.DwnSilent);
    EXPECT_EQ(30, Held(P(":::P"), false)) << "the default the simulator started with";
    EXPECT_FALSE(host->Progress()->IsLoaded()) << "the next UpLoad would show the writing text";

    Type(":::I", "5000");  // above 3200
    prompts.Expect(prog.Msg(msg::kDownloadConfirm), Answer::Ok);
    prompts.Expect(std::nullopt, Answer::No);  // the range report with its go-on question
    prompts.Expect(prog.Msg(msg::kStopped), Answer::Ok);
    main->DoDwnL();
    ASSERT_TRUE(prompts.AllConsumed());
    EXPECT_NE(std::string::npos, prompts.shown[2].text.find("\"i")) << prompts.shown[2].text;
    EXPECT_EQ(30, Held(P(":::P"), false));
    EXPECT_EQ(0, Fixes());
    EXPECT_FALSE(prog.settings.DwnSilent);
    EXPECT_TRUE(main->isEnabled());
    EXPECT_FALSE(host->Progress()->IsLoaded());
}

// Counts the times a window is hidden, as the widget and as the window system's window.
class HideCounter final : public QObject {
public:
    explicit HideCounter(QWidget& w) : widget_(w), window_(w.windowHandle()) {
        w.installEventFilter(this);
        connect(window_, &QWindow::visibleChanged, this, [this](bool visible) { hidden += visible ? 0 : 1; });
    }
    int hidden = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &widget_ && event->type() == QEvent::Hide) ++hidden;
        return false;
    }

private:
    QWidget& widget_;
    QPointer<QWindow> window_;
};

TEST_F(DownloadSim, WritesTheFormThenFixesAndKeepsTheStationNumber) {
    Type(":::P", "55.5");
    Type("STNO", "9");
    Type(":::I", "5000");  // above 3200: written at its limit after a Yes
    prompts.Expect(prog.Msg(msg::kDownloadConfirm), Answer::Ok);
    prompts.Expect(std::nullopt, Answer::Yes);
    // The main window stays on top while the controller is written, as the same window of the window
    // system all along: never hidden, never made anew.
    QWindow* const window = main->windowHandle();
    ASSERT_NE(nullptr, window);
    const WId id = main->winId();
    HideCounter hides(*main);
    bool onTopWhileWriting = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (prog.xfer.ReqDwnL && prog.xfer.TimerBusy)
            onTopWhileWriting = onTopWhileWriting || window->flags().testFlag(Qt::WindowStaysOnTopHint);
    });
    watch.start(20);
    QToolButton* button = main->Button(QStringLiteral("btnDwnL"));
    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, button->mapTo(main, button->rect().center()));
    watch.stop();
    ASSERT_TRUE(prompts.AllConsumed()) << prompts.shown.back().text;
    EXPECT_TRUE(onTopWhileWriting);
    EXPECT_FALSE(window->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(main->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window, main->windowHandle());
    EXPECT_EQ(id, main->winId());
    EXPECT_EQ(0, hides.hidden);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(prog.xfer.XferOK);
    EXPECT_EQ(1, Fixes());
    EXPECT_EQ("3200", form->Text({Ctl::Text1, *form->FirstTagged(Ctl::Text1, ":::I")}));
    // The stored copy equals the form for every visible editor; the station number stays the
    // controller's own.
    StationRec& st = prog.Cur();
    int compared = 0;
    for (Ctl a : {Ctl::Text1, Ctl::Combo1, Ctl::Time_h, Ctl::OnButton}) {
        for (int i = 0; i < form->Count(a); ++i) {
            if (!form->Visible({a, i})) continue;
            const ParaRec* p = ParaByCode(st, form->Tag({a, i}));
            if (!p || ImageOffset(st, *p) < 0 || p->Code == "STNO") continue;
            ++compared;
            EXPECT_EQ(p->Value, Held(*p, true)) << p->Code.Str();
        }
    }
    EXPECT_GT(compared, 250);
    EXPECT_EQ(555, Held(P(":::P"), true));
    EXPECT_EQ(3200, Held(P(":::I"), true));
    EXPECT_EQ(1, Held(P("STNO"), true));
    EXPECT_FALSE(prog.settings.DwnSilent);
    EXPECT_TRUE(main->isEnabled());
}

// What the progress window shows while the main window waits.
struct Seen {
    std::string label;
    bool owned;  // a dialog of the main window
    bool breakUsable;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
    *os << "{\"" << s.label << "\", owned " << s.owned << ", break " << s.breakUsable << "}";
}

// Every transfer's window, the FIX window loaded anew after the write included, is a dialog of the
// main window, which the window manager keeps in front of it; while the main window waits disabled,
// Break stays usable.
TEST_F(DownloadSim, EveryTransferWindowIsADialogOfTheMainWindow) {
    std::vector<Seen> seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ProgressDialog* p = host->Progress();
        if (!p->IsLoaded() || !p->Window()->isVisible() || main->isEnabled()) return;
        const QWindow* w = p->Window()->windowHandle();
        const Seen now{p->Label()->text().toStdString(), w && w->transientParent() == main->windowHandle(),
                       p->BreakButton()->isVisible() && p->BreakButton()->isEnabled()};
        if (seen.empty() || !(seen.back() == now)) seen.push_back(now);
    });
    watch.start(10);
    prompts.Expect(prog.Msg(msg::kUploadModbus), Answer::Ok);
    main->Button(QStringLiteral("btnUpL"))->click();
    prompts.Expect(prog.Msg(msg::kDownloadConfirm), Answer::Ok);
    main->Button(QStringLiteral("btnDwnL"))->click();
    watch.stop();
    ASSERT_TRUE(prompts.AllConsumed()) << prompts.shown.back().text;
    EXPECT_EQ((std::vector<Seen>{{kProgressWait, true, true},
                                 {kProgressWriting, true, true},
                                 {kProgressFixing, true, false}}),
              seen);
}

// No FIX follows a failed download, and every value changed stays marked as changed: the controller
// may hold any part of them, and the next DownLoad writes them again.
TEST_F(DownloadSim, AFailedDownloadSendsNoFixAndKeepsTheChangeMarks) {
    prog.Cur().UpLoaded = true;
    const std::int32_t held = P(":::P").OrgValue;
    Type(":::P", "55.5");
    ASSERT_EQ("ok", sim.Command(QStringLiteral("fault no-reply always")));
    prompts.Expect(prog.Msg(msg::kDownloadConfirm), Answer::Ok);
    prompts.Expect(prog.Msg(msg::kCommError), Answer::Ok);  // nothing was written
    main->DoDwnL();
    ASSERT_TRUE(prompts.AllConsumed());
    EXPECT_FALSE(prog.xfer.XferOK);
    EXPECT_EQ(0, Fixes());
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(555, P(":::P").Value);
    EXPECT_EQ(held, P(":::P").OrgValue) << "what the controller was known to hold";
    ParaMaskDisplay(prog, *form);
    EXPECT_TRUE(form->Visible({Ctl::ChangMark, *form->FirstTagged(Ctl::block1_para, ":::P")}));
}

// The line lost at the FIX, after a download that wrote everything: the box says that the controller
// holds the new values in its working memory only, not stored. They were written, so the form no
// longer marks them as changed.
TEST_F(DownloadSim, TheLineLostAtTheFixSaysTheValuesAreNotStored) {
    prog.Cur().UpLoaded = true;
    Type(":::P", "55.5");
    const std::int32_t len = prog.Cur().EndAdr - prog.Cur().StartAdr;
    // The download's exchanges: its read-back, 120 bytes each, then its write, 60 bytes each.
    const std::int32_t exchanges = (len + 119) / 120 + (len + 59) / 60;
    ASSERT_EQ("ok", sim.Command(QStringLiteral("fault no-reply from %1").arg(exchanges + 1)));
    prompts.Expect(prog.Msg(msg::kDownloadConfirm), Answer::Ok);
    prompts.Expect(prog.Msg(msg::kCommError) + "\r\n" + kNotStored, Answer::Ok);
    main->DoDwnL();
    ASSERT_TRUE(prompts.AllConsumed());
    EXPECT_TRUE(prog.xfer.XferOK) << "the download itself succeeded";
    EXPECT_EQ(555, Held(P(":::P")));
    EXPECT_EQ(555, P(":::P").OrgValue);
    EXPECT_FALSE(form->Visible({Ctl::ChangMark, *form->FirstTagged(Ctl::block1_para, ":::P")}));
    EXPECT_TRUE(main->isEnabled());
}

}  // namespace
}  // namespace vq
