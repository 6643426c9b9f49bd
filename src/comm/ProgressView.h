#pragma once

#include <string>

namespace vq {

// Label texts of the progress dialog.
inline constexpr const char* kProgressWait = "Wait a minute";
inline constexpr const char* kProgressWriting = "Wait a minute for writing to RAM.";
inline constexpr const char* kProgressFixing = "Now Fixing";

// The progress dialog as the protocol tick and the loader operations drive it. Its Break button sets
// BreakReq; its bar advances by time, not by data, every 100 ms once a step has been set.
class ProgressView {
public:
    virtual ~ProgressView() = default;

    // Creates the dialog with its caption, "Wait a minute" and a visible Break button, the bar at 0
    // and the bar timer stopped. Does nothing when it is loaded already, so a label set earlier stays.
    virtual void Load() = 0;
    [[nodiscard]] virtual bool IsLoaded() const = 0;
    virtual void SetLabel(const std::string& text) = 0;
    virtual void SetBreakVisible(bool visible) = 0;
    // The quotient of the bar's maximum by the expected number of timer events; the dialog rounds it.
    // Starts the 100 ms bar timer.
    virtual void SetStep(double step) = 0;
    virtual void Show() = 0;
    // Out of sight before a box that ends the transfer: the box would sit over a bar that no longer
    // moves. Stays loaded until Unload.
    virtual void Hide() = 0;
    // Keeps the dialog above other windows (the download asks this before its request).
    virtual void SetOnTop(bool onTop) = 0;
    // Destroys the dialog; never refused. Releases the main window from staying on top.
    virtual void Unload() = 0;
};

}  // namespace vq
