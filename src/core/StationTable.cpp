/*
 * Looks up alarm types by number and fills the station table with empty records.
 */
#include "core/StationTable.h"

namespace vq {

std::int32_t StationRec::AlmType(int n) const {
    switch (n) {
        case 1: return AlmType1;
        case 2: return AlmType2;
        case 3: return AlmType3;
        case 4: return AlmType4;
        case 5: return AlmType5;
        // Any n outside 1 to 5 gives 0.
        default: return 0;
    }
}

StationTable::StationTable() : stn_(std::make_unique<std::array<StationRec, kStationCount>>()) { Reset(); }

void StationTable::Reset() {
    CurSTNO = 0;
    for (int i = 0; i < kStationCount; ++i) {
        (*this)[i] = StationRec{};
        // Record 255 keeps STNO 0.
        if (i < kMaxStationNo) (*this)[i].STNO = static_cast<std::int16_t>(i + 1);
    }
}

}  // namespace vq
