#pragma once

#include <string>
#include <string_view>

#include "core/StationTable.h"
#include "params/ParaFormControls.h"

namespace vq {

// The character code of BackSpace, which every entry box passes.
inline constexpr char16_t kBackSpace = 8;

// The character a key press in an entry box passes on, 0 to swallow it. A box whose parameter has
// Type 8 takes hexadecimal digits (a to f become upper case); every other box, and one whose tag
// names no parameter (a minutes box), takes decimal digits, "." and "-". BackSpace passes in both.
[[nodiscard]] char16_t ParaKeyFilter(const StationRec& st, std::string_view tag, char16_t key);

// Enter: the focus moves to the entry with the next higher TabIndex below 400, wrapping around to
// the lowest. Entries are text boxes, lists and the selected button of each pair, enabled and
// visible; a control on a tab that is not shown counts. The adjustment tab's entries count only in
// adjustment mode: its tab is hidden otherwise and the user would type into a list out of sight.
// With no entry focused (the tab captions are), Enter goes to the first entry of shownTab, the tab
// the user just chose, when it has one.
void NextTabControl(ParaFormControls& form, bool adjMode, int shownTab = -1);

// What the modifier state of a key held on the form does to the adjustment tab.
enum class AdjChord { None, Show, Hide };
[[nodiscard]] AdjChord AdjChordOf(bool shift, bool ctrl, bool alt);

// "Parameter setting", with MODBUS followed by the station number: "(Station No.= 12)".
[[nodiscard]] std::string ParaFormCaption(bool modbus, int curSTNO);

// The tooltip of the frame round the communication parameters with MODBUS.
inline constexpr const char* kModbusComFrameTip =
    "You cannot chane the station No. and Parity when you are in MODBUS communication mode.";

}  // namespace vq
