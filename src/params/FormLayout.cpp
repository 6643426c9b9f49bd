/*
 * Builds, once, the fixed description of the parameter form: fourteen tab captions, then each
 * tab's blocks of caption, parameter code and editors, column by column, and finally a mask frame.
 * Build numbers rows, places blocks and lists into the control arrays (a few at fixed indexes),
 * and gives each editor its array index, TabIndex and unit label. It throws logic_error when the
 * tables break one of its rules. The FormLayout accessors map a control reference back to its
 * block and editor to answer questions about count, tag, TabIndex, visibility and tab.
 */
#include "params/FormLayout.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "core/AsciiText.h"
#include "params/NumericHelpers.h"

namespace vq {
namespace {

// Editors as the tables of the form describe them.
FormEditor Text(std::string tip, int maxLength, std::string unit = {}) {
    // A text box with its tooltip and maximum length; Build gives it a unit label only when the
    // unit text is non-empty.
    FormEditor e;
    e.kind = EditorKind::Text;
    e.tip = std::move(tip);
    e.maxLength = maxLength;
    e.unit = std::move(unit);
    return e;
}

// A list's items stand in value order, since the display selects the item whose position equals
// the limited value.
FormEditor List(std::vector<std::string> items, std::string tip) {
    FormEditor e;
    e.kind = EditorKind::List;
    e.items = std::move(items);
    e.tip = std::move(tip);
    return e;
}

// An hours and minutes pair has no tooltip or unit text; Build gives it two tab stops and two unit
// labels.
FormEditor HoursMinutes() {
    FormEditor e;
    e.kind = EditorKind::HoursMinutes;
    return e;
}

// The on caption belongs to the button that is selected for a nonzero value, and the off caption
// to the one selected for 0.
FormEditor Pair(std::string on, std::string off) {
    FormEditor e;
    e.kind = EditorKind::Pair;
    e.onCaption = std::move(on);
    e.offCaption = std::move(off);
    return e;
}

// Stands in for a monitored value: there is no entry, only a frame counted in Shape1.
FormEditor Frame() {
    FormEditor e;
    e.kind = EditorKind::EmptyFrame;
    return e;
}

// Hidden and Skipped take the editor by value and return a marked copy, so they can nest, as in
// Hidden(Skipped(e)).
FormEditor Hidden(FormEditor e) {
    e.hidden = true;
    return e;
}

FormEditor Skipped(FormEditor e) {
    e.enterSkips = true;
    return e;
}

// Example: Numbered("Sv", 3) gives 0:Sv0, 1:Sv1 and 2:Sv2.
std::vector<std::string> Numbered(std::string_view stem, int count) {
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i)
        items.push_back(std::to_string(i) + ":" + std::string(stem) + std::to_string(i));
    return items;
}

// Fills the blocks of one tab column by column.
class TabWriter {
public:
    // Holds a reference to the block vector, so the vector must outlive the writer. Column starts
    // at 1 and blocks start visible.
    TabWriter(std::vector<FormBlock>& blocks, int tab) : blocks_(blocks), tab_(tab) {}

    // Returns the writer so that a column change and the next Add chain in one statement.
    TabWriter& Col(int col) {
        col_ = col;
        return *this;
    }

    // Blocks added from here on never show.
    void SetHidden(bool hidden) { hidden_ = hidden; }

    // Blocks are appended in call order, and Build derives rows from that order. The blocks of one
    // column must therefore be added one after another.
    FormBlock& Add(std::string caption, std::string code, std::vector<FormEditor> editors = {}) {
        FormBlock b;
        b.tab = tab_;
        b.col = col_;
        b.caption = std::move(caption);
        b.code = std::move(code);
        b.editors = std::move(editors);
        // The flag is copied when the block is added, so SetHidden affects only later blocks.
        b.hidden = hidden_;
        blocks_.push_back(std::move(b));
        return blocks_.back();
    }

