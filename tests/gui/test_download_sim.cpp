#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "ScriptedPrompter.h"
#include "SimProcess.h"
#include "app/ui/AppHost.h"
#include "app/ui/ConditionsDialog.h"
#include "app/ui/MainWindow.h"
#include "app/ui/StartDialog.h"
#include "comm/DownloadImage.h"
#include "comm/ui/ProgressDialog.h"
#include "params/Lookups.h"
#include "params/ui/ParamForm.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtSerialPort.h"

namespace vq {
namespace {

using test::ScriptedPrompter;
using test::SimProcess;

// The DownLoad command in the running program against the simulated controller, over MODBUS.
class DownloadSim : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            sim.Start({QStringLiteral("--definition"), QStringLiteral(VQ_SOURCE_DIR "/data/VQMM512.dat")}));
        qputenv("VQ_COM1", sim.Device().toLocal8Bit());
        options.programFolder = dir.path();
        options.currentFolder = QStringLiteral(VQ_SOURCE_DIR "/data");
        options.lockPath = dir.filePath(QStringLiteral("lock"));
        host = std::make_unique<AppHost>(prog, prompts, clock, port, options);
        QTimer clicker;
        clicker.setInterval(20);
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            if (host->TypeDialog() && host->TypeDialog()->isVisible())
                host->TypeDialog()->Command1(0)->click();
            if (host->ProtocolDialog() && host->ProtocolDialog()->isVisible()) {
                host->ProtocolDialog()->Command1(0)->click();
            }
        });
        clicker.start();
        ASSERT_EQ(StartOutcome::Running, Main(prog, *host, prompts, clock));
        host->Conditions()->Command1()->click();
        main = host->MainForm();
        ASSERT_EQ(ChildKind::ParameterForm, main->ActiveChildKind());
        form = main->ParaForm();
    }

    void TearDown() override {
        if (main) main->Unload();
        qunsetenv("VQ_COM1");
    }

    ParaRec& P(const char* code) { return *ParaByCode(prog.Cur(), code); }
    void Type(const char* code, const char* text) {
        form->SetText({Ctl::Text1, *form->FirstTagged(Ctl::Text1, code)}, text);
    }
    // What the controller holds of a parameter, in working memory or in its stored copy.
    std::int32_t Held(const ParaRec& p, bool stored) {
        const int width = TypeWidth(p.Type);
        const std::vector<std::uint8_t> b = sim.Dump(p.Adr, p.Adr + width, stored);
        if (static_cast<int>(b.size()) != width) return INT32_MIN;
        if (width == 1) return b[0];
        const int w = b[0] * 256 + b[1];
        return p.Type == 8 || w < 32768 ? w : w - 65536;
    }
    // FIX commands the controller has received.
    int Fixes() {
        const QString stats = sim.Command(QStringLiteral("stats"));
        const qsizetype at = stats.indexOf(QLatin1String(" fix="));
        return at < 0 ? -1 : stats.mid(at + 5).section(QLatin1Char(' '), 0, 0).toInt();
    }

    QTemporaryDir dir;
    SimProcess sim;
    AppHostOptions options;
    Program prog;
    ScriptedPrompter prompts;
    QtClock clock;
    QtSerialPort port;
    std::unique_ptr<AppHost> host;
    MainWindow* main = nullptr;
    ParamForm* form = nullptr;
};

TEST_F(DownloadSim, CancelOrNoToTheRangeReportWriteNothing) {
    Type(":::P", "55.5");
    prompts.Expect(prog.Msg(45), Answer::Cancel);
    main->DoDwnL();
    EXPECT_FALSE(prog.settings.DwnSilent);
    EXPECT_EQ(30, Held(P(":::P"), false)) << "the default the simulator started with";
    EXPECT_FALSE(host->Progress()->IsLoaded()) << "the next UpLoad would show the writing text";

    Type(":::I", "5000");  // above 3200
    prompts.Expect(prog.Msg(45), Answer::Ok);
    prompts.Expect(std::nullopt, Answer::No);  // the report with message 9
    prompts.Expect(prog.Msg(42), Answer::Ok);
    main->DoDwnL();
    ASSERT_TRUE(prompts.AllConsumed());
    EXPECT_NE(std::string::npos, prompts.shown[2].text.find("\"i")) << prompts.shown[2].text;
    EXPECT_EQ(30, Held(P(":::P"), false));
    EXPECT_EQ(0, Fixes());
    EXPECT_FALSE(prog.settings.DwnSilent);
    EXPECT_TRUE(main->isEnabled());
    EXPECT_FALSE(host->Progress()->IsLoaded());
}

TEST_F(DownloadSim, WritesTheFormThenFixesAndKeepsTheStationNumber) {
    Type(":::P", "55.5");
    Type("STNO", "9");
    Type(":::I", "5000");  // above 3200: written at its limit after a Yes
    prompts.Expect(prog.Msg(45), Answer::Ok);
    prompts.Expect(std::nullopt, Answer::Yes);
    main->DoDwnL();
    ASSERT_TRUE(prompts.AllConsumed()) << prompts.shown.back().text;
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

TEST_F(DownloadSim, AFailedDownloadSendsNoFix) {
    prog.Cur().UpLoaded = true;
    ASSERT_EQ("ok", sim.Command(QStringLiteral("fault no-reply always")));
    prompts.Expect(prog.Msg(45), Answer::Ok);
    prompts.Expect(prog.Msg(2), Answer::Ok);
    main->DoDwnL();
    ASSERT_TRUE(prompts.AllConsumed());
    EXPECT_FALSE(prog.xfer.XferOK);
    EXPECT_FALSE(prog.Cur().UpLoaded);
    EXPECT_EQ(0, Fixes());
    EXPECT_TRUE(main->isEnabled());
}

}  // namespace
}  // namespace vq
