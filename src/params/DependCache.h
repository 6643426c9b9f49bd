#pragma once

#include <string>

#include "core/StationTable.h"
#include "params/ParaFormControls.h"

namespace vq {

// The range of the input-range boxes by the effective decimals: "-199.9 - 999.9" for 1,
// "-19.99 - 99.99" for 2, "-1999 - 9999" otherwise.
[[nodiscard]] std::string InputRangeTip(int decimals);

// Effective decimals: the decimal-point setting, where 2 counts as 1 for a sensor input (below 15).
[[nodiscard]] int EffectiveDecimals(int dpPos, int inputType);

// A field of the dependency cache and the parameter, by name, whose value it keeps.
struct CachedField {
    const char* name;
    std::int32_t StationRec::*field;
    bool keptWhenAbsent;  // a definition without the parameter leaves the field as it is, else 0
};
inline constexpr CachedField kCachedFields[] = {
    {"SV_LIM_L", &StationRec::PVB, false},        {"SV_LIM_H", &StationRec::PVF, false},
    {"SV_LIMIT_L", &StationRec::SVL, false},      {"SV_LIMIT_H", &StationRec::SVH, false},
    {"ALM_H_TYPE", &StationRec::AlmType1, false}, {"ALM_L_TYPE", &StationRec::AlmType2, false},
    {"ALM_3_TYPE", &StationRec::AlmType3, false}, {"ALM_4_TYPE", &StationRec::AlmType4, false},
    {"ALM_5_TYPE", &StationRec::AlmType5, false}, {"VAT_HLIM_L", &StationRec::PLC1, false},
    {"VAT_HLIM_H", &StationRec::PHC1, false},     {"VAT_CLIM_L", &StationRec::PLC2, false},
    {"VAT_CLIM_H", &StationRec::PHC2, false},     {"AO_SCAL_BS_SPN", &StationRec::AOL, true},
    {"AO_SCAL_BS_SPN+2", &StationRec::AOH, true}};

// The station's dependency cache from its parameter entries, found by name; a name the definition
// lacks gives 0, except that the analogue-output pair keeps its fields then.
void DependCacheLoad(StationRec& st);

// The cache from the values standing on the form (typed or loaded, maybe not stored yet), so that
// the form's other texts convert under them; also the range tooltips of ":PVB" and ":PVF".
void DependCacheFromForm(StationRec& st, ParaFormControls& form);

}  // namespace vq