    // A block with no editor but the empty frame where its value would stand.
    FormBlock& Monitor(std::string caption, std::string code) {
        return Add(std::move(caption), std::move(code), {Frame()});
    }
    // Caption and code share one text, as for STAT or FALT.
    FormBlock& Monitor(const std::string& same) { return Monitor(same, same); }

private:
    std::vector<FormBlock>& blocks_;
    int tab_;
    int col_ = 1;
    bool hidden_ = false;
};

// Tooltip texts shared by editors on several tabs.
const std::string kAlarmTip = "(0 - 100%FS) or (-100% - 100%FS)";
const std::string kPidTip = "0.0 - 999.9%";
const std::string kITip = "0 - 3200s";
const std::string kDTip = "0.0 - 999.9s";
const std::string kHysTip = "0 - 50%FS";
const std::string kColTip = "0.0 - 100.0";
const std::string kDbTip = "-50.0 - 50.0%";
const std::string kBalTip = "-100.0 - 100.0%";
const std::string kFsTip = "0 - 100%FS";
const std::string kSvTip = "SvL - Svh";
const std::string kMvTip = "-3.0 - 103.0%";
const std::string kAdjTip = "-50 - 50%FS";
const std::string kRevTip = "0 - 5";
const std::string kSecTip = "0.0 - 120.0s";
const std::string kAmpTip = "0.0 - 50.0A";
const std::string kDelayTip = "0 - 9999s";
const std::string kHexTip = "0000 - FFFF";
const std::string kBitTip = "0 - 1";

std::vector<std::string> RevItems() {
    return {"0:rv--", "1:no--", "2:rvno", "3:norv", "4:rvrv", "5:nono"};
}
std::vector<std::string> SvItems() {
    auto items = Numbered("Sv", 8);
    items.push_back("8:di");
    return items;
}
std::vector<std::string> PidItems() {
    auto items = Numbered("pid", 8);
    items.push_back("8:di");
    return items;
}
std::vector<std::string> PtnItems(std::string last) {
    auto items = Numbered("Ptn", 7);
    items.push_back(std::move(last));
    return items;
}
std::vector<std::string> OutputRangeItems() {
    return {"0:0-5V", "1:1-5V", "2:0-10V", "3:2-10V", "4:0-20mA", "5:4-20mA"};
}
// Each value from 0 to 15 becomes its four bits, most significant first, so 5 gives 0101 and an
// item's position is the value it spells.
std::vector<std::string> BitPatterns() {
    std::vector<std::string> items;
    for (int v = 0; v < 16; ++v) {
        std::string s;
        for (int bit = 3; bit >= 0; --bit) s += (v >> bit) & 1 ? '1' : '0';
        items.push_back(s);
    }
    return items;
}

void TrendTab(std::vector<FormBlock>& b) {
    TabWriter t(b, kTrendTab);
    // Enter skips the set value; apart from it and the PASS box, the entries on this tab are
    // monitors.
    t.Col(1).Add("Sv", "FNSV", {Skipped(Text("SvL - SvH", 7))});
    t.Monitor("Mv", "FNMV");
    t.Col(2).Monitor("FALT");
    t.Monitor("Mv1", ":MV1");
    t.Monitor("Mv2", ":MV2");
    t.Monitor("PFb", ":PFB");
    t.Monitor("rSv", ":RSV");
    t.Add("PASS", "PASS", {Text(kHexTip, 4)});
}

void OperationTab(std::vector<FormBlock>& b) {
    TabWriter t(b, kOperationTab);
    t.Col(1).Monitor("MAn", ":MAN");
    t.Add("STby", "STBY", {Pair("ON", "OFF")});
    t.Add("rEM", ":REM", {Pair("rEM", "LoCL")});
    t.Monitor("PrG", ":PRG");
    t.Monitor("AT", "::AT");
    t.Monitor("LACh", "LACH");
    t.Add("Svn", ":SVN", {List(SvItems(), "0 - 8")});
    t.Add("PLn1", "PLN1", {List(PidItems(), "0 - 8")});
    t.Col(2);
    // Five alarms in column 2. Each has a value box, a block with no editor for its L code, and a
    // high box, and Enter skips both boxes.
    for (int n = 1; n <= 5; ++n) {
        const std::string d = std::to_string(n);
        t.Add("AL" + d, ":AL" + d, {Skipped(Text(kAlarmTip, 7))});
        t.Add("AL" + d + "L", "AL" + d + "L");
        t.Add("AL" + d + "h", "AL" + d + "H", {Skipped(Text(kAlarmTip, 7))});
    }
    // The lock list is skipped by Enter like the alarm boxes above it.
    t.Col(3).Add("LoC", ":LOC", {Skipped(List({"0", "1", "2"}, "0 - 2"))});
}

void PidTab(std::vector<FormBlock>& b) {
    TabWriter t(b, kPidTab);
    t.Col(1).Monitor("Sv0", ":SV0");
    t.Add("P", ":::P", {Text(kPidTip, 5, "%")});
    t.Add("i", ":::I", {Text(kITip, 4, "S")});
    t.Add("d", ":::D", {Text(kDTip, 5, "S")});
    t.Add("hyS", ":HYS", {Text(kHysTip, 6)});
    t.Add("CoL", ":COL", {Text(kColTip, 5)});
    t.Add("db", "::DB", {Text(kDbTip, 5, "%")});
    t.Add("bAL", ":BAL", {Text(kBalTip, 6, "%")});
    t.Add("Ar", "::AR", {Text(kFsTip, 7)});
    t.Add("rEv", ":REV", {List(RevItems(), kRevTip)});
    t.Add("SvL", ":SVL", {Text(kFsTip, 7)});
    t.Add("Svh", ":SVH", {Text(kFsTip, 7)});
    t.Col(2).Add("TC1", ":TC1", {Text("1 - 150s", 3, "S")});
    t.Add("TC2", ":TC2", {Text("1 - 150s", 3, "S")});
    t.Add("PLC1", "PLC1", {Text(kMvTip, 6, "%")});
    t.Add("PhC1", "PHC1", {Text(kMvTip, 6, "%")});
    t.Add("PLC2", "PLC2", {Text(kMvTip, 6, "%")});
    t.Add("PhC2", "PHC2", {Text(kMvTip, 6, "%")});
    t.Add("PCUT", "PCUT", {Text("0 - 15", 2)});
    t.Add("EMv1", "EMV1", {Text(kMvTip, 6, "%")});
    t.Add("EMv2", "EMV2", {Text(kMvTip, 6, "%")});
    t.Add("PMv", ":PMV", {Pair("ON", "OFF")});
    t.Add("PMv1", "PMV1", {Text(kMvTip, 6, "%")});
    t.Add("PMv2", "PMV2", {Text(kMvTip, 6, "%")});
}

// Eight PID groups, two to a column; group 8 never shows. From group 5 on, some of the boxes
// after the set value are not reached by Enter.
void PidGroupsTab(std::vector<FormBlock>& b) {
    TabWriter t(b, kPidGroupsTab);
    for (int n = 1; n <= 8; ++n) {
        const std::string d = std::to_string(n);
        // From group 6 on, every text box is skipped. In group 5 only bAL and Ar are skipped, the
        // two calls that pass true. Example: P5 keeps its stop, bAL5 loses it, and P6 loses it.
        auto skip = [n](FormEditor e, bool fromGroup5) {
            return n >= 6 || (fromGroup5 && n == 5) ? Skipped(std::move(e)) : e;
        };
        // (n + 1) / 2 puts groups 1 and 2 in column 1, 3 and 4 in column 2, 5 and 6 in column 3,
        // and 7 and 8 in column 4.
        t.Col((n + 1) / 2);
        // Group 8's blocks are built hidden, and the flag is reset after the loop so that SvMX and
        // PL1M show.
        t.SetHidden(n == 8);
        t.Add("Sv" + d, ":SV" + d, {Text(kSvTip, 7)});
        t.Add("P" + d, "::P" + d, {skip(Text(kPidTip, 5, "%"), false)});
        t.Add("i" + d, "::I" + d, {skip(Text(kITip, 4, "S"), false)});
        t.Add("d" + d, "::D" + d, {skip(Text(kDTip, 5, "S"), false)});
        t.Add("hyS" + d, "HYS" + d, {skip(Text(kHysTip, 6), false)});
        t.Add("CoL" + d, "COL" + d, {skip(Text(kColTip, 5), false)});
        t.Add("db" + d, ":DB" + d, {skip(Text(kDbTip, 5, "%"), false)});
        t.Add("bAL" + d, "BAL" + d, {skip(Text(kBalTip, 6, "%"), true)});
        t.Add("Ar" + d, ":AR" + d, {skip(Text(kFsTip, 7), true)});
        // The rEv lists are never skipped, whatever the group.
        t.Add("rEv" + d, "REV" + d, {List(RevItems(), kRevTip)});
    }
    t.SetHidden(false);
    t.Col(5).Add("SvMX", "SVMX", {List(SvItems(), "0 - 8")});
    t.Add("PL1M", "PL1M", {List(PidItems(), "0 - 8")});
}

// Pattern list and time unit, then 16 program steps (four in column 1, six in each of columns 2
// and 3) of a set value, a ramp time and a soak time.
void ProgramTab(std::vector<FormBlock>& b) {
    TabWriter t(b, kProgramTab);
    t.Col(1).Add("PTn", ":PTN", {List(PtnItems("di: di"), "Ptn0 - Ptn6, di")});
    t.Add("TiMU", "TIMU", {Pair("mm.ss", "hh.mm")});
    for (int k = 1; k <= 16; ++k) {
        const std::string d = std::to_string(k);
        // Steps 1 to 4 go to column 1, 5 to 10 to column 2, and 11 to 16 to column 3.
        t.Col(k <= 4 ? 1 : k <= 10 ? 2 : 3);
        // Steps up to 9 use the SV= and TM codes; from step 10 on, the codes are SV and T followed
        // by the step number.
        if (k <= 9) {
            t.Add("Sv-" + d, "SV=" + d, {Text(kSvTip, 7)});
            t.Add("TM" + d + "r", "TM" + d + "R", {HoursMinutes()});
            t.Add("TM" + d + "S", "TM" + d + "S", {HoursMinutes()});
        } else if (k == 15) {
            // Three boxes for one set value; the one on the screen is the last, so that every
            // pass that lets the last box win takes what the user sees.
            t.Add("Sv" + d, "SV" + d,
                  {Hidden(Skipped(Text(kSvTip, 7))), Hidden(Skipped(Text(kSvTip, 7))), Text(kSvTip, 7)});
            t.Add("T" + d + "r", "T" + d + "R", {HoursMinutes()});
            t.Add("T" + d + "S", "T" + d + "S", {HoursMinutes()});
        } else {
            t.Add("Sv" + d, "SV" + d, {Text(kSvTip, 7)});
            t.Add("T" + d + "r", "T" + d + "R", {HoursMinutes()});
            t.Add("T" + d + "S", "T" + d + "S", {HoursMinutes()});
        }
    }
    t.Col(4).Add("Mod", ":MOD", {Text("0 - 15", 3)});
    t.Add("GSok", "GSOK", {Pair("ON", "OFF")});
    t.Add("GS-L", "GS=L", {Text(kHysTip, 7)});
    t.Add("GS-h", "GS=H", {Text(kHysTip, 7)});
    t.Add("PvST", "PVST", {Pair("ON", "OFF")});
    // ConT carries both a list that Enter skips and a hidden pair for the same parameter, so only
    // the list shows.
    t.Add("ConT", "CONT", {Skipped(List({"rES", "Con", "ini"}, "0 - 8")), Hidden(Pair("Con", "rES"))});
    t.Add("PTnM", "PTNM", {List(PtnItems("7:di"), "Ptn0 - Ptn6, di")});
    t.Add("PMin", "PMIN", {List(PtnItems("7:di"), "Ptn0 - Ptn6, di")});
}

void MonitorTab(std::vector<FormBlock>& b) {
    TabWriter t(b, kMonitorTab);
    t.Col(1).Monitor("STAT");
    t.Monitor("Mv1", "MV12");
    t.Monitor("Mv2", "MV22");
    t.Monitor("PFb", "PFB1");
    t.Monitor("rSv", "RSV1");
    t.Monitor("CT1", ":CT1");
    t.Monitor("CT2", ":CT2");
    t.Monitor("LC1", ":LC1");
    t.Monitor("LC2", ":LC2");
    t.Col(2);
    // The five timer monitors run down column 2, followed by the fault, PID and pattern numbers.
    for (int n = 1; n <= 5; ++n) t.Monitor("TM" + std::to_string(n), ":TM" + std::to_string(n));
    t.Monitor("FALT", "FAL1");
    t.Monitor("PLno", "PLNO");
    t.Monitor("PTno", "PTNO");
}

void SettingTab(std::vector<FormBlock>& b) {
    TabWriter t(b, kSettingTab);
    // Item positions follow the parameter values, so the blank items keep the numbering continuous
    // up to 19.
    t.Col(1).Add("PvT", ":PVT",
                 {List({" 0:JPt100",
                        " 1:Pt100",
                        " 2:J",
                        " 3:K",
                        " 4:R",
                        " 5:B",
                        " 6:S",
                        " 7:T",
                        " 8:E",
                        " 9:",
                        " 10:",
                        " 11:",
                        " 12:N",
                        " 13:PL-II",
                        " 14:",
                        " 15:0-5V/0-20mA",
                        " 16:1-5V/4-20mA",
                        " 17:0-10V",
                        " 18:2-10V",
                        " 19:0-100mV"},
                       "0 - 19")});
    t.Add("Pvb", ":PVB", {Text("-1999 - 9999", 6)});
    t.Add("PvF", ":PVF", {Text("-1999 - 9999", 6)});
    t.Add("Pvd", ":PVD", {List({"0", "1", "2"}, "0 - 2")});
    t.Add("PvU", ":PVU", {Pair("F", "C")});
    t.Add("CUT", ":CUT", {Text("-0.1 - 999.9", 5)});
    t.Add("PvoF", "PVOF", {Text("-10 - 10%FS", 7)});
    t.Add("SvoF", "SVOF", {Text(kAdjTip, 7)});
    t.Add("TF", "::TF", {Text(kSecTip, 5, "S")});
    t.Add("AdJ0", "ADJ0", {Text(kAdjTip, 7)});
    t.Add("AdJS", "ADJS", {Text(kAdjTip, 7)});
    t.Add("rCJ", ":RCJ", {Pair("ON", "OFF")});
    t.Col(2).Add("rEM0", "REM0", {Text(kAdjTip, 7)});
    t.Add("rEMS", "REMS", {Text(kAdjTip, 7)});
    // The pair's on caption is the 1-5V range, selected for a nonzero value.
    t.Add("rEMr", "REMR", {Pair("1-5V", "0-5V")});
    t.Add("rTF", ":RTF", {Text(kSecTip, 5, "S")});
    t.Add("C1r", ":C1R", {List(OutputRangeItems(), "4-20/0-20/2-10/0-10/1-5/0-5")});
    t.Add("C2r", ":C2R", {List(OutputRangeItems(), "4-20/0-20/2-10/0-10/1-5/0-5")});
    t.Add("FLo1", "FLO1", {Text(kMvTip, 6, "%")});
    t.Add("FLo2", "FLO2", {Text(kMvTip, 6, "%")});
    t.Add("SFo1", "SFO1", {Text(kMvTip, 6, "%")});
    t.Add("SFo2", "SFO2", {Text(kMvTip, 6, "%")});
    t.Add("SFTM", "SFTM", {HoursMinutes()});
    t.Add("Sbo1", "SBO1", {Text(kMvTip, 6, "%")});
    t.Add("Sbo2", "SBO2", {Text(kMvTip, 6, "%")});
    t.Add("SbMd", "SBMD", {Text("0 - 7", 2)});
    t.Col(3).Add("AoT", ":AOT", {List({"PV", "SV", "MV", "DV", "PFb"}, "PFb/dv/nv/Sv/Pv")});
    t.Add("AoL", ":AOL", {Text(kBalTip, 6, "%")});
    t.Add("Aoh", ":AOH", {Text(kBalTip, 6, "%")});
}

void SystemTab(std::vector<FormBlock>& b) {
    TabWriter t(b, kSystemTab);
    t.Col(1).Add("UkEy", "UKEY", {Text("0 - 27", 2)});
    for (int n = 1; n <= 5; ++n)
        t.Add("di" + std::to_string(n), ":DI" + std::to_string(n), {Text("0 - 48", 2)});
    for (int n = 1; n <= 5; ++n) {
        const std::string d = std::to_string(n);
        t.Add("do" + d + "T", "DO" + d + "T", {Text("0 - 102", 3)});
        // Each output pattern list holds the 16 four-bit strings in value order.
        t.Add("doP" + d, "DOP" + d, {List(BitPatterns(), "0000 - 1111")});
    }
    t.Col(2).Add("rMP", ":RMP", {Pair("ON", "OFF")});
    t.Add("rMPL", "RMPL", {Text(kFsTip, 7)});
    t.Add("rMPh", "RMPH", {Text(kFsTip, 7)});
    t.Add("rMPU", "RMPU", {List({"0:hoUr", "1:Min"}, kBitTip)});
    t.Add("SvT", ":SVT", {Pair("TrG", "rMP")});
    t.Add("CTrL", "CTRL", {List({"Pid", "FUZY", "SELF", "PID2"}, "Pid/FUZY/SELF/Pid2")});
    t.Add("PrCS", "PRCS", {List({"SRV1", "SRV2", "PFB"}, "Srv1/Srv2/PFb")});
    t.Add("onoF", "ONOF", {Pair("ON", "OFF")});
    t.Add("SLFb", "SLFB", {Text(kFsTip, 7)});
    t.Add("STMd", "STMD", {List({"AUTo", "MAn", "rEM", "STbY"}, kBitTip)});
}

void AlarmTab(std::vector<FormBlock>& b) {
    TabWriter t(b, kAlarmTab);
    for (int n = 1; n <= 5; ++n) {
        const std::string d = std::to_string(n);
        // Alarms 1 to 3 go to column 1 and alarms 4 and 5 to column 2.
        t.Col(n <= 3 ? 1 : 2);
        t.Add("A" + d + "hy", "A" + d + "HY", {Text(kHysTip, 7)});
        // The delay's unit is its own label (LaDlyUnit), switched with the pair below it.
        t.Add("dLy" + d, "DLY" + d, {Text(kDelayTip, 4, "S")});
        // The pair that follows each delay switches that delay's own unit label.
        t.Add("dL" + d + "U", "DL" + d + "U", {Pair("Min", "Sec")});
    }
    t.Col(3);
    for (int n = 1; n <= 2; ++n) {
        const std::string d = std::to_string(n);
        t.Add("hb" + d, ":HB" + d, {Text(kAmpTip, 4, "A")});
        t.Add("hb" + d + "h", "HB" + d + "H", {Text(kAmpTip, 4, "A")});
        t.Add("hS" + d, ":HS" + d, {Text(kAmpTip, 4, "A")});
        t.Add("hS" + d + "h", "HS" + d + "H", {Text(kAmpTip, 4, "A")});
    }
    t.Add("LbTM", "LBTM", {Text(kDelayTip, 4, "S")});
    t.Add("LbAb", "LBAB", {Text(kFsTip, 5)});
}

void CommunicationTab(std::vector<FormBlock>& b) {
    TabWriter t(b, kCommunicationTab);
    t.Col(1).Add("STno", "STNO", {Text("0 - 255", 3)});
    // Three more items are appended when the form is loaded.
    t.Add("CoM", ":COM", {List({"96od", "96Ev", "96no", "19od", "19Ev", "19no"}, "0 - 5")});
    t.Add("PCoL", "PCOL", {Pair("MODBUS", "ASCII")});
    t.Add("SCC", ":SCC", {Pair("   rW", "   r")});
}

void FeedbackTab(std::vector<FormBlock>& b) {
    TabWriter t(b, kFeedbackTab);
    t.Col(1).Add("PGAP", "PGAP", {Text(kColTip, 4)});
    t.Add("TrvL", "TRVL", {Text("5- 180", 3)});
    t.Add("FbEr", "FBER", {List({"non", "CLS", "oPn", "hLd"}, "non/CLS/oPn/hLd")});
    t.Monitor("CAL", ":CAL");
}

void PasswordTab(std::vector<FormBlock>& b) {
    TabWriter t(b, kPasswordTab);
    for (int n = 1; n <= 3; ++n) {
        const std::string code = "PAS" + std::to_string(n);
        // All three password boxes stand in column 1; each takes up to five characters.
        t.Col(1).Add(code, code, {Text(kHexTip, 5)});
    }
}

void ConfigurationTab(std::vector<FormBlock>& b) {
    TabWriter t(b, kConfigurationTab);
    t.Col(1).Add("ToUT", "TOUT", {List({"0:15 s", "1:30 s", "2:60 s", "3:5 m", "4:10 m", "5:non"}, "0 - 5")});
    t.Add("r-Fk", "R=FK", {Pair("ON", "OFF")});
    t.Add("SoFk", "SOFK", {Pair("ON", "OFF")});
    t.Add("ALMF", "ALMF", {Text("0 - 255", 5)});
    t.Add("bCon", "BCON", {Pair("ON", "OFF")});
    t.Add("PTnT", "PTNT", {Text(kBitTip, 5)});
    t.Col(2);
    // Thirteen monitors fill column 2.
    for (int n = 1; n <= 13; ++n) t.Monitor("PL" + TwoDigits(n));
    t.Col(3).Add("L-C1", "L=C1", {Text("0 - 15", 2)});
    t.Add("L-C2", "L=C2", {Text("0 - 10", 2)});
    // Each code is the caption in upper case with '-' turned into '=', so L-Sv gives L=SV.
    for (const char* caption : {"Ldo1", "Ldo2", "Ldo3", "L-Sv", "L-Mv", "LMAn", "LSTb", "LrEM", "L-AT"}) {
        std::string code = caption;
        std::transform(code.begin(), code.end(), code.begin(), [](char c) {
            return c == '-' ? '=' : AsciiUpper(c);
        });
        t.Add(caption, code, {Text(kBitTip, 2)});
    }
    t.Col(4).Monitor("rST", ":RST");
}

void AdjustmentTab(std::vector<FormBlock>& b) {
    TabWriter t(b, kAdjTab);
    t.Col(1);
    for (int n = 1; n <= 15; ++n) t.Monitor("CF" + TwoDigits(n));
    t.Monitor("MEMo", "MEMO");
    t.Monitor("STAG");
    // This is the adjustment tab's own communication list, with nine items. Form1ParaDisplay
    // disables it in MODBUS mode together with :COM.
    t.Add("CoM", "COM1",
          {List({"0:96od", "1:96Ev", "2:96no", "3:19od", "4:19ev", "5:19no", "6:38od", "7:38Ev", "8:38no"},
                "0 - 8")});
    t.Monitor("GAin", "GAIN");
    t.Monitor("CMdi", "CMDI");
    t.Col(2);
    // The monitors of columns 2 and 3 are listed as caption and code pairs and added in array
    // order.
    const std::array<std::pair<const char*, const char*>, 20> col2 = {{
        {"SvCh", "SVCH"}, {"ST-h", "ST=H"}, {"SToF", "STOF"}, {"dddd", "DDDD"}, {"AAAA", "AAAA"},
        {"oU-T", "OU=T"}, {"TC-0", "TC=0"}, {"TC-S", "TC=S"}, {"PT-0", "PT=0"}, {"PT-S", "PT=S"},
        {"vi-0", "VI=0"}, {"vi-S", "VI=S"}, {"hb-0", "HB=0"}, {"hb-S", "HB=S"}, {"AMP0", "AMP0"},
        {"AMPS", "AMPS"}, {"Ai-0", "AI=0"}, {"Ai-S", "AI=S"}, {"P4-0", "P4=0"}, {"P4-S", "P4=S"},
    }};
    for (const auto& [caption, code] : col2) t.Monitor(caption, code);
    t.Col(3);
    const std::array<std::pair<const char*, const char*>, 18> col3 = {{
        {"P5-0", "P5=0"},
        {"P5-S", "P5=S"},
        {"AP20", "AP20"},
        {"AP2S", "AP2S"},
        {"Cr10", "CR10"},
        {"Cr1S", "CR1S"},
        {"Cr20", "CR20"},
        {"Cr2S", "CR2S"},
        {"kEy", ":KEY"},
        {"PiLC", "PILC"},
        {"SPC1", "SPC1"},
        {"SPC2", "SPC2"},
        {"SPC3", "SPC3"},
        {"SPC4", "SPC4"},
        {"inT", ":INT"},
        {"rJST", "RJST"},
        {"rJSF", "RJSF"},
        {"rJTy", "RJTY"},
    }};
    for (const auto& [caption, code] : col3) t.Monitor(caption, code);
}

void MaskFrame(std::vector<FormBlock>& b) {
    TabWriter t(b, kMaskFrame);
    // Mask boxes 1 to 20 go in column 1 and 21 to 30 in column 2.
    for (int n = 1; n <= 30; ++n) {
        t.Col(n <= 20 ? 1 : 2).Add("dP" + TwoDigits(n), "DP" + TwoDigits(n), {Text("0000-FFFF", 4)});
    }
}

// Moves the elements named in `fixed` to their given indexes; the others keep their order and
// fill the remaining indexes.
template <typename T, typename Match>
std::vector<T> WithFixedIndexes(std::vector<T> order, const std::vector<std::pair<int, Match>>& fixed,
                                const auto& matches) {
    // Each fixed element is found by matches, moved to its slot and removed from order, so no
    // later key can pick it again. Each index must lie below the size and appear only once. The
    // remaining elements then fill the empty slots in their original order. Example: order a b c d
    // with d fixed at 1 gives a d b c.
    std::vector<std::optional<T>> placed(order.size());
    for (const auto& [index, key] : fixed) {
        const auto it = std::find_if(order.begin(), order.end(),
                                     [&matches, &key = key](const T& e) { return matches(e, key); });
        // A table that lacks the named code fails the build, and so the first call of
        // TheFormLayout.
        if (it == order.end()) throw std::logic_error("form table: a fixed element is missing");
        placed[static_cast<std::size_t>(index)] = *it;
        order.erase(it);
    }
    auto next = order.begin();
    std::vector<T> result;
    for (auto& slot : placed) result.push_back(slot ? *slot : *next++);
    return result;
}

FormLayout Build() {
    FormLayout f;
    f.tabCaptions = {"Trend Display", "oPE Ch 1",  "PId Ch 2",  "PLT Ch 3", "PrG Ch 4",
                     "Mon Ch 5",      "SET Ch 6",  "SyS Ch 7",  "ALM Ch 8", "CoM Ch 9",
                     "PFb Ch 10",     "PAS Ch 11", "CFG Ch 13", "AdJ Ch 14"};
    auto& b = f.blocks;
    // Tabs are appended in this order, and block indexes, and with them the order of the arrays,
    // follow it.
    TrendTab(b);
    OperationTab(b);
    PidTab(b);
    PidGroupsTab(b);
    ProgramTab(b);
    MonitorTab(b);
    SettingTab(b);
    SystemTab(b);
    AlarmTab(b);
    CommunicationTab(b);
    FeedbackTab(b);
    PasswordTab(b);
    ConfigurationTab(b);
    AdjustmentTab(b);
    MaskFrame(b);

    // Rows from the order within each column.
    for (std::size_t i = 0; i < b.size(); ++i) {
        // A block that continues the previous block's tab and column sits one row lower, while the
        // first block of a column keeps its default row.
        if (i > 0 && b[i - 1].tab == b[i].tab && b[i - 1].col == b[i].col) b[i].row = b[i - 1].row + 1;
    }

    // Blocks start in table order, and lists in the order in which their editors appear.
    std::vector<int> blockOrder;
    std::vector<FormLayout::Place> lists;
    for (int i = 0; i < static_cast<int>(b.size()); ++i) {
        blockOrder.push_back(i);
        for (int e = 0; e < static_cast<int>(b[i].editors.size()); ++e) {
            if (b[i].editors[e].kind == EditorKind::List) lists.push_back({i, e});
        }
    }
    // The program relies on these indexes; all others are free.
    const auto codeIs = [&](int block, const std::string& code) { return b[block].code == code; };
    // Five blocks are moved to the fixed block1_para indexes named by the constants. codeIs tests
    // a block index against a code.
    const std::vector<std::pair<int, std::string>> fixedBlocks = {{kRem0Block, "REM0"},
                                                                  {kRemsBlock, "REMS"},
                                                                  {kRtfBlock, ":RTF"},
                                                                  {kRsv1Block, "RSV1"},
                                                                  {kAmpsBlock, "AMPS"}};
    f.block1_para = WithFixedIndexes<int, std::string>(blockOrder, fixedBlocks, codeIs);
    // Only the :COM list is fixed, at kComList, and it is matched through its block's code.
    f.Combo1 = WithFixedIndexes<FormLayout::Place, std::string>(
        lists, {{kComList, ":COM"}},
        [&](const FormLayout::Place& p, const std::string& code) { return codeIs(p.block, code); });
    // The array index is written back so that a block or list can find its control: block b shows
    // at index i when block1_para[i] is b.
    for (int i = 0; i < static_cast<int>(f.block1_para.size()); ++i) b[f.block1_para[i]].index = i;
    for (int i = 0; i < static_cast<int>(f.Combo1.size()); ++i) {
        b[f.Combo1[i].block].editors[f.Combo1[i].editor].index = i;
    }

    // The other arrays in table order; TabIndex in table order too, the entries Enter skips
    // numbered from 400 on.
    int tabIndex = 0;
    int skipTabIndex = kEnterSkipTabIndex;
    // Stops that Enter reaches count up from 0, and skipped ones from kEnterSkipTabIndex. Each
    // call takes the next number of its own sequence.
    auto nextTabIndex = [&](const FormEditor& e) { return e.enterSkips ? skipTabIndex++ : tabIndex++; };
    for (int i = 0; i < static_cast<int>(b.size()); ++i) {
        for (int e = 0; e < static_cast<int>(b[i].editors.size()); ++e) {
            FormEditor& ed = b[i].editors[e];
            const FormLayout::Place place{i, e};
            switch (ed.kind) {
                case EditorKind::Text:
                    // Text boxes take their Text1 index in table order.
                    ed.index = static_cast<int>(f.Text1.size());
                    f.Text1.push_back(place);
                    ed.tabIndex = nextTabIndex(ed);
                    // A delay's unit is switched with its unit pair and has an array of its own.
                    if (b[i].code.starts_with("DLY")) {
                        ed.unitLabel = CtlRef{Ctl::LaDlyUnit, static_cast<int>(f.LaDlyUnit.size())};
                        f.LaDlyUnit.push_back(place);
                    } else if (!ed.unit.empty()) {
                        ed.unitLabel = CtlRef{Ctl::Label1, static_cast<int>(f.Label1.size())};
                        f.Label1.push_back(place);
                    }
                    break;
                case EditorKind::List:
                    // The list's index was already set from Combo1 above; here it only takes a tab
                    // stop.
                    ed.tabIndex = nextTabIndex(ed);
                    break;
                case EditorKind::HoursMinutes:
                    ed.index = static_cast<int>(f.Time.size());
                    f.Time.push_back(place);
                    ed.tabIndex = nextTabIndex(ed);
                    // Hours take the first number and minutes the second, and TabIndex reads the
                    // second one for Time_m.
                    ed.tabIndex2 = nextTabIndex(ed);
                    // The program tab's units are switched with its time unit and have arrays
                    // of their own.
                    if (b[i].tab == kProgramTab) {
                        const int unit = static_cast<int>(f.LaRampUnit.size());
                        ed.unitLabel = CtlRef{Ctl::LaRampUnit_H, unit};
                        ed.unitLabel2 = CtlRef{Ctl::LaRampUnit_L, unit};
                        f.LaRampUnit.push_back(place);
                    } else {
                        // Elsewhere each box gets its own Label1 slot, hours first.
                        ed.unitLabel = CtlRef{Ctl::Label1, static_cast<int>(f.Label1.size())};
                        f.Label1.push_back(place);
                        ed.unitLabel2 = CtlRef{Ctl::Label1, static_cast<int>(f.Label1.size())};
                        f.Label1.push_back(place);
                    }
                    break;
                case EditorKind::Pair:
                    ed.index = static_cast<int>(f.Pair.size());
                    f.Pair.push_back(place);
                    ed.tabIndex = nextTabIndex(ed);
                    // On takes the first number and off the second; NextTabControl keeps only the
                    // selected button as a stop.
                    ed.tabIndex2 = nextTabIndex(ed);
                    break;
                case EditorKind::EmptyFrame:
                    ed.index = static_cast<int>(f.Shape1.size());
                    // Shape1 records the block index itself, since a frame has no other control to
                    // point to.
                    f.Shape1.push_back(i);
                    break;
                case EditorKind::None:
                    break;
            }
        }
    }
    // Checked after every entry is numbered: a stop at kEnterSkipTabIndex or above would be taken
    // for one that Enter skips.
    if (tabIndex >= kEnterSkipTabIndex) throw std::logic_error("form table: too many entries below 400");
    return f;
}

}  // namespace

