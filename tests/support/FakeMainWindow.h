#pragma once

#include <vector>

#include "core/MainWindowHandle.h"

namespace vq::test {

// The main window as the loader operations see it: whether it is enabled, and every switch.
class FakeMainWindow final : public MainWindowHandle {
public:
    void SetMainEnabled(bool on) override {
        enabled = on;
        states.push_back(on);
    }
    void SetBusyCursor(bool) override {}

    bool enabled = true;
    std::vector<bool> states;
};

}  // namespace vq::test
