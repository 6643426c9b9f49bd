/*
 * Finds a station's parameter by its code or by its name, scanning Para upward from 0 and
 * answering the first match. When nothing matches, the index functions answer ParaMax + 1 and the
 * pointer forms answer nullptr.
 */
#include "params/Lookups.h"

namespace vq {
namespace {

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Loops never run past the table, even for a ParaMax that a corrupt record might hold.
int LastIndex(const StationRec& st) {
    return st.ParaMax < kParaCount ? st.ParaMax : kParaCount - 1;
}

}  // namespace

int ParaIndexByCode(const StationRec& st, std::string_view code) {
    for (int i = 0; i <= LastIndex(st); ++i) {
        if (st.Para[i].Code == code) return i;
    }
    // ParaMax + 1 is the answer even when LastIndex capped the scan, and IsAbsent still rejects it
    // because it lies past ParaMax.
    return st.ParaMax + 1;
}

int ParaIndexByName(const StationRec& st, std::string_view name) {
    const std::string_view wanted = TrimRight(name);
    for (int i = 0; i <= LastIndex(st); ++i) {
        // The name is copied into a local string so the trimmed view stays valid while it is
        // compared: a stored "TEMP  " and a wanted "TEMP " both trim to "TEMP" and match.
        const std::string stored = st.Para[i].Name.Str();
        if (TrimRight(stored) == wanted) return i;
    }
    return st.ParaMax + 1;
}

ParaRec* ParaByCode(StationRec& st, std::string_view code) {
    const int i = ParaIndexByCode(st, code);
    return IsAbsent(st, i) ? nullptr : &st.Para[i];
}

ParaRec* ParaByName(StationRec& st, std::string_view name) {
    const int i = ParaIndexByName(st, name);
    return IsAbsent(st, i) ? nullptr : &st.Para[i];
}

const ParaRec* ParaByName(const StationRec& st, std::string_view name) {
    const int i = ParaIndexByName(st, name);
    return IsAbsent(st, i) ? nullptr : &st.Para[i];
}

}  // namespace vq