// ChangMark shares block1_para's count, Time_h and Time_m share the Time count, and Frame1 and
// both buttons share the Pair count. PILC and PILCT always have two controls, and any other array
// gives 0.
int FormLayout::Count(Ctl array) const {
    switch (array) {
        case Ctl::block1_para:
        case Ctl::ChangMark:
            return static_cast<int>(block1_para.size());
        case Ctl::Text1:
            return static_cast<int>(Text1.size());
        case Ctl::Combo1:
            return static_cast<int>(Combo1.size());
        case Ctl::Time_h:
        case Ctl::Time_m:
            return static_cast<int>(Time.size());
        case Ctl::Frame1:
        case Ctl::OnButton:
        case Ctl::OffButton:
            return static_cast<int>(Pair.size());
        case Ctl::PILC:
        case Ctl::PILCT:
            return 2;
        case Ctl::Label1:
            return static_cast<int>(Label1.size());
        case Ctl::LaRampUnit_H:
        case Ctl::LaRampUnit_L:
            return static_cast<int>(LaRampUnit.size());
        case Ctl::LaDlyUnit:
            return static_cast<int>(LaDlyUnit.size());
        case Ctl::Shape1:
            return static_cast<int>(Shape1.size());
    }
    return 0;
}

namespace {

// Gives the Place of a reference's array entry. It is null when the index is out of range or the
// array has no places, as for block1_para, ChangMark, Shape1, PILC and PILCT.
const FormLayout::Place* PlaceOf(const FormLayout& f, CtlRef ref) {
    const auto at = [&](const std::vector<FormLayout::Place>& v) -> const FormLayout::Place* {
        return ref.index >= 0 && ref.index < static_cast<int>(v.size())
                   ? &v[static_cast<std::size_t>(ref.index)]
                   : nullptr;
    };
    switch (ref.array) {
        case Ctl::Text1:
            return at(f.Text1);
        case Ctl::Combo1:
            return at(f.Combo1);
        case Ctl::Time_h:
        case Ctl::Time_m:
            return at(f.Time);
        case Ctl::Frame1:
        case Ctl::OnButton:
        case Ctl::OffButton:
            return at(f.Pair);
        case Ctl::Label1:
            return at(f.Label1);
        case Ctl::LaRampUnit_H:
        case Ctl::LaRampUnit_L:
            return at(f.LaRampUnit);
        case Ctl::LaDlyUnit:
            return at(f.LaDlyUnit);
        default:
            return nullptr;
    }
}

}  // namespace

