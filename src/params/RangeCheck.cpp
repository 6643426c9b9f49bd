/*
 * Range tests for typed values. Clamp bounds a value between two limits. ClampPair keeps the low
 * and high members of a limit pair from crossing. It reads the partner's cached value from
 * StationRec through the member pointers in kPairs.
 */
#include "params/RangeCheck.h"

#include <array>

namespace vq {
namespace {

struct PairRow {
    std::string_view tag;
    // Read as st.*partner, so one table serves every pair.
    std::int32_t StationRec::*partner;
    bool low;  // a low member must not exceed its partner, a high one must not fall below it
};

constexpr std::array<PairRow, 10> kPairs{{
    {":SVL", &StationRec::SVH, true},
    {":SVH", &StationRec::SVL, false},
    {":PVB", &StationRec::PVF, true},
    {":PVF", &StationRec::PVB, false},
    {"PLC1", &StationRec::PHC1, true},
    {"PHC1", &StationRec::PLC1, false},
    {"PLC2", &StationRec::PHC2, true},
    {"PHC2", &StationRec::PLC2, false},
    {":AOL", &StationRec::AOH, true},
    {":AOH", &StationRec::AOL, false},
}};

}  // namespace

RangeResult Clamp(std::int64_t x, std::int32_t hi, std::int32_t lo) {
    // Testing lo first means a lo above hi yields lo with RangeErr 1.
    if (x < lo) return {1, lo};
    if (x > hi) return {2, hi};
    return {0, static_cast<std::int32_t>(x)};
}

RangeResult ClampPair(const StationRec& st, std::string_view tag, std::int32_t value) {
    for (const PairRow& row : kPairs) {
        if (row.tag != tag) continue;
        const std::int32_t partner = st.*row.partner;
        // Example: ":SVL" typed as 120 while SVH is 100 gives {1, 100}.
        if (row.low && value > partner) return {1, partner};
        if (!row.low && value < partner) return {2, partner};
        // Each tag appears once in the table, so the search stops at the first match.
        break;
    }
    return {0, value};
}

}  // namespace vq
