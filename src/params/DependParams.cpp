/*
 * Carries a stored change of a parameter that other entries depend on through to the form.
 * ParaDependChange picks the follow-up by the entry's name and ends with the form redrawn.
 * DpPosChange moves the input-range limits by one decimal and redraws the dependent boxes.
 * ParaReconvertAll reloads the station's cache, then reads the dependent entries back from their
 * boxes under it. Each reads and writes the current station's record, whose cache fields
 * (InputType, DecPoint, PVB, PVF and the rest) decide how box texts convert.
 */
#include "params/DependParams.h"

#include <cmath>

#include "params/DependCache.h"
#include "params/FormDisplay.h"
#include "params/Lookups.h"
#include "params/ParaMask.h"
#include "params/RangeCheck.h"
#include "params/ValueCoding.h"

namespace vq {
namespace {

// The entry types whose text depends on the cache; only these are redrawn or reconverted when it
// changes.
bool IsDependentType(std::uint8_t type) {
    return type == 0 || type == 1 || type == 7 || type == 9;
}

// The class of input types 15 to 19; crossing it matters only for a decimal setting of 2.
bool IsLinearInput(std::int32_t inputType) {
    return inputType >= 15 && inputType <= 19;
}

// The value a box stands for into its entry's Value, when the text is a number: a text nobody gave
// keeps the value it still means under the new cache, so only what the change reinterprets moves.
void StoreFromBox(StationRec& st, const ParaFormControls& form, int box, int k) {
    const CtlRef ref{Ctl::Text1, box};
    if (const auto r = BoxTextToValue(st, form.Text(ref), k, {.given = form.Given(ref)})) {
        st.Para[static_cast<std::size_t>(k)].Value = r->ClampVal;
    }
}

// Stops after one ":PVB" (adds 1) and one ":PVF" (adds 2) have been seen, since 1 + 2 = 3.
void SetRangeTips(ParaFormControls& form, const std::string& tip) {
    int found = 0;
    for (int i = 0; i < form.Count(Ctl::Text1) && found != 3; ++i) {
        const std::string tag = form.Tag({Ctl::Text1, i});
        if (tag != ":PVB" && tag != ":PVF") continue;
        form.SetToolTip({Ctl::Text1, i}, tip);
        found += tag == ":PVB" ? 1 : 2;
    }
}

}  // namespace

void ParaDependChange(Program& prog, ParaFormControls& form, int k) {
    StationRec& st = prog.Cur();
    if (IsAbsent(st, k)) return;
    const ParaRec& p = st.Para[static_cast<std::size_t>(k)];
    const std::string name = p.Name.Trimmed();
    // The decimal change redraws the dependent texts first; the reconversion then reads those
    // texts back under the new decimals.
    if (name == "DP_POS") {
        DpPosChange(prog, form, k);
        ParaReconvertAll(prog, form, 0);
    } else if (name == "INPUT_TYPE") {
        // A decimal setting of 2 counts as 1 below type 15. So a move such as from type 3 to type
        // 16 with DP_POS at 2 changes the effective decimals from 1 to 2 and needs the decimal
        // change run again.
        const std::int32_t old = st.InputType;
        st.InputType = p.Value;
        const int dp = ParaIndexByName(st, "DP_POS");
        const bool crossed = IsLinearInput(p.Value) != IsLinearInput(old);
        if (!IsAbsent(st, dp) && NearestWithinLimits(st.Para[static_cast<std::size_t>(dp)]) == 2 && crossed) {
            DpPosChange(prog, form, dp);
            ParaReconvertAll(prog, form, 0);
        }
    } else if (p.Name.Str().starts_with("DISP_")) {
        ParaMaskDisplay(prog, form);
    } else {
        for (const CachedField& c : kCachedFields) {
            if (name != c.name) continue;
            st.*c.field = p.Value;
            // Alarm types reconvert only the type-7 entries (mode 1); the input limits reconvert
            // all the dependent types.
            if (name.starts_with("SV_LIM")) ParaReconvertAll(prog, form, 0);
            if (name.starts_with("ALM_")) ParaReconvertAll(prog, form, 1);
            break;
        }
    }
    Form1ParaDisplay(prog, form);
}

void DpPosChange(Program& prog, ParaFormControls& form, int k) {
    StationRec& st = prog.Cur();
    if (IsAbsent(st, k)) return;
    int d = NearestWithinLimits(st.Para[static_cast<std::size_t>(k)]);
    // Under a linear input the decimals apply as set and the limits stay as stored.
    if (st.InputType >= 15) {
        SetRangeTips(form, InputRangeTip(d));
    } else {
        if (d == 2) d = 1;
        SetRangeTips(form, InputRangeTip(d));
        // The decimals the limits are held under now, before the change; they are rescaled only
        // when these differ from the new ones.
        const int e = st.DecPoint == 2 ? 1 : st.DecPoint;
        ParaRec* low = ParaByName(st, "SV_LIM_L");
        ParaRec* high = ParaByName(st, "SV_LIM_H");
        if (d != e && low && high) {
            const auto rescale = [d](std::int32_t v) -> std::int32_t {
                // Going to 0 decimals divides by ten, rounding halves up: 1234 gives 123, 1235
                // gives 124. Going up multiplies by ten within -1999..9999, so 1500 gives 9999.
                if (d == 0) return static_cast<std::int32_t>(std::floor((static_cast<double>(v) + 5) / 10));
                return Clamp(static_cast<std::int64_t>(v) * 10, 9999, -1999).ClampVal;
            };
            low->Value = st.PVB = rescale(low->Value);
            high->Value = st.PVF = rescale(high->Value);
        }
    }
    st.DecPoint = d;
    for (int i = 0; i < form.Count(Ctl::Text1); ++i) {
        const int j = ParaIndexByCode(st, form.Tag({Ctl::Text1, i}));
        if (!IsAbsent(st, j) && IsDependentType(st.Para[static_cast<std::size_t>(j)].Type)) {
            form.SetText({Ctl::Text1, i}, ParaValueText(st, j));
            // The redrawn box stands for the record again, so passing through it later changes
            // nothing.
            form.SetGiven({Ctl::Text1, i}, false);
        }
    }
}

void ParaReconvertAll(Program& prog, ParaFormControls& form, int mode) {
    StationRec& st = prog.Cur();
    // Outside the "VQJD" model the set-value limits standing on the form go into the record first,
    // so the cache reload below takes them.
    if (!(st.Model == "VQJD")) {
        for (const char* code : {":SVH", ":SVL"}) {
            const auto box = form.FirstTagged(Ctl::Text1, code);
            const int k = ParaIndexByCode(st, code);
            if (box && !IsAbsent(st, k)) StoreFromBox(st, form, *box, k);
        }
    }
    // The cache must be reloaded before the loop, since each box converts under it.
    DependCacheLoad(st);
    for (int i = 0; i < form.Count(Ctl::Text1); ++i) {
        const int k = ParaIndexByCode(st, form.Tag({Ctl::Text1, i}));
        if (IsAbsent(st, k)) continue;
        const std::uint8_t type = st.Para[static_cast<std::size_t>(k)].Type;
        if (mode == 1 ? type == 7 : IsDependentType(type)) StoreFromBox(st, form, i, k);
    }
    Form1ParaDisplay(prog, form);
    ParaMaskDisplay(prog, form);
}

void TimeUnitDisplay(Program& prog, ParaFormControls& form, int k) {
    const StationRec& st = prog.Cur();
    if (IsAbsent(st, k)) return;
    const ParaRec& p = st.Para[static_cast<std::size_t>(k)];
    if (p.Code == "TIMU") {
        const bool minutes = p.Value != 0;
        // Walks the ramp-unit captions by their own count and uses the same index for the
        // step-time boxes. A nonzero TIMU means minutes and seconds, 0 means hours and minutes.
        for (int i = 0; i < form.Count(Ctl::LaRampUnit_H); ++i) {
            form.SetCaption({Ctl::LaRampUnit_H, i}, minutes ? "m" : "h");
            form.SetCaption({Ctl::LaRampUnit_L, i}, minutes ? "s" : "m");
            form.SetToolTip({Ctl::Time_h, i}, minutes ? "0 - 99 m" : "0 - 99 h");
            form.SetToolTip({Ctl::Time_m, i}, minutes ? "0 - 59 s" : "0 - 59 m");
        }
        return;
    }
    for (int n = 1; n <= 5; ++n) {
        if (!(p.Code == "DL" + std::to_string(n) + "U")) continue;
        // Only a value of 1 gives minutes; any other value shows seconds.
        const bool minutes = p.Value == 1;
        form.SetCaption({Ctl::LaDlyUnit, n - 1}, minutes ? "m" : "S");
        if (const auto box = form.FirstTagged(Ctl::Text1, "DLY" + std::to_string(n))) {
            form.SetToolTip({Ctl::Text1, *box}, minutes ? "0 - 9999m" : "0 - 9999s");
        }
        return;
    }
}

}  // namespace vq
