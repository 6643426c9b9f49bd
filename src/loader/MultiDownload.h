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

// The bar's step as Timer2's Tag, the decimal text of a part of the bar a timer event: sized for
// `stations` stations of `stationSec` each and the final 6 s, so that the bar stands near its end
// when the last station is done and fills during the final wait.
[[nodiscard]] std::string MultiBarTag(int stations, double stationSec);

// One bar timer event: the position moved by the Tag, whole or not (a long run moves less than one
// unit an event), and held at the maximum once it would pass it. The bar shows it rounded.
[[nodiscard]] double NextBarValue(double value, int maximum, const std::string& stepTag);

// The run: after message 27 the current station's form is collected with its write marks (message 9
// on values out of range; after Yes none of them is written anywhere), the marks are copied to every
// station, and each selected slot's record is written through the MODBUS tick to its own address,
// followed by the FIX frame; its lamp shows the outcome and a slot with a repeated address copies the
// lamp of the last slot before it with that address. A Cancel is asked about (message 0); OK ends
// the run without the final 6 s and message 30. CurSTNO is restored and FixAfterMulti cleared in
// every outcome.
void MultiDwnLMain(Program& prog, Prompter& prompter, Clock& clock, ParaFormControls& form,
                   MultiDwnView& dlg);

// The multi-station dialog's handlers: idle, the boxes are editable and the ticks counted; during a
// run (DwnFlag) keys in the address boxes are dropped and Cancel asks the run to stop.
class MultiDownload {
public:
    MultiDownload(Program& prog, Prompter& prompter, Clock& clock, ParaFormControls& form,
                  MultiDwnView& view);

    // Each address box shows the address its slot's record will be written to.
    void Form_Load();
    // A tick set or cleared by the user: the tab's picture and the count; a 32nd tick is refused with
    // message 26.
    void Check1_Click(int index) { SelCount_Disp(index); }
    // The key to keep, 0 to drop it: digits and BackSpace while idle, nothing during a run.
    [[nodiscard]] int Text1_KeyPress(int keyAscii) const;
    // The typed address made valid (messages 12 and 14) into the box and the slot's STNO, where it
    // stays for the rest of the program run.
    void Text1_LostFocus(int index, const std::string& text);
    // "Down Load": a run of the ticked slots, then every slot unticked and the bar at 0.
    void Command1_Click();
    // "Cancel", and the close box: true when the dialog is to close (idle); during a run it asks the
    // run to stop and the dialog stays.
    [[nodiscard]] bool Command3_Click();
    // The bar's position after one timer event; unchanged while idle.
    [[nodiscard]] double Timer2_Timer(double value, int maximum, const std::string& stepTag) const;

    [[nodiscard]] bool DwnFlag() const { return dwnFlag_; }

private:
    void SelCount_Disp(int index);
    [[nodiscard]] bool AnyTicked() const;

    Program& prog_;
    Prompter& prompter_;
    Clock& clock_;
    ParaFormControls& form_;
    MultiDwnView& view_;
    bool dwnFlag_ = false;
};

}  // namespace vq
