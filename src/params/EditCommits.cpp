#include "params/EditCommits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Messages.h"
#include "params/DependParams.h"
#include "params/FormDisplay.h"
#include "params/Lookups.h"
#include "params/NumberText.h"
#include "params/RangeCheck.h"
#include "params/ValueCoding.h"

namespace vq {
namespace {

// The limit, or after No the value as it was: the answer to kOutOfLimits or kCrossesPartner.
std::int32_t AskLimit(Program& prog, Prompter& prompter, int message, const RangeResult& r,
                      std::int32_t previous) {
    if (!r.Changed()) return r.ClampVal;
    if (prog.settings.DwnSilent) return r.ClampVal;
    return ShowMsg(prompter, prog, message, Buttons::YesNo) == Answer::Yes ? r.ClampVal : previous;
}

// A number typed into a time box, or nullopt.
std::optional<std::int64_t> TimeNumber(const std::string& text) {
    const auto v = ReadDecimal(text);
    if (!v) return std::nullopt;
    return RoundHalfEven(*v);
}

// The first half of a text box's commit: its value checked, asked about and stored, and the box
// redrawn from the record; the second half runs the dependents when they are due.
struct StoredText {
    int k;
    bool dependentsDue;
};

std::optional<StoredText> StoreText1(Program& prog, Prompter& prompter, ParaFormControls& form, int box) {
    if (!form.IsActiveWindow()) return std::nullopt;
    StationRec& st = prog.Cur();
    const CtlRef ref{Ctl::Text1, box};
    const std::string tag = form.Tag(ref);
    prog.settings.IsSVPara = IsSetValueTag(tag) ? 1 : 0;
    const int k = ParaIndexByCode(st, tag);
    if (IsAbsent(st, k)) return std::nullopt;
    ParaRec& p = st.Para[static_cast<std::size_t>(k)];

    const std::string text = form.Text(ref);
    const std::int32_t previous = p.Value;
    const bool held = TextStandsForHeld(st, k, text, form.Given(ref));
    const bool number = p.Type == 8 ? IsHexText(text) : IsDecimalText(text);
    if (!number) {
        ShowMsg(prompter, prog, msg::kNotANumber);
    } else {
        // An over-long number is limited like any number outside the limits (kOutOfLimits), which
        // is what taking it as the largest 16-bit number would lead to.
        const std::optional<RangeResult> converted =
            BoxTextToValue(st, text, k, {.setValue = prog.settings.IsSVPara != 0, .given = form.Given(ref)});
        std::int32_t v =
            converted ? AskLimit(prog, prompter, msg::kOutOfLimits, *converted, previous) : previous;
        // A box passed through changes nothing, so it asks nothing of a pair the controller
        // already holds crossed.
        if (!(held && v == previous))
            v = AskLimit(prog, prompter, msg::kCrossesPartner, ClampPair(st, tag, v), previous);
        p.Value = v;
    }
    // The box shows the record again, and stands for what it holds.
    form.SetText(ref, ParaValueText(st, k));
    form.SetGiven(ref, false);
    // Passing through a box changes nothing, so nothing depends on it anew; a limit's dependents
    // would otherwise be read back from their rounded texts.
    return StoredText{k, !(held && p.Value == previous)};
}

// The second half: the dependents, which end by showing the whole form again, then the change mark.
void SettleText1(Program& prog, ParaFormControls& form, const StoredText& stored) {
    if (stored.dependentsDue) ParaDependChange(prog, form, stored.k);
    ChangMarkUpdate(prog, form, stored.k);
}

}  // namespace

bool IsSetValueTag(std::string_view tag) {
    if (tag == "FNSV") return true;
    if (tag.size() != 4 || tag.substr(0, 2) != "SV") return false;
    if (tag[2] == '=') return tag[3] >= '1' && tag[3] <= '9';
    return tag[2] == '1' && tag[3] >= '0' && tag[3] <= '6';
}

void ActiveEditCommit(Program& prog, Prompter& prompter, ParaFormControls& form) {
    const std::optional<CtlRef> focused = form.ActiveControl();
    if (!focused) return;
    switch (focused->array) {
        case Ctl::Text1:
            Text1Commit(prog, prompter, form, focused->index);
            break;
        case Ctl::Time_h:
        case Ctl::Time_m:
            TimeHMCommit(prog, prompter, form, *focused);
            break;
        case Ctl::Combo1:
            Combo1Commit(prog, form, focused->index);
            break;
        default:
            break;
    }
}

void Text1Commit(Program& prog, Prompter& prompter, ParaFormControls& form, int box) {
    if (const std::optional<StoredText> stored = StoreText1(prog, prompter, form, box))
        SettleText1(prog, form, *stored);
}

void Text1CommitAll(Program& prog, Prompter& prompter, ParaFormControls& form, std::span<const int> boxes) {
    std::vector<StoredText> stored;
    for (const int box : boxes) {
        if (const std::optional<StoredText> s = StoreText1(prog, prompter, form, box)) stored.push_back(*s);
    }
    for (const StoredText& s : stored) SettleText1(prog, form, s);
}

void TimeHMCommit(Program& prog, Prompter& prompter, ParaFormControls& form, CtlRef box) {
    if (!form.IsActiveWindow()) return;
    StationRec& st = prog.Cur();
    const CtlRef hoursBox{Ctl::Time_h, box.index};
    const CtlRef minutesBox{Ctl::Time_m, box.index};
    const int k = ParaIndexByCode(st, form.Tag(hoursBox));
    if (IsAbsent(st, k)) return;
    ParaRec& p = st.Para[static_cast<std::size_t>(k)];
    const bool hours = box.array == Ctl::Time_h;
    const auto [hoursText, minutesText] = TimeTexts(p.Value);
    const std::string previousPart = hours ? hoursText : minutesText;

    const std::optional<std::int64_t> typed = TimeNumber(form.Text(box));
    if (TimeStandsForHeld(p, form.Text(hoursBox), form.Text(minutesBox), form.Given(box))) {
        // Passed through: the pair keeps its time, also one the boxes could not take (over 99 h
        // 59 m, or below 0).
    } else if (!typed) {
        ShowMsg(prompter, prog, msg::kNotANumber);
        form.SetText(box, previousPart);
    } else {
        const RangeResult part = hours ? Clamp(*typed, 99, 0) : Clamp(*typed, 59, 0);
        // The other box of the pair as it stands; an empty one counts as 0.
        const std::int64_t other = TimeNumber(form.Text(hours ? minutesBox : hoursBox)).value_or(0);
        const std::int64_t total =
            hours ? other + 60 * static_cast<std::int64_t>(part.ClampVal) : 60 * other + part.ClampVal;
        const bool take =
            !part.Changed() || ShowMsg(prompter, prog, msg::kOutOfLimits, Buttons::YesNo) == Answer::Yes;
        if (take) {
            form.SetText(box, std::to_string(part.ClampVal));
            p.Value = static_cast<std::int32_t>(std::clamp<std::int64_t>(total, INT32_MIN, INT32_MAX));
        } else {
            form.SetText(box, previousPart);
        }
    }
    ChangMarkUpdate(prog, form, k);
}

void Combo1Commit(Program& prog, ParaFormControls& form, int list) {
    if (!form.IsActiveWindow()) return;
    StationRec& st = prog.Cur();
    const int k = ParaIndexByCode(st, form.Tag({Ctl::Combo1, list}));
    if (IsAbsent(st, k)) return;
    ParaRec& p = st.Para[static_cast<std::size_t>(k)];
    // A list left where its value put it keeps that value (which may lie beyond its last item), and
    // nothing depends on it anew; an item the user chose is taken, also the one shown.
    const int chosen = form.ListIndex(list);
    if (!ListStandsForHeld(p, chosen, form.ListCount(list), form.Given({Ctl::Combo1, list}))) {
        p.Value = chosen;
        ParaDependChange(prog, form, k);
    }
    ChangMarkUpdate(prog, form, k);
}

void OnOffCommit(Program& prog, ParaFormControls& form, CtlRef button) {
    StationRec& st = prog.Cur();
    const int k = ParaIndexByCode(st, form.Tag(button));
    if (IsAbsent(st, k)) return;
    ParaRec& p = st.Para[static_cast<std::size_t>(k)];
    const bool on = button.array == Ctl::OnButton;
    // A button that stands for the value and that nobody chose changes nothing.
    if (!PairStandsForHeld(p, on, form.Given(button))) {
        p.Value = on ? 1 : 0;
        ParaDependChange(prog, form, k);
    }
    ChangMarkUpdate(prog, form, k);
}

}  // namespace vq
