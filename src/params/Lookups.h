#pragma once

#include <string_view>

#include "core/StationTable.h"

namespace vq {

// Both lookups scan Para(0) .. Para(ParaMax) of a station and answer ParaMax + 1 when the parameter
// is absent; IsAbsent() is the test every caller makes before indexing with the answer.

// Exact comparison of all 4 characters: "TM1Rm" or "SV8" never match.
[[nodiscard]] int ParaIndexByCode(const StationRec& st, std::string_view code);

// Trailing blanks are ignored on both sides; leading blanks and case count.
[[nodiscard]] int ParaIndexByName(const StationRec& st, std::string_view name);

[[nodiscard]] inline bool IsAbsent(const StationRec& st, int index) {
    return index < 0 || index > st.ParaMax || index >= kParaCount;
}

// The entry, or nullptr when the lookup answered absent.
[[nodiscard]] ParaRec* ParaByCode(StationRec& st, std::string_view code);
[[nodiscard]] ParaRec* ParaByName(StationRec& st, std::string_view name);
[[nodiscard]] const ParaRec* ParaByName(const StationRec& st, std::string_view name);

}  // namespace vq
