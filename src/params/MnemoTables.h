#pragma once

#include <string>

#include "core/StationTable.h"

namespace vq {

// The front-panel mnemonic of the selection value of entry index (0 to 500), from the table its
// SubType names. A SubType above 31 gives one blank; a Value outside its table (a corrupt upload)
// gives the value as a decimal number.
[[nodiscard]] std::string CodeToMnemo(const StationRec& st, int index);

}  // namespace vq
