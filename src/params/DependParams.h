#pragma once

#include "core/Program.h"
#include "params/ParaFormControls.h"

namespace vq {

// What follows a stored value of entry k that others depend on, by its name: the cache field, the
// rescale of the input range when the decimal point changes, the dependent entries read again from
// their texts, the mask; always ending with the whole form redisplayed.
void ParaDependChange(Program& prog, ParaFormControls& form, int k);

// After a change of the decimal point ("DP_POS" at k) or of the input type's class: the range
// tooltips, for a sensor input the input range rescaled by a decimal, and the dependent texts.
void DpPosChange(Program& prog, ParaFormControls& form, int k);

// The raw values of the dependent entries derived anew from the texts on the form under the cache:
// mode 1 alarm set points only, any other the four dependent types. Silent: no write mark, no
// question. Ends with the form and its mask redisplayed.
void ParaReconvertAll(Program& prog, ParaFormControls& form, int mode);

// The unit captions and hints of the time fields that entry k's unit chooses: "TIMU" for the
// program's step times, "DL1U" to "DL5U" for the alarm delays. Any other entry changes nothing.
void TimeUnitDisplay(Program& prog, ParaFormControls& form, int k);

}  // namespace vq
