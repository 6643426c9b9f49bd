#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "FakeClock.h"
#include "comm/ProtocolTick.h"

namespace vq {
namespace {

// Records what the tick did, in order, with the flags as the operation saw them.
class RecordingEngine final : public ProtocolEngine {
public:
    std::string ReadModel() override { return Log("model"), model; }
    bool UpL() override { return Log("upl"), true; }
    int DwnL(bool showMsg) override { return Log(showMsg ? "dwnl(msg)" : "dwnl"), 0; }
    void Fix() override { Log("fix"); }
    void MultiDwnOne() override { Log("multi"); }

    std::vector<std::string> calls;
    std::string model = "M512";
    std::function<void()> during;  // runs inside the operation, as window events would

private:
    void Log(const std::string& what) {
        calls.push_back(what);
        if (during) during();
    }
};

class RecordingView final : public ProgressView {
public:
    void Load() override {
        loaded = true, steps.push_back("load"), label = kProgressWait, breakVisible = true;
    }
    bool IsLoaded() const override { return loaded; }
    void SetLabel(const std::string& text) override { label = text, steps.push_back("label " + text); }
    void SetBreakVisible(bool v) override {
        breakVisible = v, steps.push_back(v ? "break shown" : "break hidden");
    }
    void SetStep(double s) override { step = s, steps.push_back("step"); }
    void Show() override { steps.push_back("show"); }
    void SetOnTop(bool) override { steps.push_back("on top"); }
    void Unload() override { loaded = false, steps.push_back("unload"); }

