#pragma once

#include <string>

#include "params/ParaFormControls.h"

namespace vq {

// The multi-station dialog as its logic and the run drive it. Slot i (0 to 254) stands for
// station number i + 1 and record STN(i); tab t (0 to 8) holds slots 30t to 30t + 29.
class MultiDwnView {
public:
    virtual ~MultiDwnView() = default;

    [[nodiscard]] virtual bool Ticked(int slot) const = 0;
    // Sets the tick only; the caller counts the ticks again.
    virtual void SetTicked(int slot, bool ticked) = 0;
    virtual void SetTicksEnabled(bool enabled) = 0;
    virtual void SetAddressText(int slot, const std::string& text) = 0;
    [[nodiscard]] virtual Rgb Lamp(int slot) const = 0;
    virtual void SetLamp(int slot, Rgb colour) = 0;
    // The tab's picture: "ON" while one of its slots is ticked, else "OFF".
    virtual void SetTabPicture(int tab, bool on) = 0;
    virtual void ShowTab(int tab) = 0;
    // The count line: "Selected:" and the number of ticked slots, or "Station No:" and the station
    // being written.
    virtual void SetCountCaption(const std::string& title, const std::string& value) = 0;
    // The status line: the idle text (kMultiIdle) or "Wait a minute" during a run.
    virtual void SetStatus(const std::string& text) = 0;
    // The "Down Load" button.
    virtual void SetDownLoadEnabled(bool enabled) = 0;
    // Moves the bar by `step` (a part of its maximum) every 100 ms until StopBar.
    virtual void StartBar(double step) = 0;
    // Moves the bar on to `position` unless it already stands there or further.
    virtual void RaiseBar(double position) = 0;
    virtual void StopBar() = 0;
    virtual void ResetBar() = 0;
    virtual void SetBusyCursor(bool busy) = 0;
};

}  // namespace vq
