#pragma once

#include "core/MemoryImage.h"
#include "core/Program.h"
#include "core/StationTable.h"

namespace vq {

inline constexpr int kPilcCodeBytes = 21;
inline constexpr int kSerialBytes = 10;

// Decodes the uploaded image into the station: every entry whose bytes lie wholly inside
// [StartAdr, EndAdr) gets Value = OrgValue = its bytes (one byte for Types 3, 4 and 10, an unsigned
// word for Type 8, a signed word otherwise, high byte first); entries outside are left alone.
// PilcText takes the 21 bytes from "PILC_CODE+0" with a "-" after the 8th and the 13th, SerialText
// the 10 bytes from "SERIAL_NO"; a text whose parameter is absent or whose bytes are not all
// inside the region is left as it was. WrtFlag is not touched.
void UpLDataConv(StationRec& st, const MemoryImage& image);

// The same on the current station and the program's image.
inline void UpLDataConv(Program& prog) {
    UpLDataConv(prog.Cur(), prog.image);
}

}  // namespace vq
