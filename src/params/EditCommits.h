#pragma once

#include <span>

#include "core/Program.h"
#include "params/ParaFormControls.h"
#include "platform/Prompter.h"

namespace vq {

// A value typed or chosen on the form reaches the current station's record when the user leaves
// its entry: checked, asked about when it lies outside its limits, stored in Value only (write marks
// are the transfer's), the entry redrawn from the record, then its dependents and change mark.
// An entry the user only passed through, which still stands for its value (not Given), changes
// nothing and runs no dependents.

// The entry that has the focus, by its kind; an option button was committed when it got the focus.
void ActiveEditCommit(Program& prog, Prompter& prompter, ParaFormControls& form);

// kNotANumber for a text that is no number, kOutOfLimits outside the limits, kCrossesPartner across
// the partner limit; while the DownLoad command runs (DwnSilent) the limits are taken without a
// question. Nothing happens while another window is active.
void Text1Commit(Program& prog, Prompter& prompter, ParaFormControls& form, int box);

// Several text boxes committed as one, in the order given: every value is stored before the first
// redraw, which would put each box not yet stored back to the text of what its parameter holds.
void Text1CommitAll(Program& prog, Prompter& prompter, ParaFormControls& form, std::span<const int> boxes);

// One box of an hours/minutes pair: the hours limited to 0..99, the minutes to 0..59, kOutOfLimits
// when the limit changed the number (also during a download). The total is not tested further.
void TimeHMCommit(Program& prog, Prompter& prompter, ParaFormControls& form, CtlRef box);

// A list's position is its value, whatever the limits.
void Combo1Commit(Program& prog, ParaFormControls& form, int list);

// The button that receives the focus is the one chosen: 1 for the on button, 0 for the off button;
// reaching the button that already stands for the value keeps it.
void OnOffCommit(Program& prog, ParaFormControls& form, CtlRef button);

// The set-value boxes: "FNSV", "SV=1" to "SV=9", "SV10" to "SV16".
[[nodiscard]] bool IsSetValueTag(std::string_view tag);

}  // namespace vq
