#pragma once

#include "core/Program.h"
#include "params/ParaFormControls.h"

namespace vq {

// The current station's record into the form: the lists (limiting a list parameter beyond its
// limits in the record), the dependency cache, then every other editor, hidden ones too, from its
// parameter; an editor whose tag names no parameter keeps what it shows (a code-text or serial box
// is hidden then, for good). With MODBUS the communication editors become read-only, since a MODBUS
// download never writes them. Writes no WrtFlag and asks nothing; the only Value it may write is
// that of a list parameter outside its limits.
void Form1ParaDisplay(Program& prog, ParaFormControls& form);

// A list's position from its parameter, limited to the parameter's limits (stored back) and to the
// list's last item (not stored).
void ComboFromRec(StationRec& st, ParaFormControls& form, int list);

// The position a list of count items shows for p: -1 for none.
[[nodiscard]] int ShownListIndex(const ParaRec& p, int count);

// Whether a pair whose on button is selected (or not) stands for p's value: its on button for a
// value other than 0, as the display selects it, within the parameter's limits.
[[nodiscard]] bool PairShows(const ParaRec& p, bool on);

// Whether an entry stands for the value its parameter holds: nobody gave it since the record was
// shown (typed, chosen, loaded) and it still shows what the display makes of that value. The display
// rounds, caps a list at its last item and shows any value but 0 as ON, so reading such an entry
// back could move the controller's value: every path from the form (the commits, the transfer into
// the record, the cache's and the dependents' re-reads) keeps the held value instead. One test per
// kind of entry; the text boxes' is TextStandsForHeld (ValueCoding.h).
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