    bool loaded = false;
    bool breakVisible = false;
    std::string label;
    double step = 0;
    std::vector<std::string> steps;
};

class TickTest : public ::testing::Test {
protected:
    void ModTick() { ModTimerProc(prog, engine, view); }
    void AdjTick() { AdjTimerProc(prog, engine, view); }
    Program prog;
    RecordingEngine engine;
    RecordingView view;
};

TEST_F(TickTest, ServesOneFlagPerTickInTheFixedOrder) {
    Transfer& x = prog.xfer;
    x.ReqModel = x.ReqFix = x.ReqMulti = x.ReqDwnL = x.ReqUpL = true;
    for (int i = 0; i < 5; ++i) ModTick();
    EXPECT_EQ((std::vector<std::string>{"upl", "dwnl(msg)", "multi", "fix", "model"}), engine.calls);
    EXPECT_FALSE(x.AnyRequest());
    EXPECT_FALSE(x.TimerBusy);
}

TEST_F(TickTest, OwnProtocolTickLeavesTheMultiStationRequestAlone) {
    prog.xfer.ReqMulti = true;
    prog.xfer.ReqFix = true;
    AdjTick();
    AdjTick();
    EXPECT_EQ((std::vector<std::string>{"fix"}), engine.calls);
    EXPECT_TRUE(prog.xfer.ReqMulti);
}

TEST_F(TickTest, WithoutARequestOnlyTheBusyMarkMoves) {
    Transfer& x = prog.xfer;
    x.BreakReq = x.XferOK = x.FixAfterMulti = true;
    x.Result = MultiResult::Stopped;
    ModTick();
    EXPECT_FALSE(x.TimerBusy);
    EXPECT_TRUE(x.BreakReq && x.XferOK && x.FixAfterMulti);
    EXPECT_EQ(MultiResult::Stopped, x.Result);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_TRUE(view.steps.empty());
}

TEST_F(TickTest, AFiringInsideARunningTickDoesNothing) {
    prog.xfer.ReqUpL = true;
    prog.xfer.ReqModel = true;
    int nested = 0;
    engine.during = [&] {
        if (nested++ == 0) {
            EXPECT_TRUE(prog.xfer.TimerBusy);
            EXPECT_TRUE(prog.xfer.ReqUpL);  // the flag stays set while it is in service
            ModTick();                      // the timer fires from a wait of the upload
        }
    };
    ModTick();
    EXPECT_EQ((std::vector<std::string>{"upl"}), engine.calls);
    EXPECT_TRUE(prog.xfer.ReqModel);
    EXPECT_FALSE(prog.xfer.TimerBusy);
}

TEST_F(TickTest, AnEngineThatThrowsStillReleasesTheRequester) {
    prog.xfer.ReqDwnL = true;
    prog.xfer.XferOK = true;
    engine.during = [] { throw std::runtime_error("port gone"); };
    ModTick();
    EXPECT_FALSE(prog.xfer.ReqDwnL);
    EXPECT_FALSE(prog.xfer.TimerBusy);
    EXPECT_FALSE(prog.xfer.XferOK);
    EXPECT_FALSE(view.loaded);
}

TEST_F(TickTest, UploadDialogStepsAndStepsPerProtocol) {
    prog.xfer.ReqUpL = true;
    ModTick();
    EXPECT_EQ((std::vector<std::string>{"load", "step", "show", "unload"}), view.steps);
    EXPECT_DOUBLE_EQ(100.0, view.step);
    prog.xfer.ReqUpL = true;
    AdjTick();
    EXPECT_DOUBLE_EQ(1000.0 / 150, view.step);
    prog.xfer.ReqDwnL = true;
    ModTick();
    EXPECT_DOUBLE_EQ(25.0, view.step);
    prog.xfer.ReqDwnL = true;
    AdjTick();
    EXPECT_DOUBLE_EQ(1000.0 / 150, view.step);
}

TEST_F(TickTest, FixHidesBreakAndSaysNowFixing) {
    prog.xfer.ReqFix = true;
    engine.during = [&] {
        EXPECT_FALSE(view.breakVisible);
        EXPECT_EQ(kProgressFixing, view.label);
    };
    AdjTick();
    EXPECT_EQ(
        (std::vector<std::string>{"load", "break hidden", "step", "label Now Fixing", "show", "unload"}),
        view.steps);
    EXPECT_DOUBLE_EQ(1000.0 / 60, view.step);
}

TEST_F(TickTest, ALabelSetByTheRequesterStays) {
    view.Load();
    view.SetLabel(kProgressWriting);
    view.steps.clear();
    prog.xfer.ReqDwnL = true;
    engine.during = [&] { EXPECT_EQ(kProgressWriting, view.label); };
    ModTick();
    EXPECT_EQ((std::vector<std::string>{"step", "show", "unload"}), view.steps);
}

TEST_F(TickTest, DownloadPacksTheImageBeforeTheEngineRuns) {
    StationRec& st = prog.Cur();
    st.StartAdr = 100;
    st.EndAdr = 120;
    st.ParaMax = 0;
    st.Para[0].Adr = 102;
    st.Para[0].Type = 0;
    st.Para[0].Value = 0x1234;
    const struct {
        const char* name;
        bool Transfer::*flag;
        bool modbus;
        const char* call;
    } cases[] = {{"own download", &Transfer::ReqDwnL, false, "dwnl(msg)"},
                 {"MODBUS download", &Transfer::ReqDwnL, true, "dwnl(msg)"},
                 {"multi-station step", &Transfer::ReqMulti, true, "multi"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prog.image.Clear();
        engine.calls.clear();
        st.Para[0].WrtFlag = true;
        bool packed = false;
        engine.during = [&] {
            packed = prog.image.EpDat[2].Dat == 0x12 && prog.image.EpDat[3].Dat == 0x34 &&
                     prog.image.EpDat[2].Chg && prog.image.EpDat[3].Chg;
        };
        prog.xfer.*c.flag = true;
        c.modbus ? ModTick() : AdjTick();
        EXPECT_EQ((std::vector<std::string>{c.call}), engine.calls);
        EXPECT_TRUE(packed);
        EXPECT_FALSE(st.Para[0].WrtFlag);
    }
    // Only the single download has the progress dialog; the multi-station dialog shows its own.
    EXPECT_EQ(2, std::count(view.steps.begin(), view.steps.end(), "load"));
}

TEST_F(TickTest, ModelCodeIsPaddedOrCutToFourCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"M512", "M512"}, {"", "    "}, {"AB", "AB  "}, {"ABCDE", "ABCD"}};
    for (const auto& [read, stored] : cases) {
        engine.model = read;
        prog.xfer.ReqModel = true;
        ModTick();
        EXPECT_EQ(stored, prog.Cur().Model.Str()) << read;
    }
    EXPECT_TRUE(view.steps.empty());
}

TEST_F(TickTest, AStaleBreakIsDroppedAtTheStartOfATransfer) {
    prog.xfer.BreakReq = true;  // pressed after the last check of the transfer before
    prog.xfer.ReqUpL = true;
    bool seen = true;
    engine.during = [&] { seen = prog.xfer.BreakReq; };
    ModTick();
    EXPECT_FALSE(seen);
}

TEST_F(TickTest, TheMultiStationCancelIsKeptForItsStep) {
    prog.xfer.BreakReq = true;
    prog.xfer.ReqMulti = true;
    bool seen = false;
    engine.during = [&] { seen = prog.xfer.BreakReq; };
    ModTick();
    EXPECT_TRUE(seen);
}

TEST(RequestAndWait, WaitsUntilATickHasServedTheFlag) {
    Program prog;
    RecordingEngine engine;
    RecordingView view;
    test::FakeClock clock;
    int events = 0;
    clock.onEvents = [&] {
        if (++events == 3) ModTimerProc(prog, engine, view);
    };
    RequestAndWait(prog, clock, &Transfer::ReqUpL);
    EXPECT_EQ(3, events);
    EXPECT_EQ((std::vector<std::string>{"upl"}), engine.calls);
}

TEST(CloseMustWait, WhileATickRunsOrARequestIsPending) {
    Transfer x;
    EXPECT_FALSE(CloseMustWait(x));
    x.ReqModel = true;
    EXPECT_TRUE(CloseMustWait(x));
    x.ReqModel = false;
    x.TimerBusy = true;
    EXPECT_TRUE(CloseMustWait(x));
}

}  // namespace
}  // namespace vq
