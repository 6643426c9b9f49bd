#pragma once

class QWidget;

namespace vq::platform {

// Keeps `window`, a dialog of `owner` that must stay on the screen while it is shown (a transfer's
// window), from being hidden by a window button.
//
// Qt asks for "a title bar and no buttons" in the Motif hints alone (the move and resize functions),
// and some window managers (openbox among them) take their buttons from the window type instead: a
// dialog gets minimise, and minimising a dialog there minimises its owner with it. The window is
// therefore also typed as a torn-off toolbar ahead of its dialog type, which such a manager gives
// no minimise or maximise button; the type stays first when the flags change later (keeping the
// window on top). Where a manager minimises the window or its owner all the same, both come back at
// once for as long as the window is shown.
void KeepInSight(QWidget& window, QWidget* owner);

// Shows a minimised window again; nothing for one that is not minimised.
void Unminimise(QWidget& window);

}  // namespace vq::platform
