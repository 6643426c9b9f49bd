#pragma once

namespace vq {

// What the loader operations do to the main window while they wait for a transfer.
class MainWindowHandle {
public:
    virtual ~MainWindowHandle() = default;
    virtual void SetMainEnabled(bool enabled) = 0;
    virtual void SetBusyCursor(bool busy) = 0;
};

}  // namespace vq
