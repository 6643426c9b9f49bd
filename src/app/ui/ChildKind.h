#pragma once

namespace vq {

// Which of the program's child windows is active in the main window. Kept by the main window
// itself: Qt reports no active sub-window while a message box has the focus.
enum class ChildKind { None, Conditions, Station, ParameterForm, Report };

}  // namespace vq