std::optional<int> FormLayout::BlockOf(CtlRef ref) const {
    const auto inRange = [&](const std::vector<int>& v) {
        return ref.index >= 0 && ref.index < static_cast<int>(v.size());
    };
    // block1_para, ChangMark and Shape1 hold block numbers directly, while every other array goes
    // through its Place.
    switch (ref.array) {
        case Ctl::block1_para:
        case Ctl::ChangMark:
            if (inRange(block1_para)) return block1_para[static_cast<std::size_t>(ref.index)];
            return std::nullopt;
        case Ctl::Shape1:
            if (inRange(Shape1)) return Shape1[static_cast<std::size_t>(ref.index)];
            return std::nullopt;
        default:
            if (const Place* p = PlaceOf(*this, ref)) return p->block;
            return std::nullopt;
    }
}

const FormEditor* FormLayout::EditorOf(CtlRef ref) const {
    // Null for every reference without an editor, change marks and frames included.
    const Place* p = PlaceOf(*this, ref);
    return p ? &blocks[static_cast<std::size_t>(p->block)].editors[static_cast<std::size_t>(p->editor)]
             : nullptr;
}

std::string FormLayout::Tag(CtlRef ref) const {
    // The two PILC boxes carry fixed tags, the PILC tag at index 0 and the serial tag at any other
    // index, and PILCT controls have no tag.
    if (ref.array == Ctl::PILC) return ref.index == 0 ? kPilcTag : kSerialTag;
    if (ref.array == Ctl::PILCT) return {};
    const std::optional<int> block = BlockOf(ref);
    if (!block) return {};
    const std::string& code = blocks[static_cast<std::size_t>(*block)].code;
    // A minutes box's tag is its code plus m, so SFTM gives SFTMm and a lookup of that tag finds
    // no parameter.
    return ref.array == Ctl::Time_m ? code + "m" : code;
}

