#pragma once

#include <cstdint>
#include <string_view>

#include "core/StationTable.h"

namespace vq {

// The outcome of a range test. RangeErr 0: the value passed unchanged; 1 or 2: it was changed
// (readers only ask whether it is 0). ClampVal: the value after the test.
struct RangeResult {
    std::uint8_t RangeErr = 0;
    std::int32_t ClampVal = 0;

    [[nodiscard]] bool Changed() const { return RangeErr != 0; }
    bool operator==(const RangeResult&) const = default;
};

// Limits x to lo .. hi, the lower limit tested first: RangeErr 1 when x was raised to lo, 2 when it
// was lowered to hi. x is 64-bit so that an over-long typed number is limited, not wrapped.
[[nodiscard]] RangeResult Clamp(std::int64_t x, std::int32_t hi, std::int32_t lo);

// Keeps the low and high member of a limit pair from crossing: the entry tagged tag (":SVL", ":SVH",
// ":PVB", ":PVF", "PLC1", "PHC1", "PLC2", "PHC2", ":AOL", ":AOH") is compared with its partner's
// cached value. RangeErr 1 when a low member was lowered to its partner, 2 when a high member was
// raised to it; any other tag passes the value unchanged.
[[nodiscard]] RangeResult ClampPair(const StationRec& st, std::string_view tag, std::int32_t value);

}  // namespace vq
