#include "platform/qt/InSight.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace vq::platform {
namespace {

// A window property that Qt's X11 layer reads at every change of a window's flags: the window types
// it lists ahead of those the flags give (its QXcbWindow::WindowType, where 8 is Toolbar).
constexpr char kXcbWindowTypeProperty[] = "_q_xcb_wm_window_type";
constexpr int kXcbToolbarType = 0x000008;

class MinimiseUndoer final : public QObject {
public:
    MinimiseUndoer(QWidget& window, QWidget* owner) : QObject(&window), window_(&window), owner_(owner) {
        window.installEventFilter(this);
        if (owner) owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange && window_ && window_->isVisible() &&
            static_cast<QWidget*>(watched)->isMinimized()) {
            // After the window system has finished with the change, not inside its handling.
            QTimer::singleShot(0, this, [this] { BringBack(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void BringBack() {
        if (!window_ || !window_->isVisible()) return;
        if (owner_) Unminimise(*owner_);
        Unminimise(*window_);
        window_->raise();
        window_->activateWindow();
    }

    QPointer<QWidget> window_;
    QPointer<QWidget> owner_;
};

}  // namespace

void KeepInSight(QWidget& window, QWidget* owner) {
    window.winId();
    if (QWindow* native = window.windowHandle()) native->setProperty(kXcbWindowTypeProperty, kXcbToolbarType);
    // The type as it is now, before the window is first shown; the property above keeps it there.
    window.setAttribute(Qt::WA_X11NetWmWindowTypeToolBar);
    new MinimiseUndoer(window, owner);
}

void Unminimise(QWidget& window) {
    if (!window.isMinimized()) return;
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
}

}  // namespace vq::platform
