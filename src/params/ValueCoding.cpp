#include "params/ValueCoding.h"

#include <cmath>
#include <cstdio>

#include "params/MnemoTables.h"
#include "params/NumberText.h"
#include "params/NumericHelpers.h"

namespace vq {
namespace {

constexpr double kFullSpan = 10000;  // span fractions: hundredths of a percent

bool ValidIndex(int index) {
    return index >= 0 && index < kParaCount;
}

int EffectiveDp(const StationRec& st) {
    return st.DecPoint >= 0 && st.DecPoint <= 3 ? st.DecPoint : 0;
}

double Span(const StationRec& st) {
    return static_cast<double>(st.PVF) - static_cast<double>(st.PVB);
}

int EdgeStep(const ParaRec& p) {
    return p.Code == "PVOF" ? 10 : 2;
}

std::string AbsoluteText(const StationRec& st, const ParaRec& p) {
    return FormatDP(ScaleLin(p.Value, kFullSpan, 0, Span(st), st.PVB), EffectiveDp(st));
}

std::string FixedPointText(const ParaRec& p) {
    const auto tenths = static_cast<std::int64_t>(std::floor((static_cast<double>(p.Value) + 5) / 10));
    switch (p.SubType) {
        case 1:
            return FormatDP(p.Value, 1);
        case 2:
            return FormatDP(tenths, 0);
        case 3:
            return FormatDP(tenths, 1);
        case 4:
            return FormatDP(tenths, 3);
        default:
            return FormatDP(p.Value, 0);
    }
}

// Both parts truncate towards zero, so a negative time shows as the mirror of its positive one.
std::string TimeText(std::int32_t value) {
    const std::int64_t larger = value / 60;
    const std::int64_t smaller = value % 60;
    return FormatDP(larger * 100 + smaller, 2);
}

std::string HexText(std::int32_t value) {
    char text[5];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value) & 0xFFFFu);
    return text;
}

std::string BitsText(std::int32_t value) {
    std::string text;
    for (int bit = 3; bit >= 0; --bit) {
        if (!text.empty()) text += ' ';
        text += ((value >> bit) & 1) != 0 ? '1' : '0';
    }
    return text;
}

std::string FieldText(const StationRec& st, const ParaRec& p) {
    if (p.Code == "PL01") return st.PilcText.Str();
    if (p.Code == "SNO.") return st.SerialText.Str();
    return {};
}

// Decimal places a Type 2 text carries into the raw value.
int FixedPointShift(std::uint8_t subType) {
    switch (subType) {
        case 1:
        case 2:
            return 1;
        case 3:
            return 2;
        case 4:
            return 4;
        default:
            return 0;
    }
}

// Process values beyond the controller's display range are cut before scaling; the code of the
// cut (1 below, 2 above) is reported when the limits themselves change nothing.
std::uint8_t CutProcessValue(double& x) {
    if (x > 9999) {
        x = 9999;
        return 2;
    }
    if (x < -1999) {
        x = -1999;
        return 1;
    }
    return 0;
}

RangeResult WithCut(RangeResult r, std::uint8_t cut) {
    if (r.RangeErr == 0 && cut != 0) r.RangeErr = cut;
    return r;
}

RangeResult Tail(const ParaRec& p, std::int64_t value, std::uint8_t cut = 0) {
    return WithCut(Clamp(value, p.MaxValue, p.MinValue), cut);
}

// Hours and minutes as typed (2.05 is 2 h 5 min; 0.75 is 75 min), rounded once to whole minutes.
std::int64_t TimeFromHundredths(double hundredths) {
    const std::int64_t n = RoundHalfEven(hundredths);
    return n / 100 * 60 + n % 100;
}

bool MarkedAbsolute(const StationRec& st, const ParaRec& p) {
    return p.SubType == 1 || st.Model == "VQJD";
}

// The limits a raw value of the entry is held to once its text has been scaled: the set-value
// limits or the entry's own for a process value, from 0 for an absolute alarm value.
RangeResult RawLimits(const StationRec& st, const ParaRec& p, std::int64_t raw) {
    switch (p.Type) {
        case 0:
            if (MarkedAbsolute(st, p) && p.LimMark != '?') return Clamp(raw, p.MaxValue, p.MinValue);
            return Clamp(raw, st.SVH, st.SVL);
        case 7:
            // An absolute alarm value never lies below the input range's low end.
            if (!AlmSPIsDev(st, p.Name.Trimmed())) return Clamp(raw, p.MaxValue, 0);
            return Clamp(raw, p.MaxValue, p.MinValue);
        default:
            return Clamp(raw, p.MaxValue, p.MinValue);
    }
}

