#include "loader/MultiDownload.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "comm/ModbusEngine.h"
#include "comm/Waits.h"
#include "core/Messages.h"
#include "loader/DefLoader.h"
#include "loader/Download.h"
#include "params/FormDisplay.h"
#include "params/FormToRec.h"
#include "params/ParaMask.h"

namespace vq {
namespace {

// How a selected station came out of the run, as its end message tells it.
enum class StationEnd {
    Written,          // written and its FIX frame sent
    NotWritten,       // a communication error before anything was written
    LineLostWriting,  // a communication error once a part was written
    NotStored,        // written whole, its FIX frame failed
    StoppedWriting,   // the user stopped it once a part was written
    Left,             // not reached, or stopped before anything was written
};

struct StationOutcome {
    int slot;
    int address;
    StationEnd end;
};

StationEnd EndOf(const Transfer& x) {
    switch (x.Result) {
        case MultiResult::Done:
            return StationEnd::Written;
        case MultiResult::CommError:
            if (x.XferOK) return StationEnd::NotStored;
            return x.Written ? StationEnd::LineLostWriting : StationEnd::NotWritten;
        case MultiResult::Stopped:
            break;
    }
    return x.Written ? StationEnd::StoppedWriting : StationEnd::Left;
}

// "2, 3 and 9 (address 7)": the slots' station numbers, and the address each was written to where
// that differs.
std::string Numbers(const std::vector<StationOutcome>& list) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += i + 1 == list.size() ? " and " : ", ";
        out += std::to_string(list[i].slot + 1);
        if (list[i].address != list[i].slot + 1) out += " (address " + std::to_string(list[i].address) + ")";
    }
    return out;
}

// "station 2", "Stations 2 and 3".
std::string StationList(const std::vector<StationOutcome>& list, bool capital) {
    return std::string(capital ? "Station" : "station") + (list.size() > 1 ? "s " : " ") + Numbers(list);
}

// The lines after the end message (kMultiEnded), or after kStopped when the user stopped the run:
// which stations were written and, for each of the others, what its controller now holds.
std::string RunReport(const std::vector<StationOutcome>& outcomes, bool stopped) {
    const auto with = [&](StationEnd end) {
        std::vector<StationOutcome> out;
        std::copy_if(outcomes.begin(), outcomes.end(), std::back_inserter(out),
                     [end](const StationOutcome& o) { return o.end == end; });
        return out;
    };
    const std::vector<StationOutcome> written = with(StationEnd::Written);
    std::string text;
    if (!stopped && written.size() == outcomes.size()) {
        if (written.size() == 1) return "\r\n" + StationList(written, true) + " was written.";
        return "\r\nAll " + std::to_string(written.size()) + " stations were written: " + Numbers(written) +
               ".";
    }
    if (!stopped && outcomes.size() > 1) {
        text += "\r\n" + std::to_string(outcomes.size() - written.size()) + " of " +
                std::to_string(outcomes.size()) + " stations failed.";
    }
    if (!written.empty()) {
        text += "\r\nWritten: " + StationList(written, false) + ".";
    } else if (stopped) {
        text += "\r\nNo station was written.";
    }

    // What each kind of end leaves in the controller, for one station and for several.
    const struct {
        StationEnd end;
        const char* one;
        const char* several;
    } kinds[] = {
        {StationEnd::NotWritten,
         ": no answer, or a wrong one, before anything was written; it still holds its former values.",
         ": no answer, or a wrong one, before anything was written; they still hold their former values."},
        {StationEnd::LineLostWriting,
         ": the line failed during the write; it may now hold a part of the new values, in its working "
         "memory only, not stored.",
         ": the line failed during the write; they may now hold a part of the new values, in their working "
         "memory only, not stored."},
        {StationEnd::NotStored,
         ": written, but the FIX (store) command failed; it holds the new values in its working memory only, "
         "not stored: they are lost at its next power cycle.",
         ": written, but the FIX (store) command failed; they hold the new values in their working memory "
         "only, not stored: they are lost at their next power cycle."},
        {StationEnd::StoppedWriting,
         ": stopped during the write; it may now hold a part of the new values, in its working memory only, "
         "not stored.",
         ": stopped during the write; they may now hold a part of the new values, in their working memory "
         "only, not stored."},
        {StationEnd::Left, ": not written.", ": not written."},
    };
    std::size_t others = 0;
    for (const auto& k : kinds) {
        const std::vector<StationOutcome> list = with(k.end);
        if (list.empty()) continue;
        others += list.size();
        text += "\r\n" + StationList(list, true) + (list.size() == 1 ? k.one : k.several);
    }
    if (others == 1) text += "\r\nIt keeps its changes marked: tick it and Down Load again.";
    if (others > 1) text += "\r\nThey keep their changes marked: tick them and Down Load again.";
    return text;
}

