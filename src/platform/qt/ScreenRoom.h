#pragma once

#include <QSize>

class QWidget;

namespace vq::platform {

// The frame the window manager puts round `window`: its own once it has one, before that a title
// bar's and border's worth.
[[nodiscard]] QSize FrameAround(const QWidget& window);

// The room `window` has on its screen: the screen's available area (without panels) less the frame.
[[nodiscard]] QSize RoomOnScreen(const QWidget& window);

}  // namespace vq::platform
