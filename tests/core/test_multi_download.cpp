/*
 * Tests the multi-station download dialog, MultiDownload, from selection through the end report.
 * FakeMultiView keeps what the dialog shows as fields and has hooks that let a test watch lamps
 * and the bar. LineEngine records each multi-station step and sets the transfer result by the
 * address written. The fixture makes every wait for window events run ModTimerProc, so the run's
 * steps happen inside the dialog's waits, in station order. The last test runs 31 stations over
 * the real ModbusEngine and a serial port on the test clock, and follows the bar.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FakeClock.h"
#include "FakeModbusController.h"
#include "FakeSerialPort.h"
#include "FormFixture.h"
#include "comm/DownloadImage.h"
#include "comm/ModbusEngine.h"
#include "comm/ProtocolTick.h"
#include "core/Messages.h"
#include "loader/DefinitionFile.h"
#include "loader/MultiDownload.h"
#include "params/FormDisplay.h"

namespace vq {
namespace {

// The dialog as plain state.
class FakeMultiView final : public MultiDwnView {
public:
    // The slot must lie in 0..kMultiSlots-1, since the vectors are sized to kMultiSlots and
    // nothing is checked.
    bool Ticked(int slot) const override { return ticked[static_cast<std::size_t>(slot)]; }
    void SetTicked(int slot, bool t) override { ticked[static_cast<std::size_t>(slot)] = t; }
    void SetTicksEnabled(bool enabled) override { ticksEnabled = enabled; }
    void SetAddressText(int slot, const std::string& text) override {
        address[static_cast<std::size_t>(slot)] = text;
    }
    Rgb Lamp(int slot) const override { return lamps[static_cast<std::size_t>(slot)]; }
    void SetLamp(int slot, Rgb colour) override {
        lamps[static_cast<std::size_t>(slot)] = colour;
        // The hook lets a test sample the bar at the moment each station's result is shown.
        if (lampSet) lampSet(slot);
    }
    void SetTabPicture(int tab, bool on) override { tabOn[static_cast<std::size_t>(tab)] = on; }
    void ShowTab(int t) override { tab = t; }
    void SetCountCaption(const std::string& t, const std::string& v) override {
        title = t, count = v;
        // Only captions under the station title are collected, giving the order of addresses a run
        // showed.
        if (t == kMultiStationTitle) stationsShown.push_back(v);
    }
    void SetStatus(const std::string& text) override { status = text; }
    void SetDownLoadEnabled(bool enabled) override { downLoadEnabled = enabled; }
    void StartBar(double step) override {
        barStep = step, barRunning = true;
        // The hook fires after the step is stored, so a test can schedule its bar events from this
        // moment.
        if (barStarted) barStarted();
    }
    void RaiseBar(double position) override {
        // The position is not stored here; it reaches a test only through barRaised.
        if (barRaised) barRaised(position);
    }
    void StopBar() override { barRunning = false; }
    // The bar starts at 500, so reading 0 shows that a reset happened.
    void ResetBar() override { bar = 0; }
    void SetBusyCursor(bool b) override { busy = b; }

    // Only the flags are set; the dialog's CountTicks is not called, so its count is not updated.
    void Tick(std::initializer_list<int> slots) {
        for (int s : slots) ticked[static_cast<std::size_t>(s)] = true;
    }

    std::vector<bool> ticked = std::vector<bool>(kMultiSlots);
    std::vector<std::string> address = std::vector<std::string>(kMultiSlots);
    std::vector<Rgb> lamps = std::vector<Rgb>(kMultiSlots, lamp::kNone);
    std::vector<bool> tabOn = std::vector<bool>(kMultiTabs);
    std::vector<std::string> stationsShown;
    // Starts at -1 so that ShowTab(0) on Open can be told from no call.
    int tab = -1;
    std::string title, count, status;
    double barStep = 0;
    bool ticksEnabled = true, downLoadEnabled = true, barRunning = false, busy = false;
    // Any value other than 0 proves ResetBar ran.
    int bar = 500;
    std::function<void(int slot)> lampSet;
    std::function<void()> barStarted;
    std::function<void(double position)> barRaised;
};

// Every member does nothing and IsLoaded is always false. It is handed to ModTimerProc wherever a
// progress view is needed.
class NoProgress final : public ProgressView {
public:
    void Load() override {}
    bool IsLoaded() const override { return false; }
    void SetLabel(const std::string&) override {}
    void SetBreakVisible(bool) override {}
    void SetStep(double) override {}
    void Show() override {}
    void Hide() override {}
    void SetOnTop(bool) override {}
    void Unload() override {}
};

// What one controller on the line does with a multi-station step.
enum class Outcome {
    // Written and stored; addresses absent from outcomes behave this way.
    Done,
    DownloadFails,         // before anything was written
    DownloadFailsWriting,  // once a part was written
    FixFails,              // written whole, the FIX frame failed
    UserStops,             // before anything was written
    UserStopsWriting,      // once a part was written
};

// The MODBUS engine's multi-station step as the driver sees it: the tick has packed the current
// record; the outcome goes by the address written to.
class LineEngine final : public ProtocolEngine {
public:
    // A snapshot of one step. Slot is the station table's CurSTNO, address is that record's STNO,
    // image is the packed EpDat, and at is the clock time.
    struct Call {
        int slot;
        int address;
        bool fixAfter;
        std::vector<EpDatRec> image;
        double at;
    };

    LineEngine(Program& prog, test::FakeClock& clock) : prog_(prog), clock_(clock) {}
    std::string ReadModel() override { return {}; }
    bool UpL() override { return false; }
    int DwnL(bool) override { return 1; }
    void Fix() override {}
    // The outcome maps to the transfer fields as follows. Done gives XferOK, Written and Result
    // Done. FixFails gives XferOK and Written with CommError. DownloadFails gives none of the
    // flags with CommError. DownloadFailsWriting gives only Written with CommError. UserStops
    // gives no flags with Stopped. UserStopsWriting gives only Written with Stopped.
    void MultiDwnOne() override {
        const StationRec& st = prog_.Cur();
        calls.push_back({prog_.stations.CurSTNO,
                         st.STNO,
                         prog_.xfer.FixAfterMulti,
                         {prog_.image.EpDat.begin(), prog_.image.EpDat.end()},
                         clock_.Now()});
        // The hook runs before the result is set, so a test sees the dialog in the middle of a
        // step.
        if (during) during();
        const auto it = outcomes.find(st.STNO);
        const Outcome o = it == outcomes.end() ? Outcome::Done : it->second;
        prog_.xfer.XferOK = o == Outcome::Done || o == Outcome::FixFails;
        prog_.xfer.Written = o != Outcome::DownloadFails && o != Outcome::UserStops;
        prog_.xfer.Result = o == Outcome::Done ? MultiResult::Done
                            : o == Outcome::UserStops || o == Outcome::UserStopsWriting
                                ? MultiResult::Stopped
                                : MultiResult::CommError;
    }

    // The addresses are listed in call order, so a test checks both which stations were written
    // and their order.
    std::vector<int> Addresses() const {
        std::vector<int> out;
        for (const Call& c : calls) out.push_back(c.address);
        return out;
    }

    std::map<int, Outcome> outcomes;
    std::vector<Call> calls;
    std::function<void()> during;  // inside the step, as window events would come

private:
    Program& prog_;
    test::FakeClock& clock_;
};

class MultiDwnTest : public test::FormFixture {
protected:
    // MODBUS mode and the definition file in the source tree's data folder come first, then
    // Form1ParaDisplay fills the form from the program state.
    void SetUp() override {
        FormFixture::SetUp();
        prog.settings.ModbusMode = true;
        prog.settings.StartDir = VQ_SOURCE_DIR "/data";
        prog.settings.DefFileName = kDefFileName;
        Form1ParaDisplay(prog, form);
        // The MODBUS timer fires whenever the driver waits for window events.
        clock.onEvents = [this] { ModTimerProc(prog, engine, progress, prompts); };
    }

    // The bytes a step packed for a parameter of the current record's list.
    std::optional<std::vector<std::uint8_t>> Packed(const LineEngine::Call& call, const std::string& code) {
        // The cell offset comes from the current station's record, so every station is taken to
        // share one image layout. If any byte of the cell is not marked Chg, the parameter was not
        // packed and nullopt is returned.
        const ParaRec& p = P(code);
        const int cell = ImageOffset(St(), p);
        std::vector<std::uint8_t> out;
        for (int j = cell; j < cell + TypeWidth(p.Type); ++j) {
            const EpDatRec& r = call.image[static_cast<std::size_t>(j)];
            if (!r.Chg) return std::nullopt;
            out.push_back(r.Dat);
        }
        return out;
    }
    // High byte first: Word(200) is {0x00, 0xC8} and Word(500) is {0x01, 0xF4}.
    static std::vector<std::uint8_t> Word(std::int32_t v) {
        return {static_cast<std::uint8_t>((v >> 8) & 0xFF), static_cast<std::uint8_t>(v & 0xFF)};
    }
    // Reaches a parameter of any station, not only the current one, by its code's index from K.
    ParaRec& PAt(int station, const std::string& code) {
        return prog.stations[station].Para[static_cast<std::size_t>(K(code))];
    }
    // The end message with the account of the stations.
    std::string Ended(const std::string& report) { return Msg(msg::kMultiEnded) + "\r\n" + report; }
    std::string Stopped(const std::string& report) { return Msg(msg::kStopped) + "\r\n" + report; }

    // Appended after a report with failures: kKeepsIt for one station left, kKeepThem for several.
    static constexpr const char* kKeepsIt = "\r\nIt keeps its changes marked: tick it and Down Load again.";
    static constexpr const char* kKeepThem =
        "\r\nThey keep their changes marked: tick them and Down Load again.";

    test::FakeClock clock;
    // The engine and the views are declared before dlg, so they exist when the dialog is
    // constructed with references to them.
    LineEngine engine{prog, clock};
    NoProgress progress;
    FakeMultiView view;
    MultiDownload dlg{prog, prompts, clock, form, view};
};

// Every slot's STNO defaults to slot + 1. Slot 7 moved to address 4 collides with slot 3, so only
// slot 3 is selected. Slot 0 moved to address 10 collides with slot 9's default, so only slot 0 is
// selected.
TEST(MultiSelection, EachAddressIsWrittenOnceByItsFirstTickedSlot) {
    const struct {
        const char* name;
        std::vector<int> ticked;
        std::map<int, int> addresses;  // slot -> STNO, others keep slot + 1
        std::vector<int> selected;
    } cases[] = {
        {"distinct addresses", {0, 1, 4}, {}, {0, 1, 4}},
        {"a repeated address", {0, 1, 2, 4}, {{2, 2}}, {0, 1, 4}},
        {"the lower slot wins even when it was moved", {3, 7}, {{7, 4}}, {3}},
        {"an unticked slot with the address does not count", {5}, {{1, 6}}, {5}},
        {"a slot moved onto a later one's address", {0, 9}, {{0, 10}}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh table per case, so one case's moved addresses do not leak into the next.
        StationTable stn;
        for (const auto& [slot, stno] : c.addresses) stn[slot].STNO = static_cast<std::int16_t>(stno);
        std::vector<bool> ticked(kMultiSlots);
        for (int s : c.ticked) ticked[static_cast<std::size_t>(s)] = true;
        const std::vector<bool> sel = MultiSelection(stn, ticked);
        std::vector<int> got;
        for (int s = 0; s < kMultiSlots; ++s) {
            if (sel[static_cast<std::size_t>(s)]) got.push_back(s);
        }
        EXPECT_EQ(c.selected, got);
    }
}

TEST(MultiBar, StepIsSizedForTheStationsAndTheFinalWait) {
    // 100 timer events for one station of 4 s and the final 6 s; 180 for three; 3625 for 31 of 11.5 s.
    EXPECT_DOUBLE_EQ(10, MultiBarStep(1, 4.0));
    EXPECT_DOUBLE_EQ(1000.0 / 180, MultiBarStep(3, 4.0));
    EXPECT_DOUBLE_EQ(1000.0 / 3625, MultiBarStep(31, 11.5));
    // A step under one unit still moves the bar: four events of a quarter make one.
    const struct {
        double value;
        double step;
        double next;
    } steps[] = {{0, 10, 10},     {0, 0.25, 0.25}, {0.75, 0.25, 1.0},
                 {990, 10, 1000}, {995, 10, 1000}, {1000, 10, 1000}};
    // The last cases show the value is clamped at kMultiBarMax: 995 + 10 gives 1000, and 1000
    // stays 1000. So kMultiBarMax is 1000.
    for (const auto& s : steps) EXPECT_EQ(s.next, NextBarValue(s.value, kMultiBarMax, s.step)) << s.step;
}

// Slot 3 is moved to address 9 and the others keep slot + 1, so slot 254 shows 255.
TEST_F(MultiDwnTest, LoadShowsTheAddressEachSlotWillBeWrittenTo) {
    prog.stations[3].STNO = 9;
    dlg.Open();
    EXPECT_EQ("9", view.address[3]);
    EXPECT_EQ("1", view.address[0]);
    EXPECT_EQ("255", view.address[254]);
    EXPECT_EQ(Msg(msg::kMultiIdle), view.status);
    EXPECT_EQ(0, view.tab);
    EXPECT_FALSE(dlg.DwnFlag());
}

// Slot 2 moved to address 2 repeats slot 1's address, so the three addresses 1, 2 and 5 are
// written and slot 2 is skipped. Address 2 fails, so slots 1 and 2 turn red. Slot 0 is the current
// station, so its packed FNSV comes from the form's 0, not the 100 set here.
TEST_F(MultiDwnTest, WritesEveryAddressOnceFromItsOwnRecordThenWaitsAndEnds) {
    prog.stations[2].STNO = 2;
    for (int s : {0, 1, 2, 4}) {
        PAt(s, "FNSV").Value = 100 * (s + 1);
        prog.stations[s].UpLoaded = true;
    }
    engine.outcomes[2] = Outcome::DownloadFails;
    view.Tick({0, 1, 2, 4});
    prompts.Expect(Msg(msg::kMultiConfirm), Answer::Yes);
    prompts.Expect(
        Ended("1 of 3 stations failed.\r\nWritten: stations 1 and 5.\r\nStation 2: no answer, or a "
              "wrong one, before anything was written; it still holds its former values." +
              std::string(kKeepsIt)),
        Answer::Ok);

    dlg.DownLoad();

    EXPECT_TRUE(prompts.AllConsumed());
    ASSERT_EQ((std::vector<int>{1, 2, 5}), engine.Addresses());
    EXPECT_EQ(0, engine.calls[0].slot);
    EXPECT_EQ(1, engine.calls[1].slot);
    EXPECT_EQ(4, engine.calls[2].slot);
    EXPECT_EQ(0, PAt(0, "FNSV").Value) << "the current station's values come from the form";
    EXPECT_EQ(Word(0), Packed(engine.calls[0], "FNSV"));
    EXPECT_EQ(Word(200), Packed(engine.calls[1], "FNSV"));
    EXPECT_EQ(Word(500), Packed(engine.calls[2], "FNSV"));
    for (const auto& call : engine.calls) {
        EXPECT_TRUE(call.fixAfter);
        // These codes are checked in every call, and none of them is ever packed.
        for (const char* code : {"STNO", ":COM", "COM1", ":SCC", "PCOL"})
            EXPECT_EQ(std::nullopt, Packed(call, code)) << code << " is never written from the form";
    }
    EXPECT_EQ(lamp::kOk, view.lamps[0]);
    EXPECT_EQ(lamp::kNg, view.lamps[1]);
    EXPECT_EQ(lamp::kNg, view.lamps[2]) << "a repeated address copies the lamp of its first slot";
    EXPECT_EQ(lamp::kNone, view.lamps[3]);
    EXPECT_EQ(lamp::kOk, view.lamps[4]);
    for (int s : {0, 1, 2, 4}) EXPECT_TRUE(prog.stations[s].UpLoaded) << "its change marks stay in sight";
    EXPECT_EQ((std::vector<std::string>{"1", "2", "5"}), view.stationsShown);
    // The bar is sized for the three addresses written, not the four slots ticked.
    EXPECT_EQ(MultiBarStep(3, MultiStationSeconds(St())), view.barStep) << "three addresses";
    // The final wait follows the last step: at least kMultiFinalWaitSec, and less than half a
    // second more.
    EXPECT_GE(clock.Now() - engine.calls.back().at, kMultiFinalWaitSec);
    EXPECT_LT(clock.Now() - engine.calls.back().at, kMultiFinalWaitSec + 0.5);

    // Back to idle: nothing ticked, bar at 0, lamps as last set, the run's state undone.
    EXPECT_FALSE(dlg.DwnFlag());
    EXPECT_EQ(std::vector<bool>(kMultiSlots), view.ticked);
    EXPECT_EQ(Msg(msg::kMultiIdle), view.status);
    EXPECT_EQ(kMultiSelectedTitle, view.title);
    EXPECT_EQ("0", view.count);
    EXPECT_EQ(std::vector<bool>(kMultiTabs), view.tabOn);
    EXPECT_TRUE(view.ticksEnabled && view.downLoadEnabled);
    EXPECT_FALSE(view.barRunning || view.busy);
    EXPECT_EQ(0, view.bar);
    // The run leaves slot 0 as the current station again.
    EXPECT_EQ(0, prog.stations.CurSTNO);
    EXPECT_FALSE(prog.xfer.FixAfterMulti);
}

// After No, nothing is copied or sent. After Yes, the current station's marks spread to every
// station: station 7 gains an FNSV mark but never an STNO mark, and station 1, being packed, loses
// its marks.
TEST_F(MultiDwnTest, MarksOfTheCurrentStationReachEveryStationOnlyAfterTheConfirmation) {
    PAt(7, ":::I").WrtFlag = true;
    view.Tick({0});
    prompts.Expect(Msg(msg::kMultiConfirm), Answer::No);
    dlg.DownLoad();
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_TRUE(PAt(7, ":::I").WrtFlag) << "No to the confirmation changes nothing";
    EXPECT_FALSE(PAt(7, "FNSV").WrtFlag);
    EXPECT_TRUE(view.downLoadEnabled);
    EXPECT_FALSE(view.barRunning);
    EXPECT_FALSE(prog.xfer.FixAfterMulti);

    // Stations not written keep the copied marks until their own next download.
    view.Tick({1});
    prompts.Expect(Msg(msg::kMultiConfirm), Answer::Yes);
    prompts.Expect(Ended("Station 2 was written."), Answer::Ok);
    dlg.DownLoad();
    EXPECT_TRUE(PAt(7, "FNSV").WrtFlag);
    EXPECT_FALSE(PAt(7, "STNO").WrtFlag);
    EXPECT_FALSE(PAt(1, "FNSV").WrtFlag) << "packing clears the marks of the station written";
}

TEST_F(MultiDwnTest, ValuesOutOfRangeAreWrittenNowhere) {
    form.SetText(Box(":::P"), "2000");  // above 999.9
    // The report names the out-of-range parameter and asks whether to go on without it.
    const std::string report = Msg(msg::kRangeReportHead) + "\r\n *\"P" + Msg(msg::kRangeReportLineEnd) +
                               "\r\n\r\n" + Msg(msg::kRangeReportGoOn);
    for (const bool goOn : {false, true}) {
        SCOPED_TRACE(goOn ? "Yes to the report" : "No to the report");
        // Calls of the previous case are cleared, so the count checked below is this run's alone.
        engine.calls.clear();
        view.Tick({0, 5});
        prompts.Expect(Msg(msg::kMultiConfirm), Answer::Yes);
        prompts.Expect(report, goOn ? Answer::Yes : Answer::No);
        prompts.Expect(goOn ? Ended("All 2 stations were written: 1 and 6.") : Msg(msg::kStopped),
                       Answer::Ok);
        dlg.DownLoad();
        EXPECT_TRUE(prompts.AllConsumed());
        // After No, nothing is written and the stop message replaces the end message. After Yes,
        // both stations are written without :::P but with :::I.
        ASSERT_EQ(goOn ? 2u : 0u, engine.calls.size());
        for (const auto& call : engine.calls) {
            EXPECT_EQ(std::nullopt, Packed(call, ":::P"));
            EXPECT_NE(std::nullopt, Packed(call, ":::I"));
        }
        EXPECT_FALSE(prog.xfer.FixAfterMulti);
        EXPECT_TRUE(view.downLoadEnabled);
    }
}

// The hook presses Cancel during the first step only. The question is asked before the next
// station. OK ends the run after address 1, with no final wait and no lamp for slot 4. Cancel lets
// all three addresses be written.
TEST_F(MultiDwnTest, CancelDuringARunIsAskedAboutBeforeTheNextStation) {
    const struct {
        const char* name;
        Answer answer;
        std::vector<int> written;
        bool ended;  // the final wait and the end message
        std::string told;
    } cases[] = {
        {"OK stops",
         Answer::Ok,
         {1},
         false,
         Stopped("Written: station 1.\r\nStations 5 and 9: not written." + std::string(kKeepThem))},
        {"Cancel goes on",
         Answer::Cancel,
         {1, 5, 9},
         true,
         Ended("All 3 stations were written: 1, 5 and 9.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.calls.clear();
        bool pressed = false;
        engine.during = [&] {
            if (pressed) return;
            pressed = true;
            // The pressed flag keeps the hook to one press, since it runs again on every later
            // step.
            EXPECT_FALSE(dlg.Cancel()) << "a running dialog stays";
        };
        view.Tick({0, 4, 8});
        prompts.Expect(Msg(msg::kMultiConfirm), Answer::Yes);
        prompts.Expect(Msg(msg::kBreakQuestion), c.answer);
        prompts.Expect(c.told, Answer::Ok);
        const double t0 = clock.Now();
        dlg.DownLoad();
        EXPECT_TRUE(prompts.AllConsumed());
        EXPECT_EQ(c.written, engine.Addresses());
        // The run ended normally exactly when the elapsed time covers the final wait.
        EXPECT_EQ(c.ended, clock.Now() - t0 >= kMultiFinalWaitSec);
        EXPECT_FALSE(prog.xfer.ReqMulti);
        EXPECT_FALSE(prog.xfer.BreakReq);
        EXPECT_FALSE(view.barRunning);
        EXPECT_FALSE(dlg.DwnFlag());
        EXPECT_EQ(c.ended ? lamp::kOk : lamp::kNone, view.lamps[4]);
        // Lamps are reset so the next case's check on slot 4 sees only its own run.
        view.lamps.assign(kMultiSlots, lamp::kNone);
    }
}

TEST_F(MultiDwnTest, NoStationIsWrittenWhileTheStopQuestionIsOpen) {
    // The question's box lets window events through, the protocol timer's among them.
    class TickingPrompter final : public Prompter {
    public:
        TickingPrompter(Prompter& inner, std::function<void()> tick)
            : inner_(inner), tick_(std::move(tick)) {}
        // The comma operator runs the tick first, then asks the inner prompter and returns its
        // answer.
        Answer Ask(const Prompt& p) override { return tick_(), inner_.Ask(p); }

    private:
        Prompter& inner_;
        std::function<void()> tick_;
    } ticking(prompts, [this] { ModTimerProc(prog, engine, progress, prompts); });
    MultiDownload running(prog, ticking, clock, form, view);
    engine.during = [&] {
        // The first step presses Cancel; the returned flag is not needed here.
        if (engine.calls.size() == 1) (void)running.Cancel();
    };
    view.Tick({0, 1});
    prompts.Expect(Msg(msg::kMultiConfirm), Answer::Yes);
    prompts.Expect(Msg(msg::kBreakQuestion), Answer::Ok);
    prompts.Expect(Stopped("Written: station 1.\r\nStation 2: not written." + std::string(kKeepsIt)),
                   Answer::Ok);
    running.DownLoad();
    EXPECT_TRUE(prompts.AllConsumed());
    EXPECT_EQ(std::vector<int>{1}, engine.Addresses());
    EXPECT_EQ(lamp::kNone, view.lamps[1]);
}

// The engine reports a stop at address 5 before writing. Nothing was written and address 7 is
// never reached. The run then ends at once with the stop report: no final wait, no lamp, and the
// upload flag kept.
TEST_F(MultiDwnTest, TheEnginesOwnStopEndsTheRun) {
    prog.stations[4].UpLoaded = true;
    engine.outcomes[5] = Outcome::UserStops;
    view.Tick({4, 6});
    prompts.Expect(Msg(msg::kMultiConfirm), Answer::Yes);
    prompts.Expect(
        Stopped("No station was written.\r\nStations 5 and 7: not written." + std::string(kKeepThem)),
        Answer::Ok);
    const double t0 = clock.Now();
    dlg.DownLoad();
    EXPECT_TRUE(prompts.AllConsumed()) << "no end message, no message of the engine";
    EXPECT_LT(clock.Now() - t0, kMultiFinalWaitSec) << "no final wait";
    EXPECT_EQ(std::vector<int>{5}, engine.Addresses());
    EXPECT_EQ(lamp::kNone, view.lamps[4]);
    EXPECT_TRUE(prog.stations[4].UpLoaded);
    EXPECT_FALSE(view.barRunning);
    EXPECT_EQ(0, prog.stations.CurSTNO);
}

// A station not written whole and stored keeps every value changed marked as changed, as after a
// failed DownLoad: its controller may hold any part of them. The end message counts and names the
// stations that failed, with what each may now hold.
TEST_F(MultiDwnTest, FailedStationsKeepTheirChangeMarksAndTheEndMessageNamesThem) {
    // Slot 3 moved to address 9 is why the report names it Station 4 (address 9). Outcomes go by
    // address, so slots 1, 2, 3 and 4 fail in four different ways.
    prog.stations[3].STNO = 9;
    engine.outcomes = {{2, Outcome::DownloadFails},
                       {3, Outcome::DownloadFailsWriting},
                       {9, Outcome::FixFails},
                       {5, Outcome::DownloadFails}};
    for (int s = 1; s <= 5; ++s) {
        prog.stations[s].UpLoaded = true;
        PAt(s, "FNSV").Value = 100 * s;
        PAt(s, "FNSV").OrgValue = 7;  // what the controller was known to hold
    }
    view.Tick({0, 1, 2, 3, 4, 5});
    prompts.Expect(Msg(msg::kMultiConfirm), Answer::Yes);
    prompts.Expect(
        Ended(
            "4 of 6 stations failed.\r\nWritten: stations 1 and 6."
            "\r\nStations 2 and 5: no answer, or a wrong one, before anything was written; they still hold "
            "their former values."
            "\r\nStation 3: the line failed during the write; it may now hold a part of the new values, in "
            "its working memory only, not stored."
            "\r\nStation 4 (address 9): written, but the FIX (store) command failed; it holds the new values "
            "in its working memory only, not stored: they are lost at its next power cycle." +
            std::string(kKeepThem)),
        Answer::Ok);
    dlg.DownLoad();
    EXPECT_TRUE(prompts.AllConsumed());
    // Each failed slot keeps its new Value and its old OrgValue of 7, so the change stays marked.
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(lamp::kNg, view.lamps[static_cast<std::size_t>(s)]);
        EXPECT_EQ(100 * s, PAt(s, "FNSV").Value);
        EXPECT_EQ(7, PAt(s, "FNSV").OrgValue) << "still marked as changed";
        EXPECT_TRUE(prog.stations[s].UpLoaded) << "the marks stay in sight";
    }
    EXPECT_EQ(lamp::kOk, view.lamps[5]);
    // Slot 5 (address 6) succeeded, so OrgValue took the written value 500.
    EXPECT_EQ(500, PAt(5, "FNSV").OrgValue) << "written: no longer a change";
    // The current station, slot 0, written without fault, has no change left.
    EXPECT_EQ(P("FNSV").Value, P("FNSV").OrgValue);
}

// Stopped by the user while a station was written: the box says which stations were written, that
// the one being written may hold a part of the new values, and which were not reached. The stopped
// station keeps its marks.
TEST_F(MultiDwnTest, AStopDuringAWriteSaysWhatTheStoppedStationMayHold) {
    // Address 2 (slot 1) is stopped mid-write, and address 3 (slot 2) is never reached.
    engine.outcomes[2] = Outcome::UserStopsWriting;
    PAt(1, "FNSV").Value = 100;
    PAt(1, "FNSV").OrgValue = 7;
    view.Tick({0, 1, 2});
    prompts.Expect(Msg(msg::kMultiConfirm), Answer::Yes);
    prompts.Expect(
        Stopped("Written: station 1.\r\nStation 2: stopped during the write; it may now hold a part of "
                "the new values, in its working memory only, not stored.\r\nStation 3: not written." +
                std::string(kKeepThem)),
        Answer::Ok);
    dlg.DownLoad();
    EXPECT_TRUE(prompts.AllConsumed());
    EXPECT_EQ((std::vector<int>{1, 2}), engine.Addresses());
    // The stopped slot keeps its change mark: OrgValue is still 7 while Value is 100.
    EXPECT_EQ(7, PAt(1, "FNSV").OrgValue);
    EXPECT_FALSE(view.barRunning || view.busy);
    EXPECT_FALSE(dlg.DwnFlag());
}

// FixFails sets XferOK, yet the lamp is red because Result is CommError. The upload flag stays, so
// the marks remain.
TEST_F(MultiDwnTest, AFailedFixFrameIsARedLampButTheStationKeepsItsUpload) {
    prog.stations[0].UpLoaded = true;
    engine.outcomes[1] = Outcome::FixFails;
    view.Tick({0});
    prompts.Expect(Msg(msg::kMultiConfirm), Answer::Yes);
    prompts.Expect(
        Ended("Station 1: written, but the FIX (store) command failed; it "
              "holds the new values in its working memory only, not stored: they are lost at its next "
              "power cycle." +
              std::string(kKeepsIt)),
        Answer::Ok);
    dlg.DownLoad();
    EXPECT_EQ(lamp::kNg, view.lamps[0]);
    EXPECT_TRUE(prog.stations[0].UpLoaded);
    EXPECT_EQ(MultiBarStep(1, MultiStationSeconds(St())), view.barStep);
}

TEST_F(MultiDwnTest, TheFormShowsWhatTheControllerAtItsAddressNowHolds) {
    // Slot 7 moved to the current station's address 1 and written there; slot 0 not ticked.
    prog.stations[7].STNO = 1;
    PAt(7, ":::I").Value = 77;
    view.Tick({7});
    prompts.Expect(Msg(msg::kMultiConfirm), Answer::Yes);
    prompts.Expect(Ended("Station 8 (address 1) was written."), Answer::Ok);
    dlg.DownLoad();
    EXPECT_EQ(std::vector<int>{1}, engine.Addresses());
    EXPECT_EQ("77", Shown(":::I"));
    EXPECT_EQ(0, prog.stations.CurSTNO);
}

// With nothing ticked there is no confirmation, no run and no message.
TEST_F(MultiDwnTest, DownLoadWithNothingTickedDoesNothing) {
    dlg.DownLoad();
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_FALSE(dlg.DwnFlag());
}

// Slots 0 through 30 (kMultiMaxSelected, which the count shows as 31) span the first two tabs, as
// the tab pictures show.
TEST_F(MultiDwnTest, AThirtySecondTickIsRefused) {
    for (int s = 0; s < kMultiMaxSelected; ++s) {
        view.ticked[static_cast<std::size_t>(s)] = true;
        dlg.CountTicks(s);
    }
    EXPECT_EQ("31", view.count);
    EXPECT_EQ(kMultiSelectedTitle, view.title);
    EXPECT_EQ((std::vector<bool>{true, true, false, false, false, false, false, false, false}), view.tabOn);

    prompts.Expect(Msg(msg::kTooManyStations), Answer::Ok);
    view.ticked[200] = true;
    // The refused tick is undone on the view and the count stays at 31.
    dlg.CountTicks(200);
    EXPECT_TRUE(prompts.AllConsumed());
    EXPECT_EQ(std::nullopt, prompts.shown.back().title) << "the application's own title";
    EXPECT_FALSE(view.ticked[200]);
    EXPECT_EQ("31", view.count);
    EXPECT_FALSE(view.tabOn[6]) << "the tab's picture follows the undone tick";

    // Unticking any slot lowers the count again, so the limit holds only at the count itself.
    view.ticked[0] = false;
    dlg.CountTicks(0);
    EXPECT_EQ("30", view.count);
}

TEST_F(MultiDwnTest, AddressBoxesAreEditedOnlyWhileIdle) {
    const struct {
        int key;
        int kept;
    } keys[] = {{'5', '5'}, {8, 8}, {'a', 0}, {13, 0}, {'-', 0}};
    for (const auto& k : keys) EXPECT_EQ(k.kept, dlg.FilterAddressKey(k.key)) << k.key;

    const struct {
        const char* typed;
        std::optional<int> message;
        int stno;
    } texts[] = {{"7", std::nullopt, 7},
                 {"0017", std::nullopt, 17},
                 {"", msg::kNotANumber, 1},
                 {"0", msg::kStationNoRange, 1},
                 {"300", msg::kStationNoRange, 255}};
    for (const auto& t : texts) {
        if (t.message) prompts.Expect(Msg(*t.message), Answer::Ok);
        dlg.CommitAddress(3, t.typed);
        EXPECT_EQ(t.stno, prog.stations[3].STNO) << t.typed;
        EXPECT_EQ(std::to_string(t.stno), view.address[3]);
    }
    EXPECT_TRUE(prompts.AllConsumed());

    // During a run: keys are refused, a commit leaves the address at 255, and AdvanceBar moves 0
    // by the step 3 to 3. Ticks and Down Load are disabled and the status shows the running text.
    engine.during = [&] {
        EXPECT_TRUE(dlg.DwnFlag());
        EXPECT_EQ(0, dlg.FilterAddressKey('5'));
        dlg.CommitAddress(3, "9");
        EXPECT_EQ(255, prog.stations[3].STNO);
        EXPECT_EQ(3, dlg.AdvanceBar(0, kMultiBarMax, 3));
        EXPECT_FALSE(view.ticksEnabled || view.downLoadEnabled);
        EXPECT_EQ(kMultiRunning, view.status);
    };
    view.Tick({0});
    prompts.Expect(Msg(msg::kMultiConfirm), Answer::Yes);
    prompts.Expect(Ended("Station 1 was written."), Answer::Ok);
    dlg.DownLoad();
    EXPECT_EQ(1u, engine.calls.size());
    // Idle, AdvanceBar returns 0, and Cancel returns true to close.
    EXPECT_EQ(0, dlg.AdvanceBar(0, kMultiBarMax, 3)) << "the bar moves only during a run";
    EXPECT_TRUE(dlg.Cancel()) << "idle, Cancel closes";
}

// The bar of a whole run of 31 stations, over the MODBUS engine and controllers that answer at
// once, on the test clock: the bar's timer moves it every 100 ms of that clock, as the dialog's does
// while the run's waits handle window events. It is full when the run ends, also when the last
// station does not answer, whose step ends early.
TEST_F(MultiDwnTest, TheBarIsFullWhenTheRunEnds) {
    for (const bool lastAnswers : {true, false}) {
        SCOPED_TRACE(lastAnswers ? "every station answers" : "the last station does not answer");
        std::vector<int> slots;
        // Every eighth slot: 0, 8, …, 240. Each keeps its default address, so all 31 addresses
        // differ.
        for (int s = 0; s < kMultiMaxSelected; ++s) slots.push_back(8 * s);
        const int silent = prog.stations[slots.back()].STNO;
        test::FakeSerialPort port{clock};
        test::FakeModbusController line;
        if (!lastAnswers) {
            // Frames whose first byte is the silent address get a default Reply. The rest return
            // nullopt, and the controller answers them.
            line.fault = [silent](const Bytes& req, int) -> std::optional<test::FakeSerialPort::Reply> {
                if (req[0] == silent) return test::FakeSerialPort::Reply{};
                return std::nullopt;
            };
        }
        port.respond = [&line](const Bytes& req) { return line(req); };
        ModbusEngine modbus(prog, port, clock, prompts);
        double position = 0;
        double nextEvent = 0;
        // The bar's first event comes one timer period after the bar starts.
        view.barStarted = [&] { nextEvent = clock.Now() + kMultiBarTimerMs / 1000.0; };
        // Only the highest position the dialog sets is kept.
        view.barRaised = [&](double p) { position = std::max(position, p); };
        clock.onEvents = [&] {
            // Before each protocol tick, one bar event is applied for every timer period that has
            // passed, so the bar moves by the clock even across long waits.
            for (; view.barRunning && clock.Now() >= nextEvent; nextEvent += kMultiBarTimerMs / 1000.0)
                position = NextBarValue(position, kMultiBarMax, view.barStep);
            ModTimerProc(prog, modbus, progress, prompts);
        };
        // The bar shows its position rounded.
        const auto shown = [&] { return static_cast<int>(std::lround(position)); };
        std::vector<int> done;  // the bar's value as each station ends
        // Each lamp marks a station's end and records the rounded bar at that moment.
        view.lampSet = [&](int) { done.push_back(shown()); };
        int atEnd = -1;
        prompts.onShow = [&](const Prompt& p) {
            // Captures the bar as the end message appears.
            if (p.text.starts_with(Msg(msg::kMultiEnded))) atEnd = shown();
        };
        view.ticked.assign(kMultiSlots, false);
        for (int s : slots) view.ticked[static_cast<std::size_t>(s)] = true;
        prompts.Expect(Msg(msg::kMultiConfirm), Answer::Yes);
        // Any text is accepted for the end message.
        prompts.Expect(std::nullopt, Answer::Ok);  // the end message
        const double t0 = clock.Now();
        dlg.DownLoad();

        ASSERT_TRUE(prompts.AllConsumed());
        for (int s : slots) {
            ASSERT_EQ(lastAnswers || s != slots.back() ? lamp::kOk : lamp::kNg,
                      view.lamps[static_cast<std::size_t>(s)])
                << s;
        }
        ASSERT_EQ(slots.size(), done.size());
        // Each station ends with the bar at its share of the run, short of the end until the last.
        const int n = static_cast<int>(done.size());
        // With n = 31, station i must end with the bar above 1000·(i−1)/31 and at most 1000·i/31
        // (integer division). For i = 1 that is above 0 and at most 32.
        for (int i = 1; i < n; ++i) {
            SCOPED_TRACE("station " + std::to_string(i));
            EXPECT_GT(done[static_cast<std::size_t>(i - 1)], kMultiBarMax * (i - 1) / n);
            EXPECT_LE(done[static_cast<std::size_t>(i - 1)], kMultiBarMax * i / n);
        }
        if (lastAnswers) {
            // The last station's lamp is at 950 or more when it answers.
            EXPECT_GE(done.back(), kMultiBarMax * 95 / 100);
            // The run took the time the bar was sized for.
            const double planned = n * MultiStationSeconds(St()) + kMultiFinalWaitSec;
            // Each station's planned seconds plus the final wait make up the run's time, within
            // half a second.
            EXPECT_NEAR(planned, clock.Now() - t0, 0.5);
        } else {
            // The silent station's step ends early, so its lamp comes below 1000·30/31 = 967.
            EXPECT_LT(done.back(), kMultiBarMax * (n - 1) / n) << "the silent station ended early";
        }
        EXPECT_LT(done.back(), kMultiBarMax);
        // The bar is short of full at the last lamp, but full at the end message: the final wait
        // fills the rest.
        EXPECT_EQ(kMultiBarMax, atEnd);
        // Hooks and lamps are cleared so the second pass starts as the first did.
        prompts.onShow = nullptr;
        view.lamps.assign(kMultiSlots, lamp::kNone);
    }
}

}  // namespace
}  // namespace vq
