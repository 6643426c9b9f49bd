/*
 * Handles the parameter form's keyboard and caption. It decides which characters an entry box
 * accepts, where Enter moves the focus, and what Alt chords do to the adjustment tab.
 * NextTabControl only reads the form's controls and layout, and the only thing it changes is the
 * focus.
 */
#include "params/FormKeys.h"

#include <climits>

#include "params/Lookups.h"

namespace vq {

char16_t ParaKeyFilter(const StationRec& st, std::string_view tag, char16_t key) {
    const int k = ParaIndexByCode(st, tag);
    // When the tag names no parameter, k is absent and the box is treated as decimal.
    const bool hex = !IsAbsent(st, k) && st.Para[static_cast<std::size_t>(k)].Type == 8;
    if (key == kBackSpace || (key >= u'0' && key <= u'9')) return key;
    if (hex) {
        // Shifting by the offset from 'a' turns 'c' into 'C'; every other character is swallowed
        // in a hex box.
        if (key >= u'a' && key <= u'f') return static_cast<char16_t>(key - u'a' + u'A');
        if (key >= u'A' && key <= u'F') return key;
        return 0;
    }
    return key == u'.' || key == u'-' ? key : 0;
}

void NextTabControl(ParaFormControls& form, bool adjMode, int shownTab) {
    const std::optional<CtlRef> focused = form.ActiveControl();
    const int current = focused ? form.TabIndex(*focused) : -1;

    std::optional<CtlRef> above;
    std::optional<CtlRef> lowest;
    std::optional<CtlRef> firstShown;
    int aboveIndex = INT_MAX;
    int lowestIndex = INT_MAX;
    int firstShownIndex = INT_MAX;
    for (Ctl array : {Ctl::Text1, Ctl::Combo1, Ctl::Time_h, Ctl::Time_m, Ctl::OnButton, Ctl::OffButton}) {
        const bool button = array == Ctl::OnButton || array == Ctl::OffButton;
        for (int i = 0; i < form.Count(array); ++i) {
            const CtlRef ref{array, i};
            const int t = form.TabIndex(ref);
            // A negative index marks a control with no entry, and indexes from kEnterSkipTabIndex
            // up belong to entries Enter passes over.
            if (t < 0 || t >= kEnterSkipTabIndex) continue;
            // Of a pair, only the selected button counts, so Enter lands on the choice that is
            // shown.
            if (!form.Enabled(ref) || !form.Visible(ref) || (button && !form.Value(ref))) continue;
            if (!adjMode && form.Layout().TabOf(ref) == kAdjTab) continue;
            if (t < lowestIndex) {
                lowestIndex = t;
                lowest = ref;
            }
            // With nothing focused, current is -1, so above ends up the same as lowest.
            if (t > current && t < aboveIndex) {
                aboveIndex = t;
                above = ref;
            }
            // Only entries on shownTab are candidates here, tracked separately so the first one on
            // the chosen tab can win over the global order.
            if (t < firstShownIndex && form.Layout().TabOf(ref) == shownTab) {
                firstShownIndex = t;
                firstShown = ref;
            }
        }
    }
    if (!focused && firstShown) {
        form.SetFocus(*firstShown);
    } else if (above) {
        form.SetFocus(*above);
    } else if (lowest) {
        form.SetFocus(*lowest);
    }
}

AdjChord AdjChordOf(bool shift, bool ctrl, bool alt) {
    // Ctrl held with Alt cancels either chord, and Shift without Alt does nothing.
    if (alt && shift && !ctrl) return AdjChord::Show;
    if (alt && !shift && !ctrl) return AdjChord::Hide;
    return AdjChord::None;
}

std::string ParaFormCaption(bool modbus, int curSTNO) {
    std::string caption = "Parameter setting";
    // The number shown is one higher than curSTNO, so 11 gives 12.
    if (modbus) caption += "(Station No.= " + std::to_string(curSTNO + 1) + ")";
    return caption;
}

}  // namespace vq
