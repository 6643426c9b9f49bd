#include "platform/qt/ScreenRoom.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vq::platform {
namespace {

// Roomy for the usual title bars, at any scale: a window sized to the room is not cut.
constexpr QSize kUnknownFrame(8, 32);

}  // namespace

QSize FrameAround(const QWidget& window) {
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    return frame.isNull() ? kUnknownFrame : frame;
}

QSize RoomOnScreen(const QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return {};
    return screen->availableGeometry().size() - FrameAround(window);
}

}  // namespace vq::platform
