/*
 * Copies the current station's parameter values into the form's editors and keeps the change marks
 * current. Form1ParaDisplay loads the dependency cache and clears every editor's given flag. It
 * then fills the text boxes, hour and minute pairs, lists, on/off pairs and the two PILC boxes,
 * finding each one's parameter by the code in its tag. The StandsForHeld tests compare an entry
 * with what these same display helpers would make of the held value, so they must change together
 * with the conversions here.
 */
#include "params/FormDisplay.h"

#include <algorithm>

#include "params/DependCache.h"
#include "params/DependParams.h"
#include "params/Lookups.h"
#include "params/RangeCheck.h"
#include "params/ValueCoding.h"

namespace vq {

std::pair<std::string, std::string> TimeTexts(std::int32_t minutes) {
    return {std::to_string(minutes / 60), std::to_string(minutes % 60)};
}

std::int32_t NearestWithinLimits(const ParaRec& p) {
    return Clamp(p.Value, p.MaxValue, p.MinValue).ClampVal;
}

int ShownListIndex(const ParaRec& p, int count) {
    // Example: a value of 12 that lies within its limits, on a list of 9 items, shows item 8. With
    // count 0 the bound is -1, so an empty list shows no item, and so does a value that is
    // negative after limiting.
    const int v = std::min(NearestWithinLimits(p), count - 1);
    return v < 0 ? -1 : v;
}

void ComboFromRec(const StationRec& st, ParaFormControls& form, int list) {
    const int k = ParaIndexByCode(st, form.Tag({Ctl::Combo1, list}));
    if (IsAbsent(st, k)) return;
    form.SetListIndex(list, ShownListIndex(st.Para[static_cast<std::size_t>(k)], form.ListCount(list)));
}

bool PairShows(const ParaRec& p, bool on) {
    return on == (p.Value != 0);
}

bool TimeStandsForHeld(const ParaRec& p, const std::string& hours, const std::string& minutes, bool given) {
    // Both texts must match. An edit in either box, or a held value that changed after the boxes
    // were filled, makes the entry no longer stand for the held value.
    return !given && TimeTexts(p.Value) == std::pair{hours, minutes};
}

bool ListStandsForHeld(const ParaRec& p, int listIndex, int listCount, bool given) {
    return !given && listIndex == ShownListIndex(p, listCount);
}

bool PairStandsForHeld(const ParaRec& p, bool on, bool given) {
    return !given && PairShows(p, on);
}

void OnOffFromRec(StationRec& st, ParaFormControls& form, int pair) {
    const int k = ParaIndexByCode(st, form.Tag({Ctl::OnButton, pair}));
    if (IsAbsent(st, k)) return;
    const bool on = st.Para[static_cast<std::size_t>(k)].Value != 0;
    // Only the button matching the value is set; the other button of the pair is not written here.
    form.SetValue({on ? Ctl::OnButton : Ctl::OffButton, pair}, true);
}

void Form1ParaDisplay(Program& prog, ParaFormControls& form) {
    StationRec& st = prog.Cur();
    // The cache is loaded before any editor is filled, so the dependents read values from this
    // station.
    DependCacheLoad(st);
    // Cleared before filling, so nothing written below counts as given by the user.
    form.ClearGiven();
    for (int i = 0; i < form.Count(Ctl::Text1); ++i) {
        const int k = ParaIndexByCode(st, form.Tag({Ctl::Text1, i}));
        // A text box whose tag names no parameter keeps whatever it already shows.
        if (!IsAbsent(st, k)) form.SetText({Ctl::Text1, i}, ParaValueText(st, k));
    }
    for (int i = 0; i < form.Count(Ctl::Time_h); ++i) {
        const int k = ParaIndexByCode(st, form.Tag({Ctl::Time_h, i}));
        // When the hours box's parameter is absent, the minutes box is skipped too, because its
        // text comes from the same value.
        if (IsAbsent(st, k)) continue;
        const auto [hours, minutes] = TimeTexts(st.Para[static_cast<std::size_t>(k)].Value);
        form.SetText({Ctl::Time_h, i}, hours);
        form.SetText({Ctl::Time_m, i}, minutes);
    }
    for (int i = 0; i < form.Count(Ctl::Combo1); ++i) ComboFromRec(st, form, i);
    for (int i = 0; i < form.Count(Ctl::OnButton); ++i) OnOffFromRec(st, form, i);
    for (int i = 0; i < form.Count(Ctl::PILC); ++i) {
        const int k = ParaIndexByCode(st, form.Tag({Ctl::PILC, i}));
        // A PILC box whose parameter the station lacks is hidden, and nothing in this function
        // shows it again.
        if (IsAbsent(st, k)) {
            form.SetVisible({Ctl::PILC, i}, false);
        } else {
            form.SetText({Ctl::PILC, i}, ParaValueText(st, k));
        }
    }
    // The rest applies only in MODBUS mode. FirstTagged yields the first control of the array with
    // that tag, and a tag with no control is passed over.
    if (!prog.settings.ModbusMode) return;
    const auto disable = [&](Ctl array, const char* tag) {
        if (const auto i = form.FirstTagged(array, tag)) form.SetEnabled({array, *i}, false);
    };
    disable(Ctl::Text1, "STNO");
    disable(Ctl::Combo1, ":COM");
    // Both buttons of each pair are disabled, so neither choice can be changed.
    for (const char* pair : {"PCOL", ":SCC"}) {
        disable(Ctl::OnButton, pair);
        disable(Ctl::OffButton, pair);
    }
    disable(Ctl::Combo1, "COM1");
}

void ChangMarkUpdate(Program& prog, ParaFormControls& form, int k) {
    StationRec& st = prog.Cur();
    if (IsAbsent(st, k)) return;
    const ParaRec& p = st.Para[static_cast<std::size_t>(k)];
    // Marks appear only after an upload. Every block1_para block tagged with this code gets its
    // mark, because ChangMark uses the same indexes as block1_para.
    if (st.UpLoaded) {
        const std::string code = p.Code.Str();
        for (int i = 0; i < form.Count(Ctl::block1_para); ++i) {
            if (form.Tag({Ctl::block1_para, i}) == code)
                form.SetVisible({Ctl::ChangMark, i}, p.Value != p.OrgValue);
        }
    }
    // Runs whether or not the station was uploaded, so the unit captions follow the value either
    // way.
    TimeUnitDisplay(prog, form, k);
}

}  // namespace vq
