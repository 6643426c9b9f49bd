#pragma once

class QTabWidget;

namespace vq::platform {

// Shows or hides tab `index` of `tabs`, so that no way through the tab bar selects it while it is
// hidden: neither the arrow keys nor the wheel over the bar nor Ctrl+Tab. A hidden tab that was
// selected gives way to a tab shown.
void SetTabShown(QTabWidget& tabs, int index, bool shown);

}  // namespace vq::platform
