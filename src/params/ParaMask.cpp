/*
 * Shows and toggles the controller's display mask on the parameter form. ParaMaskDisplay copies
 * DISP_1 onward into DispWord and sets DispCount, which MaskLocked then reads. Each block's shade
 * is set through LabelMaskColorSet, which also recolours its editors through EditBackColorSet. A
 * click goes through ToggleBlockMask: Block_Group collects the blocks sharing the clicked
 * parameter's bit. All of them but the last are recoloured by ParaMaskLabelUpdate for the state
 * the toggle will give. ParaMaskToggle then flips the bit once on the last block and writes the
 * word back into its DPnn parameter.
 */
#include "params/ParaMask.h"

#include <algorithm>

#include "core/Messages.h"
#include "params/DependParams.h"
#include "params/FormDisplay.h"
#include "params/Lookups.h"
#include "params/NumericHelpers.h"
#include "params/ValueCoding.h"

namespace vq {
namespace {

struct Family {
    Rgb light;
    Rgb dark;
};
// LabelMaskColorSet takes the first family holding a block's current colour, light or dark, and
// switches within that family only.
constexpr Family kFamilies[] = {{colour::kLightCyan, colour::kDarkCyan},
                                {colour::kLightGreen, colour::kDarkGreen},
                                {colour::kLightYellow, colour::kDarkYellow}};

// Gives null when the block's tag names no parameter of the station.
const ParaRec* EntryOf(const StationRec& st, const ParaFormControls& form, int block) {
    const int p = ParaIndexByCode(st, form.Tag({Ctl::block1_para, block}));
    return IsAbsent(st, p) ? nullptr : &st.Para[static_cast<std::size_t>(p)];
}

// Callers check HasMaskBit first, so WordIdx and BitNo are in range here.
bool BitSet(const StationRec& st, const ParaRec& p) {
    return (st.DispWord[static_cast<std::size_t>(p.WordIdx)] >> p.BitNo) & 1;
}

// The colour a block of a clicked group takes for the state the coming toggle gives it.
void ParaMaskLabelUpdate(const StationRec& st, ParaFormControls& form, int block) {
    const ParaRec* p = EntryOf(st, form, block);
    // A set bit means masked now, and the coming toggle clears it, so the block is predicted
    // shown.
    const bool shown = MaskLocked(st) || !p || !HasMaskBit(*p) || BitSet(st, *p);
    LabelMaskColorSet(form, block, shown);
}

void ParaMaskToggle(Program& prog, Prompter& prompter, ParaFormControls& form, int block) {
    StationRec& st = prog.Cur();
    const int p = ParaIndexByCode(st, form.Tag({Ctl::block1_para, block}));
    bool shown = true;
    // When the mask is locked or the parameter has no bit, shown stays true and the block is drawn
    // light.
    if (MaskLocked(st)) {
        ShowMsg(prompter, prog, msg::kMaskLocked);
    } else if (IsAbsent(st, p) || !HasMaskBit(st.Para[static_cast<std::size_t>(p)])) {
        ShowMsg(prompter, prog, msg::kNoMaskBit);
    } else {
        const ParaRec& e = st.Para[static_cast<std::size_t>(p)];
        const int w = e.WordIdx;
        const std::int32_t bit = 1 << e.BitNo;
        const std::int32_t old = st.DispWord[static_cast<std::size_t>(w)];
        // The old bit set means masked, and clearing it makes the parameter shown.
        shown = (old & bit) != 0;
        const std::int32_t word = old ^ bit;
        st.DispWord[static_cast<std::size_t>(w)] = word;
        // The word reaches the controller through its box at the next download, like any entry.
        const int k = ParaIndexByCode(st, "DP" + TwoDigits(w));
        if (!IsAbsent(st, k)) {
            st.Para[static_cast<std::size_t>(k)].Value = word;
            ChangMarkUpdate(prog, form, k);
            // Only the first text box tagged with the DPnn code gets the new text.
            if (const auto box =
                    form.FirstTagged(Ctl::Text1, st.Para[static_cast<std::size_t>(k)].Code.Str())) {
                form.SetText({Ctl::Text1, *box}, ParaValueText(st, k));
            }
        }
    }
    LabelMaskColorSet(form, block, shown);
}

}  // namespace

bool HasMaskBit(const ParaRec& p) {
    return p.WordIdx + p.BitNo != 0 && p.WordIdx >= 0 && p.WordIdx <= 31 && p.BitNo <= 15;
}

bool MaskLocked(const StationRec& st) {
    // A DispCount outside 0 to 31 falls back to word 0.
    const int count = st.DispCount >= 0 && st.DispCount <= 31 ? st.DispCount : 0;
    return (st.DispWord[static_cast<std::size_t>(count)] & 0x8000) != 0;
}

void ParaMaskDisplay(Program& prog, ParaFormControls& form) {
    StationRec& st = prog.Cur();
    // Example: if DISP_1 to DISP_4 exist and DISP_5 does not, DispCount becomes 4 and the lock bit
    // is read from DispWord[4]. Words after the first missing one keep their old values.
    st.DispCount = 31;
    for (int i = 1; i <= 31; ++i) {
        const ParaRec* p = ParaByName(st, "DISP_" + std::to_string(i));
        if (!p) {
            st.DispCount = i - 1;
            break;
        }
        st.DispWord[static_cast<std::size_t>(i)] = p->Value;
    }
    const bool locked = MaskLocked(st);
    const auto& lock = prog.settings.MbLockIdx;
    for (int i = 0; i < form.Count(Ctl::block1_para); ++i) {
        const int p = ParaIndexByCode(st, form.Tag({Ctl::block1_para, i}));
        const bool absent = IsAbsent(st, p);
        const ParaRec* e = absent ? nullptr : &st.Para[static_cast<std::size_t>(p)];
        // Here a set bit means masked, the opposite sense to the prediction in
        // ParaMaskLabelUpdate.
        const bool shown = locked || !e || !HasMaskBit(*e) || !BitSet(st, *e);
        LabelMaskColorSet(form, i, shown);
        if (!st.UpLoaded || !e) {
            form.SetVisible({Ctl::ChangMark, i}, false);
        } else if (std::find(lock.begin(), lock.end(), p) == lock.end()) {
            form.SetVisible({Ctl::ChangMark, i}, e->Value != e->OrgValue);
        }
        // Runs for every block, including those whose parameter is absent.
        TimeUnitDisplay(prog, form, p);
    }
    prog.settings.MbLockIdx.fill(-1);
}

void LabelMaskColorSet(ParaFormControls& form, int block, bool shown) {
    const CtlRef label{Ctl::block1_para, block};
    const Rgb now = form.BackColor(label);
    for (const Family& f : kFamilies) {
        // Editors are recoloured only when the block's colour belongs to a family.
        if (now != f.light && now != f.dark) continue;
        form.SetBackColor(label, shown ? f.light : f.dark);
        EditBackColorSet(form, form.Tag(label), shown);
        return;
    }
}

void EditBackColorSet(ParaFormControls& form, const std::string& code, bool shown) {
    const Rgb c = shown ? colour::kWhite : colour::kLightGrey;
    for (int i = 0; i < form.Count(Ctl::Text1); ++i) {
        if (form.Tag({Ctl::Text1, i}) == code) form.SetBackColor({Ctl::Text1, i}, c);
    }
    for (int i = 0; i < form.Count(Ctl::Time_h); ++i) {
        if (form.Tag({Ctl::Time_h, i}) != code) continue;
        form.SetBackColor({Ctl::Time_h, i}, c);
        // The minutes box of a time pair shares its hours box's index.
        form.SetBackColor({Ctl::Time_m, i}, c);
    }
    for (int i = 0; i < form.Count(Ctl::Combo1); ++i) {
        if (form.Tag({Ctl::Combo1, i}) == code) form.SetBackColor({Ctl::Combo1, i}, c);
    }
}

std::vector<int> Block_Group(const StationRec& st, const ParaFormControls& form, int index) {
    const ParaRec* clicked = EntryOf(st, form, index);
    // A tag without a parameter, and a parameter without a mask bit, fall in the group of all
    // parameters without one.
    const bool none = !clicked || !HasMaskBit(*clicked);
    const auto inGroup = [&](const ParaRec& p) {
        return none ? !HasMaskBit(p) : p.WordIdx == clicked->WordIdx && p.BitNo == clicked->BitNo;
    };
    std::vector<int> blocks;
    // Limits the scan so that ParaMax can never index past Para.
    const int last = st.ParaMax < kParaCount ? st.ParaMax : kParaCount - 1;
    for (int k = 0; k <= last; ++k) {
        const ParaRec& p = st.Para[static_cast<std::size_t>(k)];
        if (!inGroup(p)) continue;
        const std::string code = p.Code.Str();
        // A code tagged on several blocks adds each of them, in block order.
        for (int i = 0; i < form.Count(Ctl::block1_para); ++i) {
            if (form.Tag({Ctl::block1_para, i}) == code) blocks.push_back(i);
        }
    }
    return blocks;
}

void ToggleBlockMask(Program& prog, Prompter& prompter, ParaFormControls& form, int index) {
    StationRec& st = prog.Cur();
    const std::vector<int> group = Block_Group(st, form, index);
    if (group.empty()) {
        ShowMsg(prompter, prog, msg::kNoMaskBit);
        return;
    }
    // Only the last block toggles, so the shared bit flips once per click, and any message is
    // shown once.
    for (std::size_t k = 0; k + 1 < group.size(); ++k) ParaMaskLabelUpdate(st, form, group[k]);
    ParaMaskToggle(prog, prompter, form, group.back());
}

}  // namespace vq
