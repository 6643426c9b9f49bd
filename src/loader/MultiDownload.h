#pragma once

#include <string>
#include <vector>

#include "core/Program.h"
#include "loader/MultiDwnView.h"
#include "params/ParaFormControls.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

namespace vq {

inline constexpr int kMultiSlots = 255;
inline constexpr int kMultiSlotsPerTab = 30;
inline constexpr int kMultiTabs = 9;
inline constexpr int kMultiMaxSelected = 31;
inline constexpr int kMultiBarMax = 1000;
inline constexpr int kMultiBarTimerMs = 100;
inline constexpr double kMultiFinalWaitSec = 6.0;

inline constexpr const char* kMultiSelectedTitle = "Selected:";
inline constexpr const char* kMultiStationTitle = "Station No:";
inline constexpr const char* kMultiRunning = "Wait a minute";

// Lamp colours of a slot: its last write succeeded, failed, or none has been made yet.
namespace lamp {
inline constexpr Rgb kOk = colour::kLightGreen;
inline constexpr Rgb kNg{255, 0, 0};
inline constexpr Rgb kNone = colour::kWhite;
}  // namespace lamp

// The slots a run writes: each ticked slot whose address no lower ticked slot has, so every address
// is written once, by its first ticked slot.
[[nodiscard]] std::vector<bool> MultiSelection(const StationTable& stn, const std::vector<bool>& ticked);

// The time one station of a run takes: the waits of its step over the current station's region
// (the stations share the definition), and the wait for the protocol tick that serves it.
[[nodiscard]] double MultiStationSeconds(const StationRec& st);

// The part of the bar one timer event adds: sized for `stations` stations of `stationSec` each and
// the final wait, so that the bar stands near its end when the last station is done and fills
// during the final wait.
[[nodiscard]] double MultiBarStep(int stations, double stationSec);

// Where the bar stands, at least, once `done` of the run's `stations` are written: their share of
// the time the bar was sized for. A station that ended early (one that does not answer) does not
// hold the bar back.
[[nodiscard]] double MultiBarAfter(int done, int stations, double stationSec);

// One bar timer event: the position moved by the step, whole or not (a long run moves less than one
// unit an event), and held at the maximum once it would pass it. The bar shows it rounded.
[[nodiscard]] double NextBarValue(double value, int maximum, double step);

// The run: once confirmed (kMultiConfirm) the current station's form is collected with its write
// marks (values out of range are reported, kRangeReportGoOn; after Yes none of them is written
// anywhere), the marks are copied to every station, and each selected slot's record is written
// through the MODBUS tick to its own address, followed by the FIX frame; its lamp shows the outcome
// and a slot with a repeated address copies the lamp of the last slot before it with that address.
// A station not written whole and stored keeps its values marked as changed, as a failed DownLoad
// does. The bar is full when the run ends; the end message (kMultiEnded) says which stations were
// written and, for each that failed, what its controller may now hold. A Cancel is asked about
// (kBreakQuestion); OK ends the run without the final wait, with kStopped and the same account of
// the stations. CurSTNO is restored and FixAfterMulti cleared in every outcome.
void MultiDwnLMain(Program& prog, Prompter& prompter, Clock& clock, ParaFormControls& form,
                   MultiDwnView& dlg);

// What the multi-station dialog does with the user's input: idle, the address boxes are editable
// and the ticks counted; during a run (DwnFlag) keys in the address boxes are dropped and Cancel
// asks the run to stop.
class MultiDownload {
public:
    MultiDownload(Program& prog, Prompter& prompter, Clock& clock, ParaFormControls& form,
                  MultiDwnView& view);

    // The dialog opening: each address box shows the address its slot's record will be written to.
    void Open();
    // After slot's tick was set or cleared: its tab's picture and the count of ticked slots; a 32nd
    // tick is undone (kTooManyStations).
    void CountTicks(int slot);
    // The key typed in an address box, 0 to drop it: digits and BackSpace while idle, nothing during
    // a run.
    [[nodiscard]] int FilterAddressKey(int keyAscii) const;
    // The address typed for slot, made valid (kNotANumber, kStationNoRange), into its box and the
    // slot's STNO, where it stays for the rest of the program run. Nothing during a run.
    void CommitAddress(int slot, const std::string& text);
    // "Down Load": a run of the ticked slots, then every slot unticked and the bar at 0.
    void DownLoad();
    // "Cancel", and the close box: true when the dialog is to close (idle); during a run it asks the
    // run to stop and the dialog stays.
    [[nodiscard]] bool Cancel();
    // The bar's position one timer event later; unchanged while idle.
    [[nodiscard]] double AdvanceBar(double position, int maximum, double step) const;

    [[nodiscard]] bool DwnFlag() const { return dwnFlag_; }

private:
    [[nodiscard]] bool AnyTicked() const;

    Program& prog_;
    Prompter& prompter_;
    Clock& clock_;
    ParaFormControls& form_;
    MultiDwnView& view_;
    bool dwnFlag_ = false;
};

}  // namespace vq
