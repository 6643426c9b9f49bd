#include "platform/qt/TabShown.h"

#include <QTabBar>
#include <QTabWidget>

namespace vq::platform {

void SetTabShown(QTabWidget& tabs, int index, bool shown) {
    // Qt's tab bar steps onto a hidden tab (the arrow keys, the wheel), and so does its tab widget
    // (Ctrl+Tab), showing its page under no selected caption; all of them pass over a disabled tab.
    // The caption alone is disabled: the page keeps its own state for when it shows.
    tabs.tabBar()->setTabEnabled(index, shown);
    tabs.setTabVisible(index, shown);
}

}  // namespace vq::platform
