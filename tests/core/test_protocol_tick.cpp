/*
 * Tests the timer tick that serves transfer requests. ModTimerProc and AdjTimerProc read the
 * request flags in prog.xfer and serve one per call through a ProtocolEngine while a ProgressView
 * shows the dialog. Afterwards they clear that flag and the TimerBusy mark. Recording doubles log
 * each engine call and dialog step, so order, re-entry and failure handling can be checked. Two
 * real engines over a fake serial port check that the port is let go before an error box.
 * RequestAndWait and CloseMustWait are checked against the same flags.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineMessages.h"
#include "FakeClock.h"
#include "FakeSerialPort.h"
#include "ScriptedPrompter.h"
#include "comm/AdjEngine.h"
#include "comm/ModbusEngine.h"
#include "comm/ProtocolTick.h"
#include "core/Messages.h"

namespace vq {
namespace {

// Records what the tick did, in order, with the flags as the operation saw them.
class RecordingEngine final : public ProtocolEngine {
public:
    // Each override logs through the comma operator before returning, so the log keeps the order
    // in which the tick called the engine, and `during` runs inside that call.
    std::string ReadModel() override { return Log("model"), model; }
    bool UpL() override { return Log("upl"), true; }
    int DwnL(bool showMsg) override { return Log(showMsg ? "dwnl(msg)" : "dwnl"), 0; }
    void Fix() override { Log("fix"); }
    void MultiDwnOne() override { Log("multi"); }

    std::vector<std::string> calls;
    std::string model = "M512";
    std::function<void()> during;  // runs inside the operation, as window events would

private:
    // The name is pushed before `during` runs, so a call that throws in `during` is still
    // recorded.
    void Log(const std::string& what) {
        calls.push_back(what);
        if (during) during();
    }
};

class RecordingView final : public ProgressView {
public:
    // Load acts as a fresh dialog: it resets the label to kProgressWait and shows Break, so a
    // later label or "break hidden" step is the tick's own change.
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
    void Hide() override { steps.push_back("hide"); }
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
    void ModTick() { ModTimerProc(prog, engine, view, prompts); }
    void AdjTick() { AdjTimerProc(prog, engine, view, prompts); }
    Program prog;
    RecordingEngine engine;
    RecordingView view;
    test::ScriptedPrompter prompts;
};

TEST_F(TickTest, ServesOneFlagPerTickInTheFixedOrder) {
    Transfer& x = prog.xfer;
    x.ReqModel = x.ReqFix = x.ReqMulti = x.ReqDwnL = x.ReqUpL = true;
    // Five ticks with all five flags set serve one each, upload first and model read last; the
    // download is asked to show its message.
    for (int i = 0; i < 5; ++i) ModTick();
    EXPECT_EQ((std::vector<std::string>{"upl", "dwnl(msg)", "multi", "fix", "model"}), engine.calls);
    EXPECT_FALSE(x.AnyRequest());
    EXPECT_FALSE(x.TimerBusy);
}

TEST_F(TickTest, OwnProtocolTickLeavesTheMultiStationRequestAlone) {
    prog.xfer.ReqMulti = true;
    prog.xfer.ReqFix = true;
    // AdjTimerProc does not serve ReqMulti, so the second call finds nothing to do and that flag
    // stays set.
    AdjTick();
    AdjTick();
    EXPECT_EQ((std::vector<std::string>{"fix"}), engine.calls);
    EXPECT_TRUE(prog.xfer.ReqMulti);
}

TEST_F(TickTest, WithoutARequestOnlyTheBusyMarkMoves) {
    Transfer& x = prog.xfer;
    // These belong to a finished transfer; an idle tick leaves them, the Result and the view as
    // they are and only clears TimerBusy.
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
    // The nested call stands for the timer firing while the upload waits; with TimerBusy set it
    // returns at once, leaving ReqModel for a later tick.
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

TEST_F(TickTest, AnEngineThatThrowsIsAFailedTransfer) {
    test::SetEngineMessages(prog);
    const struct {
        const char* name;
        bool Transfer::*flag;
        bool quiet;
        bool told;  // the communication error, as the operation shows it
    } cases[] = {
        {"upload", &Transfer::ReqUpL, false, true},
        {"download", &Transfer::ReqDwnL, false, true},
        {"FIX", &Transfer::ReqFix, false, true},
        {"model read", &Transfer::ReqModel, false, true},
        {"quiet model read", &Transfer::ReqModel, true, false},
        {"multi-station step", &Transfer::ReqMulti, false, false},  // its dialog reports the result
    };
    // Every operation throws. The tick clears the flag and TimerBusy, sets XferOK false and
    // unloads the view. A model read stores four spaces, the multi-station step records CommError
    // for its own dialog, and a quiet model read shows no box.
    engine.during = [] { throw std::runtime_error("port gone"); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prog.xfer.XferOK = true;
        prog.xfer.Result = MultiResult::Done;
        prog.Cur().Model.Set("M512");
        prog.settings.Quiet = c.quiet;
        prompts.shown.clear();
        if (c.told) prompts.Expect(prog.Msg(msg::kCommError), Answer::Ok);
        prog.xfer.*c.flag = true;
        ModTick();
        EXPECT_FALSE(prog.xfer.*c.flag);
        EXPECT_FALSE(prog.xfer.TimerBusy);
        EXPECT_FALSE(prog.xfer.XferOK);
        EXPECT_FALSE(view.loaded);
        EXPECT_EQ(c.told ? 1u : 0u, prompts.shown.size());
        EXPECT_TRUE(prompts.AllConsumed());
        const bool multi = c.flag == &Transfer::ReqMulti;
        const bool model = c.flag == &Transfer::ReqModel;
        EXPECT_EQ(multi ? MultiResult::CommError : MultiResult::Done, prog.xfer.Result);
        EXPECT_EQ(model ? "    " : "M512", prog.Cur().Model.Str());
    }
}

// A serial driver that throws in the middle of an exchange: whichever engine runs, the line is let go
// before the tick tells the failed transfer.
TEST(TickWithEngines, APortThatThrowsIsClosedBeforeTheFailureIsTold) {
    const struct {
        const char* name;
        bool Transfer::*flag;
    } requests[] = {{"upload", &Transfer::ReqUpL},
                    {"download", &Transfer::ReqDwnL},
                    {"FIX", &Transfer::ReqFix},
                    {"model read", &Transfer::ReqModel}};
    for (const bool modbus : {false, true}) {
        for (const auto& r : requests) {
            SCOPED_TRACE(testing::Message() << (modbus ? "MODBUS " : "own ") << r.name);
            Program prog;
            test::SetEngineMessages(prog);
            StationRec& st = prog.Cur();
            st.StartAdr = 0;
            st.EndAdr = 4;
            st.ParaMax = 0;
            st.Para[0].Name.Set("TEST_CMD");
            st.Para[0].Adr = 2;
            st.Para[0].WrtFlag = true;  // the own download has a word to write
            test::FakeClock clock;
            test::FakeSerialPort port{clock};
            // portOpenAtBox records whether the port was open as each box appeared; the expected
            // {false} means the one error box came after the port was closed.
            port.onWrite = [] { throw std::runtime_error("driver gone"); };
            test::ScriptedPrompter prompts{{prog.Msg(msg::kCommError), Answer::Ok}};
            prompts.WatchPort(port);
            RecordingView view;
            prog.xfer.*r.flag = true;
            if (modbus) {
                ModbusEngine engine(prog, port, clock, prompts);
                ModTimerProc(prog, engine, view, prompts);
            } else {
                AdjEngine engine(prog, port, clock, prompts);
                AdjTimerProc(prog, engine, view, prompts);
            }

            EXPECT_EQ(1, port.opens);
            EXPECT_FALSE(port.IsOpen());
            EXPECT_EQ((std::vector<bool>{false}), prompts.portOpenAtBox);
            EXPECT_TRUE(prompts.AllConsumed());
            EXPECT_FALSE(prog.xfer.*r.flag);
            EXPECT_FALSE(prog.xfer.TimerBusy);
        }
    }
}

TEST_F(TickTest, UploadDialogStepsAndStepsPerProtocol) {
    prog.xfer.ReqUpL = true;
    ModTick();
    // The step given to the view depends on protocol and direction: 100 for a MODBUS upload, 25
    // for a MODBUS download and 1000/150 for either own-protocol transfer.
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
    // `during` sees Break hidden and the label set, so both happen before the engine runs; FIX
    // uses a step of 1000/60.
    EXPECT_EQ(
        (std::vector<std::string>{"load", "break hidden", "step", "label Now Fixing", "show", "unload"}),
        view.steps);
    EXPECT_DOUBLE_EQ(1000.0 / 60, view.step);
}

TEST_F(TickTest, ALabelSetByTheRequesterStays) {
    // A view already loaded and labelled stands for a requester that opened the dialog; the tick
    // then skips "load", keeps the label and still unloads at the end.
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
    // With StartAdr 100, address 102 sits at image index 2, so 0x1234 must be packed as 0x12 at
    // EpDat[2] and 0x34 at EpDat[3], both marked changed, by the time the engine runs.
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
        // Each round clears the image and sets WrtFlag again, since the previous tick cleared it
        // after packing.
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

// A Break pressed after the last check of the transfer before is dropped when the next transfer
// starts; the multi-station Cancel is kept for the step it stops.
TEST_F(TickTest, AStaleBreakIsDroppedExceptTheMultiStationCancel) {
    for (bool Transfer::*request : {&Transfer::ReqUpL, &Transfer::ReqMulti}) {
        const bool multi = request == &Transfer::ReqMulti;
        SCOPED_TRACE(multi ? "multi-station step" : "upload");
        prog.xfer.BreakReq = true;
        prog.xfer.*request = true;
        // `seen` starts opposite to the expected value, so the check fails if the engine never
        // runs; an upload must see BreakReq cleared, while a multi-station step must still see it
        // set.
        bool seen = !multi;
        engine.during = [&] { seen = prog.xfer.BreakReq; };
        ModTick();
        EXPECT_EQ(multi, seen);
    }
}

TEST(RequestAndWait, WaitsUntilATickHasServedTheFlag) {
    Program prog;
    RecordingEngine engine;
    RecordingView view;
    test::ScriptedPrompter prompts;
    test::FakeClock clock;
    int events = 0;
    // Only the third pumped event runs the tick, so RequestAndWait returns once ReqUpL has been
    // served, after exactly three events.
    clock.onEvents = [&] {
        if (++events == 3) ModTimerProc(prog, engine, view, prompts);
    };
    RequestAndWait(prog, clock, &Transfer::ReqUpL);
    EXPECT_EQ(3, events);
    EXPECT_EQ((std::vector<std::string>{"upl"}), engine.calls);
}

TEST(CloseMustWait, WhileATickRunsOrARequestIsPending) {
    Transfer x;
    // A close must wait while any request is pending or a tick is running; with neither, it may go
    // ahead.
    EXPECT_FALSE(CloseMustWait(x));
    x.ReqModel = true;
    EXPECT_TRUE(CloseMustWait(x));
    x.ReqModel = false;
    x.TimerBusy = true;
    EXPECT_TRUE(CloseMustWait(x));
}

}  // namespace
}  // namespace vq