std::vector<std::int32_t> HeldValues(const StationRec& st) {
    std::vector<std::int32_t> held;
    for (const ParaRec& p : st.Para) held.push_back(p.OrgValue);
    return held;
}

// Every station is written from its own record; only what to write comes from the current one.
void CopyMarks(StationTable& stn) {
    const StationRec& cur = stn.Cur();
    for (int s = 0; s < kMultiSlots; ++s) {
        if (s == stn.CurSTNO) continue;
        StationRec& st = stn[s];
        for (int k = 0; k < kParaCount; ++k) {
            st.Para[static_cast<std::size_t>(k)].WrtFlag = cur.Para[static_cast<std::size_t>(k)].WrtFlag;
        }
    }
}

// Hands the current station to the MODBUS tick and waits for it. False when the user stopped the run
// meanwhile: the request is withdrawn and the station not written.
bool RequestStation(Program& prog, Prompter& prompter, Clock& clock) {
    Transfer& x = prog.xfer;
    x.ReqMulti = true;
    while (x.ReqMulti) {
        if (x.BreakReq) {
            x.BreakReq = false;
            // Held back while the question is open: its box lets the protocol timer through, and a
            // station written meanwhile would be one the user is about to stop.
            x.ReqMulti = false;
            if (ShowMsg(prompter, prog, msg::kBreakQuestion, Buttons::OkCancel) == Answer::Ok) return false;
            x.ReqMulti = true;
        }
        clock.WaitForEvents();
    }
    return true;
}

// The colour of the last slot before s with its address, ticked or not.
Rgb RepeatedLamp(const StationTable& stn, const MultiDwnView& dlg, int s) {
    Rgb colour = dlg.Lamp(s);
    for (int t = 0; t < s; ++t) {
        if (stn[t].STNO == stn[s].STNO) colour = dlg.Lamp(t);
    }
    return colour;
}

// What the bar is sized for.
struct BarPlan {
    int stations;
    double stationSec;
};

// Writes the selected slots in ascending order, each one's outcome into `outcomes`. False when the
// user stopped the run; the slots not reached are then left.
bool WriteStations(Program& prog, Prompter& prompter, Clock& clock, ParaFormControls& form, MultiDwnView& dlg,
                   const std::vector<bool>& ticked, const std::vector<bool>& sel, int saved, BarPlan plan,
                   std::vector<StationOutcome>& outcomes) {
    StationTable& stn = prog.stations;
    int done = 0;
    bool stopped = false;
    for (int s = 0; s < kMultiSlots; ++s) {
        stn.CurSTNO = static_cast<std::int16_t>(s);
        if (!sel[static_cast<std::size_t>(s)]) {
            if (ticked[static_cast<std::size_t>(s)] && !stopped) dlg.SetLamp(s, RepeatedLamp(stn, dlg, s));
            continue;
        }
        StationOutcome& outcome = outcomes.emplace_back(StationOutcome{s, stn[s].STNO, StationEnd::Left});
        if (stopped) continue;
        dlg.ShowTab(s / kMultiSlotsPerTab);
        dlg.SetCountCaption(kMultiStationTitle, std::to_string(s + 1));
        LoadDefCur(prog, prompter, prog.settings.DefFileName);
        // What the controller was known to hold, for a station that is not written whole: it may hold
        // a part of the new values, so every value changed stays marked as changed, as after a failed
        // DownLoad.
        const std::vector<std::int32_t> held = HeldValues(stn[s]);
        if (!RequestStation(prog, prompter, clock)) {
            stopped = true;
            continue;
        }
        outcome.end = EndOf(prog.xfer);
        if (outcome.end != StationEnd::Written) {
            for (std::size_t k = 0; k < held.size(); ++k) stn[s].Para[k].OrgValue = held[k];
        }
        switch (prog.xfer.Result) {
            case MultiResult::Stopped:
                stopped = true;
                continue;
            case MultiResult::CommError:
                dlg.SetLamp(s, lamp::kNg);
                break;
            case MultiResult::Done:
                dlg.SetLamp(s, lamp::kOk);
                // The controller behind the form's station now holds this record.
                if (stn[s].STNO == stn[saved].STNO) {
                    Form1ParaDisplay(prog, form);
                    ParaMaskDisplay(prog, form);
                }
                break;
        }
        dlg.RaiseBar(MultiBarAfter(++done, plan.stations, plan.stationSec));
    }
    return !stopped;
}

