#pragma once

#include <gtest/gtest.h>

#include <tuple>

#include "core/StationTable.h"

namespace vq::test {

// The fields of an entry that the definition loaders and the transfers may change.
inline auto EntryFields(const ParaRec& p) {
    return std::tie(p.Code, p.Name, p.Type, p.SubType, p.LimMark, p.WordIdx, p.BitNo, p.MinValue, p.MaxValue,
                    p.Adr, p.Rsv20, p.DefValue, p.Value, p.OrgValue, p.WrtFlag);
}

// The region and every entry of record j alike in a and b; only the first difference is reported.
inline void ExpectSameRecord(const StationRec& a, const StationRec& b, int j) {
    EXPECT_EQ(std::tie(a.ParaMax, a.StartAdr, a.EndAdr), std::tie(b.ParaMax, b.StartAdr, b.EndAdr))
        << "record " << j;
    for (int k = 0; k < kParaCount; ++k) {
        if (EntryFields(a.Para[k]) != EntryFields(b.Para[k])) {
            EXPECT_EQ(EntryFields(a.Para[k]), EntryFields(b.Para[k])) << "record " << j << " entry " << k;
            return;
        }
    }
}

inline void ExpectSameTable(const StationTable& a, const StationTable& b) {
    for (int j = 0; j < kStationCount && !::testing::Test::HasFailure(); ++j) ExpectSameRecord(a[j], b[j], j);
}

}  // namespace vq::test
