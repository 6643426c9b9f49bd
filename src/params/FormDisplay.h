#pragma once

#include "core/Program.h"
#include "params/ParaFormControls.h"

namespace vq {

// The current station's record into the form: the dependency cache, then every editor, hidden ones
// too, from its parameter; an editor whose tag names no parameter keeps what it shows (a code-text
// or serial box is hidden then, for good). With MODBUS the communication editors become read-only,
// since a MODBUS download never writes them. Writes no Value and no WrtFlag, and asks nothing.
void Form1ParaDisplay(Program& prog, ParaFormControls& form);

// A list's position from its parameter: the nearest item within the parameter's limits and the
// list's items. The record keeps its value, also one outside the limits, which a download reports.
void ComboFromRec(const StationRec& st, ParaFormControls& form, int list);

// The value within its limits nearest to what p holds (the held value itself when it lies within
// them): the item a list shows for its parameter, and the setting the form works under where the
// list is the decimal point or the input type.
[[nodiscard]] std::int32_t NearestWithinLimits(const ParaRec& p);

// The position a list of count items shows for p: -1 for none.
[[nodiscard]] int ShownListIndex(const ParaRec& p, int count);

// Whether a pair whose on button is selected (or not) shows p's value: its on button for a value
// other than 0, as the display selects it, also one outside the parameter's limits.
[[nodiscard]] bool PairShows(const ParaRec& p, bool on);

// Whether an entry stands for the value its parameter holds: nobody gave it since the record was
// shown (typed, chosen, loaded) and it still shows what the display makes of that value. The display
// rounds, shows a list at the nearest item within its limits and its items and a pair's any value
// but 0 as ON, so reading such an entry back could move the controller's value: every path from the
// form (the commits, the transfer into the record, the cache's and the dependents' re-reads) keeps
// the held value instead, and the transfer reports one outside its limits. One test per kind of
// entry; the text boxes' is TextStandsForHeld (ValueCoding.h).
[[nodiscard]] bool TimeStandsForHeld(const ParaRec& p, const std::string& hours, const std::string& minutes,
                                     bool given);
[[nodiscard]] bool ListStandsForHeld(const ParaRec& p, int listIndex, int listCount, bool given);
[[nodiscard]] bool PairStandsForHeld(const ParaRec& p, bool on, bool given);

// One button of a pair from its parameter: 0 the off button, anything else the on button.
void OnOffFromRec(StationRec& st, ParaFormControls& form, int pair);

// The change marks of entry k (shown while Value differs from what the controller holds, once the
// station has been uploaded), then the unit captions that depend on it.
void ChangMarkUpdate(Program& prog, ParaFormControls& form, int k);

// The hours and minutes boxes' texts of a time in minutes: the whole hours and the remaining
// minutes, both with the sign of the value, so that hours × 60 + minutes reads back as the value
// (-90 shows -1 and -30).
[[nodiscard]] std::pair<std::string, std::string> TimeTexts(std::int32_t minutes);

}  // namespace vq