std::optional<RangeResult> ParseAbsolute(StationRec& st, ParaRec& p, double x, bool isSVPara) {
    const std::int32_t r = ScaleLin(x, Span(st), st.PVB, kFullSpan, 0);
    const RangeResult result = RawLimits(st, p, r);
    if (MarkedAbsolute(st, p) && p.LimMark == '?' && isSVPara) p.Value = result.ClampVal;
    return result;
}

std::optional<RangeResult> ParseDeviation(const StationRec& st, const ParaRec& p, double x) {
    const std::uint8_t cut = CutProcessValue(x);
    std::int32_t r = ScaleLin(x, Span(st), 0, kFullSpan, 0);
    r = DevEdgeClip(r, EdgeStep(p), x, Span(st), kFullSpan);
    return Tail(p, r, cut);
}

std::optional<RangeResult> ParseAlarmSetPoint(const StationRec& st, const ParaRec& p, double x) {
    const std::uint8_t cut = CutProcessValue(x);
    const std::int32_t base = AlmSPIsDev(st, p.Name.Trimmed()) ? 0 : st.PVB;
    const std::int32_t r = ScaleLin(x, Span(st), base, kFullSpan, 0);
    return WithCut(RawLimits(st, p, r), cut);
}

}  // namespace

std::string ParaValueText(const StationRec& st, int index) {
    if (!ValidIndex(index)) return {};
    const ParaRec& p = st.Para[static_cast<std::size_t>(index)];
    switch (p.Type) {
        case 0:
            return AbsoluteText(st, p);
        case 1: {
            std::int32_t r = ScaleLin(p.Value, kFullSpan, 0, Span(st), 0);
            r = DevEdgeClip(r, EdgeStep(p), p.Value, kFullSpan, Span(st));
            return FormatDP(r, EffectiveDp(st));
        }
        case 2:
            return FixedPointText(p);
        case 3:
            return CodeToMnemo(st, index);
        case 5:
            return TimeText(p.Value);
        case 7:
            if (AlmSPIsDev(st, p.Name.Trimmed())) {
                return FormatDP(ScaleLin(p.Value, kFullSpan, 0, Span(st), 0), EffectiveDp(st));
            }
            return AbsoluteText(st, p);
        case 8:
            return HexText(p.Value);
        case 9:
            return FormatDP(p.Value, EffectiveDp(st));
        case 10:
            return BitsText(p.Value);
        case 15:
            return FieldText(st, p);
        default:
            return std::to_string(p.Value);
    }
}

std::optional<RangeResult> TextToValue(StationRec& st, std::string_view text, int index, bool isSVPara) {
    if (!ValidIndex(index)) return std::nullopt;
    ParaRec& p = st.Para[static_cast<std::size_t>(index)];
    if (p.Type == 8) {
        const std::optional<std::int64_t> word = ReadHex(text);
        if (!word) return std::nullopt;
        return Tail(p, *word);
    }
    int shift = 0;
    switch (p.Type) {
        case 0:
        case 1:
        case 7:
        case 9:
            shift = EffectiveDp(st);
            break;
        case 2:
            shift = FixedPointShift(p.SubType);
            break;
        case 5:
            shift = 2;
            break;
        default:
            break;
    }
    const std::optional<double> number = ReadDecimal(text, shift);
    if (!number) return std::nullopt;
    switch (p.Type) {
        case 0:
            return ParseAbsolute(st, p, *number, isSVPara);
        case 1:
            return ParseDeviation(st, p, *number);
        case 5:
            return Tail(p, TimeFromHundredths(*number));
        case 7:
            return ParseAlarmSetPoint(st, p, *number);
        default:
            return Tail(p, RoundHalfEven(*number));
    }
}

bool TextStandsForHeld(const StationRec& st, int index, std::string_view text, bool given) {
    return !given && text == ParaValueText(st, index);
}

std::optional<RangeResult> BoxTextToValue(StationRec& st, std::string_view text, int index, BoxReading box) {
    if (!ValidIndex(index)) return std::nullopt;
    ParaRec& p = st.Para[static_cast<std::size_t>(index)];
    const std::int32_t held = p.Value;
    const bool standsForHeld = TextStandsForHeld(st, index, text, box.given);
    std::optional<RangeResult> r = TextToValue(st, text, index, box.setValue);
    // Reading a box writes nothing (the coding stores a set value's limited number): the caller
    // decides what is stored, and a refused range report must leave the record as it was.
    p.Value = held;
    if (!r || !standsForHeld) return r;
    // The held value is judged, not its rounded text: a value next to its limit may show a text
    // that converts to just beyond the limit, one just beyond it a text that converts to within.
    return RawLimits(st, p, held);
}

}  // namespace vq
