#include "params/DependCache.h"

#include <span>

#include "params/FormDisplay.h"
#include "params/Lookups.h"
#include "params/ValueCoding.h"

namespace vq {
namespace {

// The form works under the decimal point and input type its lists show: a setting held outside its
// limits counts as the nearest value within them, though the record keeps it.
std::int32_t SettingOf(const StationRec& st, std::string_view name) {
    const ParaRec* p = ParaByName(st, name);
    return p ? NearestWithinLimits(*p) : 0;
}

// The raw value a box stands for; the field keeps its value when the box names no entry or its
// text is no number.
void FromBox(StationRec& st, const ParaFormControls& form, int box, std::int32_t& field) {
    const CtlRef ref{Ctl::Text1, box};
    const int k = ParaIndexByCode(st, form.Tag(ref));
    if (IsAbsent(st, k)) return;
    if (const auto r = BoxTextToValue(st, form.Text(ref), k, {.given = form.Given(ref)})) field = r->ClampVal;
}

}  // namespace

std::string InputRangeTip(int decimals) {
    switch (decimals) {
        case 1:
            return "-199.9 - 999.9";
        case 2:
            return "-19.99 - 99.99";
        default:
            return "-1999 - 9999";
    }
}

int EffectiveDecimals(int dpPos, int inputType) {
    return inputType < 15 && dpPos == 2 ? 1 : dpPos;
}

void DependCacheLoad(StationRec& st) {
    st.InputType = SettingOf(st, "INPUT_TYPE");
    st.DecPoint = EffectiveDecimals(SettingOf(st, "DP_POS"), st.InputType);
    for (const CachedField& c : kCachedFields) {
        const ParaRec* p = ParaByName(st, c.name);
        if (p || !c.keptWhenAbsent) st.*c.field = p ? p->Value : 0;
    }
}

void DependCacheFromForm(StationRec& st, ParaFormControls& form) {
    // A list that stands for its held value gives the setting the display drew the texts under:
    // that value, also where it lies beyond the list's items, or the nearest within its limits.
    const auto listValue = [&](int i) {
        const ParaRec* p = ParaByCode(st, form.Tag({Ctl::Combo1, i}));
        const int shown = form.ListIndex(i);
        return p && ListStandsForHeld(*p, shown, form.ListCount(i), form.Given({Ctl::Combo1, i}))
                   ? NearestWithinLimits(*p)
                   : shown;
    };
    int dp = 0;
    for (int i = 0; i < form.Count(Ctl::Combo1); ++i) {
        const std::string tag = form.Tag({Ctl::Combo1, i});
        if (tag == ":PVD") dp = listValue(i);
        if (tag == ":PVT") st.InputType = listValue(i);
    }
    dp = EffectiveDecimals(dp, st.InputType);
    st.DecPoint = dp;
    const std::string tip = InputRangeTip(dp);

    const int boxes = form.Count(Ctl::Text1);
    int found = 0;
    for (int i = 0; i < boxes && found != 3; ++i) {
        const std::string tag = form.Tag({Ctl::Text1, i});
        if (tag != ":PVB" && tag != ":PVF") continue;
        FromBox(st, form, i, tag == ":PVB" ? st.PVB : st.PVF);
        form.SetToolTip({Ctl::Text1, i}, tip);
        found += tag == ":PVB" ? 1 : 2;
    }
    using Field = std::pair<const char*, std::int32_t StationRec::*>;
    static constexpr Field limits[] = {{":SVL", &StationRec::SVL},      {":SVH", &StationRec::SVH},
                                       {"DO1T", &StationRec::AlmType1}, {"DO2T", &StationRec::AlmType2},
                                       {"DO3T", &StationRec::AlmType3}, {"DO4T", &StationRec::AlmType4},
                                       {"DO5T", &StationRec::AlmType5}};
    static constexpr Field partners[] = {{"PLC1", &StationRec::PLC1}, {"PHC1", &StationRec::PHC1},
                                         {"PLC2", &StationRec::PLC2}, {"PHC2", &StationRec::PHC2},
                                         {":AOL", &StationRec::AOL},  {":AOH", &StationRec::AOH}};
    // Two passes in this order: the partner values convert under the limits just taken.
    for (std::span<const Field> pass : {std::span<const Field>(limits), std::span<const Field>(partners)}) {
        for (int i = 0; i < boxes; ++i) {
            const std::string tag = form.Tag({Ctl::Text1, i});
            for (const auto& [code, field] : pass) {
                if (tag == code) FromBox(st, form, i, st.*field);
            }
        }
    }
}

}  // namespace vq