int FormLayout::TabIndex(CtlRef ref) const {
    const FormEditor* e = EditorOf(ref);
    if (!e) return -1;
    // Only entry controls have a TabIndex; the second number belongs to the minutes box and to the
    // off button.
    switch (ref.array) {
        case Ctl::Text1:
        case Ctl::Combo1:
        case Ctl::Time_h:
        case Ctl::OnButton:
            return e->tabIndex;
        case Ctl::Time_m:
        case Ctl::OffButton:
            return e->tabIndex2;
        default:
            return -1;
    }
}

bool FormLayout::HiddenFromStart(CtlRef ref) const {
    if (ref.array == Ctl::PILC || ref.array == Ctl::PILCT) return false;
    // A change mark is hidden until the display shows it, but it is not one of the controls that
    // never show.
    const std::optional<int> block = BlockOf(ref);
    if (!block) return false;
    // A hidden block, as in PID group 8, hides all of its controls. Otherwise the editor's own
    // flag decides, as for the two extra SV15 boxes and ConT's pair.
    if (blocks[static_cast<std::size_t>(*block)].hidden) return true;
    const FormEditor* e = EditorOf(ref);
    return e && e->hidden;
}

int FormLayout::TabOf(CtlRef ref) const {
    const std::optional<int> block = BlockOf(ref);
    // -1 when the reference maps to no block, as for PILC controls.
    return block ? blocks[static_cast<std::size_t>(*block)].tab : -1;
}

const FormLayout& TheFormLayout() {
    // Built on the first call. A function-local static is initialized only once even with
    // concurrent callers, and if Build throws, the next call tries again.
    static const FormLayout layout = Build();
    return layout;
}

}  // namespace vq
