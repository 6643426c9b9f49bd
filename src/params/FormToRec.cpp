#include "params/FormToRec.h"

#include <algorithm>
#include <climits>

#include "core/Messages.h"
#include "params/DependCache.h"
#include "params/EditCommits.h"
#include "params/FormDisplay.h"
#include "params/Lookups.h"
#include "params/NumberText.h"
#include "params/RangeCheck.h"
#include "params/ValueCoding.h"

namespace vq {
namespace {

// Takes one parameter's value from the form; in the collecting mode marks it, or reports it when
// `inRange` is false. A reported value stays out of the record: only a Yes to the report puts the
// text entries at their limits (the download's commits), and what is not written keeps the value
// the controller holds.
struct Pass {
    Program& prog;
    ParaFormControls& form;
    bool quiet;
    std::vector<TakenAtLimit> taken;

    void Report(const ParaRec& p) {
        AddRangeErrMsg(prog, form, p.Code.Str(), prog.Msg(msg::kRangeReportLineEnd));
    }

    void Take(ParaRec& p, std::int32_t value, bool inRange) {
        if (quiet) {
            p.Value = value;
        } else if (inRange) {
            p.Value = value;
            p.WrtFlag = true;
        } else {
            Report(p);
        }
    }

    void NoNumber(const ParaRec& p) {
        if (!quiet) Report(p);
    }
};

void TextBoxesToRec(Pass& pass) {
    StationRec& st = pass.prog.Cur();
    RngErrRec& row = pass.prog.rangeErrors.RngErrList[static_cast<std::size_t>(pass.prog.stations.CurSTNO)];
    for (int i = 0; i < pass.form.Count(Ctl::Text1); ++i) {
        const CtlRef ref{Ctl::Text1, i};
        if (!pass.form.Visible(ref)) continue;
        const std::string tag = pass.form.Tag(ref);
        const int k = ParaIndexByCode(st, tag);
        pass.prog.settings.IsSVPara = IsSetValueTag(tag) ? 1 : 0;
        if (IsAbsent(st, k)) continue;
        ParaRec& p = st.Para[static_cast<std::size_t>(k)];
        const std::string text = pass.form.Text(ref);
        const bool given = pass.form.Given(ref);
        const bool held = TextStandsForHeld(st, k, text, given);
        const std::optional<RangeResult> r =
            BoxTextToValue(st, text, k, {.setValue = pass.prog.settings.IsSVPara != 0, .given = given});
        if (!r) {
            pass.NoNumber(p);
            continue;
        }
        if (pass.quiet && r->Changed()) {
            if (held) continue;
            pass.taken.push_back({i, k, text});
        }
        pass.Take(p, r->ClampVal, !r->Changed());
        if (!pass.quiet && r->Changed() && row.Cnt < kParaCount)
            row.Idx[static_cast<std::size_t>(row.Cnt++)] = static_cast<std::int16_t>(i);
    }
}

void TimeBoxesToRec(Pass& pass) {
    StationRec& st = pass.prog.Cur();
    for (int i = 0; i < pass.form.Count(Ctl::Time_h); ++i) {
        const CtlRef hoursBox{Ctl::Time_h, i};
        if (!pass.form.Visible(hoursBox)) continue;
        const std::string tag = pass.form.Tag(hoursBox);
        const int k = ParaIndexByCode(st, tag);
        pass.prog.settings.IsSVPara = 0;
        if (IsAbsent(st, k)) continue;
        ParaRec& p = st.Para[static_cast<std::size_t>(k)];
        const std::string hoursText = pass.form.Text(hoursBox);
        const std::string minutesText = pass.form.Text({Ctl::Time_m, i});
        std::int64_t whole = p.Value;
        if (!TimeStandsForHeld(p, hoursText, minutesText, pass.form.Given(hoursBox))) {
            const auto hours = ReadDecimal(hoursText);
            const auto minutes = ReadDecimal(minutesText);
            if (!hours || !minutes) {
                pass.NoNumber(p);
                continue;
            }
            const double total = static_cast<double>(RoundHalfEven(*hours)) * 60 + *minutes;
            whole = std::clamp<std::int64_t>(RoundHalfEven(total), INT32_MIN, INT32_MAX);
        }
        pass.Take(p, static_cast<std::int32_t>(whole), !Clamp(whole, p.MaxValue, p.MinValue).Changed());
    }
}

// Lists and on/off pairs: the value each visible one stands for. One that stands for its held value
// keeps it, and is reported when it lies outside its limits: a list's may lie beyond its last item
// or its limits, a pair's may be more than 1. A pair chosen has no range test.
void ChoicesToRec(Pass& pass, Ctl array) {
    StationRec& st = pass.prog.Cur();
    for (int i = 0; i < pass.form.Count(array); ++i) {
        const CtlRef ref{array, i};
        if (!pass.form.Visible(ref)) continue;
        const int k = ParaIndexByCode(st, pass.form.Tag(ref));
        if (IsAbsent(st, k)) continue;
        ParaRec& p = st.Para[static_cast<std::size_t>(k)];
        const bool given = pass.form.Given(ref);
        if (array == Ctl::OnButton) {
            const bool on = pass.form.Value(ref);
            const bool held = PairStandsForHeld(p, on, given);
            const std::int32_t v = held ? p.Value : on ? 1 : 0;
            pass.Take(p, v, !held || !Clamp(v, p.MaxValue, p.MinValue).Changed());
            continue;
        }
        const int shown = pass.form.ListIndex(i);
        const int v = ListStandsForHeld(p, shown, pass.form.ListCount(i), given) ? p.Value : shown;
        pass.Take(p, v, !Clamp(v, p.MaxValue, p.MinValue).Changed());
    }
}

}  // namespace

std::vector<TakenAtLimit> FormToRec(Program& prog, ParaFormControls& form, bool quiet) {
    if (!quiet) prog.rangeErrors.RngErrList[static_cast<std::size_t>(prog.stations.CurSTNO)].Cnt = 0;
    DependCacheFromForm(prog.Cur(), form);
    Pass pass{prog, form, quiet, {}};
    TextBoxesToRec(pass);
    TimeBoxesToRec(pass);
    ChoicesToRec(pass, Ctl::Combo1);
    ChoicesToRec(pass, Ctl::OnButton);
    return std::move(pass.taken);
}

void ExcludeComParas(Program& prog) {
    if (!prog.settings.ModbusMode) return;
    StationRec& st = prog.Cur();
    // Slot of MbLockIdx by code: 0 "STNO", 1 ":COM", 2 ":SCC", 3 "COM1".
    const std::pair<const char*, int> codes[] = {
        {"STNO", 0}, {":COM", 1}, {"COM1", 3}, {":SCC", 2}, {"PCOL", -1}};
    for (const auto& [code, slot] : codes) {
        const int p = ParaIndexByCode(st, code);
        if (IsAbsent(st, p)) continue;
        st.Para[static_cast<std::size_t>(p)].WrtFlag = false;
        if (slot >= 0) prog.settings.MbLockIdx[static_cast<std::size_t>(slot)] = static_cast<std::int16_t>(p);
    }
}

void AddRangeErrMsg(Program& prog, const ParaFormControls& form, const std::string& code,
                    const std::string& tail) {
    const auto block = form.FirstTagged(Ctl::block1_para, code);
    const std::string caption = block ? form.Caption({Ctl::block1_para, *block}) : code;
    prog.rangeErrors.RngErrText += " *\"" + caption + tail + "\r\n";
    prog.rangeErrors.RngErrFlag = true;
}

}  // namespace vq
