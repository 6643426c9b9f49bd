#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/StationTable.h"
#include "params/RangeCheck.h"

namespace vq {

// Raw values of parameter entries to texts and back. Both read the entry Para(index) of st (index 0
// to 500, as the lookups found it) and the station's dependency cache (DecPoint, PVB, PVF, SVL,
// SVH, alarm types), so callers refresh the cache first where the form may hold newer values.
// A DecPoint outside 0 to 3 counts as 0 on both sides.

// The text an entry box, the report and every commit show for the entry's Value.
[[nodiscard]] std::string ParaValueText(const StationRec& st, int index);

// The raw value of text for the entry, after its type's range handling: ClampVal is the value,
// RangeErr tells whether the limits (or the cut of a process value at -1999 or 9999) changed it.
// isSVPara: the box being converted holds a set value; a Type 0 entry marked "?" then takes the
// limited result into its Value at once. Nothing else is written.
// A text that is not a number of the type's kind (decimal, or hexadecimal for Type 8) gives nullopt
// and changes nothing.
[[nodiscard]] std::optional<RangeResult> TextToValue(StationRec& st, std::string_view text, int index,
                                                     bool isSVPara);

// Whether a text box stands for the value its entry holds (as the other kinds of entry, see
// TimeStandsForHeld): nobody gave its text since the record was shown, and it is exactly what
// ParaValueText gives for the entry's Value under the cache as it stands.
[[nodiscard]] bool TextStandsForHeld(const StationRec& st, int index, std::string_view text, bool given);

// What the caller knows of the box whose text BoxTextToValue reads.
struct BoxReading {
    bool setValue = false;  // a set-value box (IsSVPara)
    bool given = false;     // typed, pasted or loaded since the record was shown
};

// TextToValue for the text of a box on the form. The display rounds (raw 6073 shows "71.5" with one
// decimal), so converting a box that stands for its held value (TextStandsForHeld) would move the
// controller's value: that value is put to the limits the conversion applies instead, so it is kept
// when it lies within them (also where its rounded text would convert to just beyond them, and
// where its text lies beyond the display's -1999 to 9999) and limited and reported when it lies
// beyond them. Any other text, a given one also where it equals what the box showed, is converted
// as it reads. Unlike TextToValue, it writes nothing into the record.
[[nodiscard]] std::optional<RangeResult> BoxTextToValue(StationRec& st, std::string_view text, int index,
                                                        BoxReading box);

}  // namespace vq
