#pragma once

namespace vq {

// What the loader operations do to the main window while they wait for a transfer.
class MainWindowHandle {
public:
    virtual ~MainWindowHandle() = default;
    virtual void SetMainEnabled(bool enabled) = 0;
    virtual void SetBusyCursor(bool busy) = 0;
    // Keeps the main window above other windows while a download writes, so that the user sees it
    // running; released when the progress window goes and when the download ends.
    virtual void SetOnTop(bool /*onTop*/) {}
};

}  // namespace vq
