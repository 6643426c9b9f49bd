#pragma once

#include "core/Program.h"
#include "params/ParaFormControls.h"

namespace vq {

// The current station's record into the form: the dependency cache first, then every editor,
// hidden ones too, from its parameter; an editor whose tag names no parameter keeps what it shows
// (a code-text or serial box is hidden then, for good). With MODBUS the communication editors
// become read-only, since a MODBUS download never writes them. Writes no WrtFlag and asks nothing;
// the only Value it may write is that of a list parameter outside its limits.
void Form1ParaDisplay(Program& prog, ParaFormControls& form);

// A list's position from its parameter, limited to the parameter's limits (stored back) and to the
// list's last item (not stored).
void ComboFromRec(StationRec& st, ParaFormControls& form, int list);

// The position a list of count items shows for p: -1 for none.
[[nodiscard]] int ShownListIndex(const ParaRec& p, int count);

// Whether a pair whose on button is selected (or not) stands for p's value: its on button for a
// value other than 0, as the display selects it, within the parameter's limits.
[[nodiscard]] bool PairShows(const ParaRec& p, bool on);

// One button of a pair from its parameter: 0 the off button, anything else the on button.
void OnOffFromRec(StationRec& st, ParaFormControls& form, int pair);

// The change marks of entry k (shown while Value differs from what the controller holds, once the
// station has been uploaded), then the unit captions that depend on it.
void ChangMarkUpdate(Program& prog, ParaFormControls& form, int k);

// The hours and minutes boxes' texts of a time in minutes: whole hours rounded down, the remainder
// with the sign of the value.
[[nodiscard]] std::pair<std::string, std::string> TimeTexts(std::int32_t minutes);

}  // namespace vq
