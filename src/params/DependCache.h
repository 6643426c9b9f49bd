#pragma once

#include <string>

#include "core/StationTable.h"
#include "params/ParaFormControls.h"

namespace vq {

// The range of the input-range boxes by the effective decimals: "-199.9 - 999.9" for 1,
// "-19.99 - 99.99" for 2, "-1999 - 9999" otherwise.
[[nodiscard]] std::string InputRangeTip(int decimals);

// Effective decimals: the decimal-point setting, where 2 counts as 1 for a sensor input (below 15).
[[nodiscard]] int EffectiveDecimals(int dpPos, int inputType);

// The station's dependency cache from its parameter entries, found by name; a name the definition
// lacks gives 0, except that the analogue-output pair keeps its fields then.
void DependCacheLoad(StationRec& st);

// The cache from the values standing on the form (typed or loaded, maybe not stored yet), so that
// the form's other texts convert under them; also the range tooltips of ":PVB" and ":PVF".
void DependCacheFromForm(StationRec& st, ParaFormControls& form);

}  // namespace vq