void RunStations(Program& prog, Prompter& prompter, Clock& clock, ParaFormControls& form, MultiDwnView& dlg,
                 int saved) {
    CopyMarks(prog.stations);
    dlg.SetBusyCursor(true);
    std::vector<bool> ticked(kMultiSlots);
    for (int s = 0; s < kMultiSlots; ++s) ticked[static_cast<std::size_t>(s)] = dlg.Ticked(s);
    const std::vector<bool> sel = MultiSelection(prog.stations, ticked);
    const BarPlan plan{static_cast<int>(std::count(sel.begin(), sel.end(), true)),
                       MultiStationSeconds(prog.Cur())};
    dlg.StartBar(MultiBarStep(plan.stations, plan.stationSec));
    std::vector<StationOutcome> outcomes;
    if (WriteStations(prog, prompter, clock, form, dlg, ticked, sel, saved, plan, outcomes)) {
        WaitSec(clock, kMultiFinalWaitSec);
        // Full however long the steps took and however many timer events came.
        dlg.RaiseBar(kMultiBarMax);
        dlg.SetBusyCursor(false);
        ShowText(prompter, prog, prog.Msg(msg::kMultiEnded) + RunReport(outcomes, false));
    } else {
        dlg.StopBar();
        dlg.SetBusyCursor(false);
        ShowText(prompter, prog, prog.Msg(msg::kStopped) + RunReport(outcomes, true));
    }
    dlg.StopBar();
}

}  // namespace

std::vector<bool> MultiSelection(const StationTable& stn, const std::vector<bool>& ticked) {
    std::vector<bool> sel = ticked;
    sel.resize(kMultiSlots);
    for (int s = 0; s < kMultiSlots; ++s) {
        if (!sel[static_cast<std::size_t>(s)]) continue;
        for (int t = s + 1; t < kMultiSlots; ++t) {
            if (stn[t].STNO == stn[s].STNO) sel[static_cast<std::size_t>(t)] = false;
        }
    }
    return sel;
}

double MultiStationSeconds(const StationRec& st) {
    return MultiStepSeconds(st.StartAdr, st.EndAdr) + kMultiBarTimerMs / 1000.0;
}

double MultiBarStep(int stations, double stationSec) {
    const double events = (stations * stationSec + kMultiFinalWaitSec) * 1000.0 / kMultiBarTimerMs;
    return kMultiBarMax / events;
}

double MultiBarAfter(int done, int stations, double stationSec) {
    return kMultiBarMax * done * stationSec / (stations * stationSec + kMultiFinalWaitSec);
}

double NextBarValue(double value, int maximum, double step) {
    return maximum < value + step ? maximum : value + step;
}

