#pragma once

#include <string>

#include "params/ParaFormControls.h"

namespace vq {

// The multi-station dialog as its handlers and the run drive it. Slot i (0 to 254) stands for
// station number i + 1 and record STN(i); tab t (0 to 8) holds slots 30t to 30t + 29.
class MultiDwnView {
public:
    virtual ~MultiDwnView() = default;

    [[nodiscard]] virtual bool Ticked(int slot) const = 0;
    // Sets the tick only; the caller runs what a click would run.
    virtual void SetTicked(int slot, bool ticked) = 0;
    virtual void SetTicksEnabled(bool enabled) = 0;
    virtual void SetAddressText(int slot, const std::string& text) = 0;
    [[nodiscard]] virtual Rgb Lamp(int slot) const = 0;
    virtual void SetLamp(int slot, Rgb colour) = 0;
    // The tab's picture: "ON" while one of its slots is ticked, else "OFF".
    virtual void SetTabPicture(int tab, bool on) = 0;
    virtual void ShowTab(int tab) = 0;
    // Label5 and LabelDL: "Selected:" and the count, or "Station No:" and the station being written.
    virtual void SetCountCaption(const std::string& title, const std::string& value) = 0;
    // Label1.
    virtual void SetStatus(const std::string& text) = 0;
    // Command1, "Down Load".
    virtual void SetDownLoadEnabled(bool enabled) = 0;
    // The bar timer at 100 ms with its step as text (Timer2's Tag), or stopped.
    virtual void StartBar(const std::string& stepTag) = 0;
    virtual void StopBar() = 0;
    virtual void ResetBar() = 0;
    virtual void SetBusyCursor(bool busy) = 0;
};

}  // namespace vq
