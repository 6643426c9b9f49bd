#pragma once

#include "core/MemoryImage.h"
#include "core/StationTable.h"

namespace vq {

// Byte width of a parameter in controller memory by its Type: 3, 4 and 10 take one byte.
[[nodiscard]] int TypeWidth(std::uint8_t type);

// Image cell of the parameter's first byte, or -1 when its bytes do not lie wholly inside
// [StartAdr, EndAdr) and inside the image: such an entry is neither decoded nor packed.
[[nodiscard]] int ImageOffset(const StationRec& st, const ParaRec& p);

// Packs the marked parameters of the station into the image and marks their bytes (Chg), sets
// OrgValue = Value for each packed one and clears every WrtFlag. An entry outside the region, or
// whose value does not fit its width, is not packed: no wrong byte reaches the controller, and its
// change mark stays since OrgValue is untouched.
void MakeDwnImage(StationRec& st, MemoryImage& image);

}  // namespace vq