void MultiDwnLMain(Program& prog, Prompter& prompter, Clock& clock, ParaFormControls& form,
                   MultiDwnView& dlg) {
    dlg.SetDownLoadEnabled(false);
    const int saved = prog.stations.CurSTNO;
    if (ShowMsg(prompter, prog, msg::kMultiConfirm, Buttons::YesNo) == Answer::Yes) {
        prog.xfer.FixAfterMulti = true;
        // A Break pressed after the last check of an earlier transfer must not stop this run.
        prog.xfer.BreakReq = false;
        if (CollectMarks(prog, prompter, form)) RunStations(prog, prompter, clock, form, dlg, saved);
    }
    dlg.SetDownLoadEnabled(true);
    prog.stations.CurSTNO = static_cast<std::int16_t>(saved);
    prog.xfer.FixAfterMulti = false;
    dlg.SetBusyCursor(false);
}

MultiDownload::MultiDownload(Program& prog, Prompter& prompter, Clock& clock, ParaFormControls& form,
                             MultiDwnView& view)
    : prog_(prog), prompter_(prompter), clock_(clock), form_(form), view_(view) {}

void MultiDownload::Open() {
    // The run writes to the address in the record, which an earlier opening may have changed: the
    // box shows that address, not the slot's number.
    for (int i = 0; i < kMultiSlots; ++i) view_.SetAddressText(i, std::to_string(prog_.stations[i].STNO));
    view_.ShowTab(0);
    view_.SetStatus(prog_.Msg(msg::kMultiIdle));
    dwnFlag_ = false;
}

void MultiDownload::CountTicks(int slot) {
    const int tab = slot / kMultiSlotsPerTab;
    const int last = std::min(tab * kMultiSlotsPerTab + kMultiSlotsPerTab, kMultiSlots);
    bool any = false;
    for (int i = tab * kMultiSlotsPerTab; i < last; ++i) any = any || view_.Ticked(i);
    view_.SetTabPicture(tab, any);

    int count = 0;
    for (int i = 0; i < kMultiSlots && count <= kMultiMaxSelected; ++i) {
        if (view_.Ticked(i)) ++count;
    }
    if (count > kMultiMaxSelected) {
        ShowMsgDefaultTitle(prompter_, prog_, msg::kTooManyStations);
        view_.SetTicked(slot, false);
        CountTicks(slot);  // the untick is counted as the user's would be
        count = kMultiMaxSelected;
    }
    view_.SetCountCaption(kMultiSelectedTitle, std::to_string(count));
}

bool MultiDownload::AnyTicked() const {
    for (int i = 0; i < kMultiSlots; ++i) {
        if (view_.Ticked(i)) return true;
    }
    return false;
}

int MultiDownload::FilterAddressKey(int keyAscii) const {
    return dwnFlag_ ? 0 : KeyNumOnly(keyAscii);
}

void MultiDownload::CommitAddress(int slot, const std::string& text) {
    if (dwnFlag_) return;
    const std::int32_t n = ChkStnoText(prog_, prompter_, text);
    view_.SetAddressText(slot, std::to_string(n));
    prog_.stations[slot].STNO = static_cast<std::int16_t>(n);
}

void MultiDownload::DownLoad() {
    if (dwnFlag_ || !AnyTicked()) return;
    view_.SetStatus(kMultiRunning);
    dwnFlag_ = true;
    view_.SetTicksEnabled(false);
    view_.SetDownLoadEnabled(false);

    MultiDwnLMain(prog_, prompter_, clock_, form_, view_);

    view_.SetStatus(prog_.Msg(msg::kMultiIdle));
    dwnFlag_ = false;
    view_.SetDownLoadEnabled(true);
    for (int i = 0; i < kMultiSlots; ++i) {
        if (!view_.Ticked(i)) continue;
        view_.SetTicked(i, false);
        CountTicks(i);
    }
    view_.SetTicksEnabled(true);
    view_.ResetBar();
}

bool MultiDownload::Cancel() {
    if (!dwnFlag_) return true;
    prog_.xfer.BreakReq = true;
    return false;
}

double MultiDownload::AdvanceBar(double position, int maximum, double step) const {
    return dwnFlag_ ? NextBarValue(position, maximum, step) : position;
}

}  // namespace vq
