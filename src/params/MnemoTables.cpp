/*
 * Turns a parameter's raw value into the short text shown for it: the parameter's SubType picks
 * one of 32 text tables, and the Value picks the entry in that table. A SubType past the last
 * table gives a single blank, and a value outside its table gives the number itself as decimal
 * text. Each table is a constexpr array of string_views, and all of them are reached through one
 * array of spans, so every table keeps its own length for the bounds test.
 */
#include "params/MnemoTables.h"

#include <array>
#include <span>
#include <string_view>

namespace vq {
namespace {

// Entry k of a table is the text of the raw value k. Table 26 shows the character of code k + 32
// where that is a digit or a capital letter, "-" elsewhere.
constexpr std::array<std::string_view, 2> kTable0{"OFF", "ON"};
constexpr std::array<std::string_view, 5> kTable1{"PV", "SV", "MV", "DV", "PFB"};
constexpr std::array<std::string_view, 5> kTable2{"OFF", "RUN", "HLD", "END", "GS"};
// Value 0 is "OFF" and value 33 is "END". Segment n takes value 2n - 1 for "RP" and 2n for "SK":
// value 5 gives "3-RP" and value 32 gives "16SK".
constexpr std::array<std::string_view, 34> kTable3{
    "OFF",  "1-RP", "1-SK", "2-RP", "2-SK", "3-RP", "3-SK", "4-RP", "4-SK", "5-RP", "5-SK", "6-RP",
    "6-SK", "7-RP", "7-SK", "8-RP", "8-SK", "9-RP", "9-SK", "10RP", "10SK", "11RP", "11SK", "12RP",
    "12SK", "13RP", "13SK", "14RP", "14SK", "15RP", "15SK", "16RP", "16SK", "END"};
constexpr std::array<std::string_view, 2> kTable4{"C", "F"};
constexpr std::array<std::string_view, 2> kTable5{"RMP", "TRG"};
constexpr std::array<std::string_view, 4> kTable6{"PID", "FU2Y", "SELF", "PID2"};
constexpr std::array<std::string_view, 2> kTable7{"LOCL", "REM"};
constexpr std::array<std::string_view, 2> kTable8{"ASC", "MOD"};
constexpr std::array<std::string_view, 6> kTable9{"OFF", "ON", "LO", "NOR", "2LOW", "2"};
constexpr std::array<std::string_view, 2> kTable10{"SEC", "MIN"};
constexpr std::array<std::string_view, 6> kTable11{"RV--", "NO--", "RVNO", "NORV", "RVRV", "NONO"};
constexpr std::array<std::string_view, 2> kTable12{"hhmm", "mmss"};
constexpr std::array<std::string_view, 3> kTable13{"RES", "CON", "INI"};
constexpr std::array<std::string_view, 20> kTable14{"JPT", "PT",   "J",    "K",    "R",    "B",   "S",
                                                    "T",   "E",    "PR40", "PB36", "PB43", "N",   "PL-2",
                                                    "W",   "0=5V", "1-5V", "0-10", "2-10", "100M"};
constexpr std::array<std::string_view, 3> kTable15{"HOUR", "MIN", "SEC"};
constexpr std::array<std::string_view, 4> kTable16{"0-5", "1-5", "0-20", "4-20"};
constexpr std::array<std::string_view, 3> kTable17{"AIR", "OIL", "WATR"};
constexpr std::array<std::string_view, 6> kTable18{"0-5", "1-5", "0-10", "2-10", "0-20", "4-20"};
constexpr std::array<std::string_view, 4> kTable19{"NON", "CLS", "OPN", "HLD"};
constexpr std::array<std::string_view, 4> kTable20{"AUTO", "MAN", "REM", "STBY"};
constexpr std::array<std::string_view, 9> kTable21{"96OD", "96EV", "96NO", "19OD", "19EV",
                                                   "19NO", "38OD", "38EV", "38NO"};
// The entries are not in character order, so the value is only a position: value 3 shows ":" and
// value 25 shows "2".
constexpr std::array<std::string_view, 26> kTable22{"0", "1", "4", ":", "5", "9", "A", "B", "C",
                                                    "D", "E", "F", "G", "H", "J", "K", "M", "N",
                                                    "P", "R", "S", "T", "U", "V", "Y", "2"};
constexpr std::array<std::string_view, 7> kTable23{"NONE", "ALL", "PLNH", "PLNC", "PLND", "SVNO", "RAMP"};
constexpr std::array<std::string_view, 4> kTable24{"OFF", "RST", "FIX", "LOAD"};
// Value k shows channel k + 1, so value 0 gives "CH:1" and value 14 gives "CH15".
constexpr std::array<std::string_view, 15> kTable25{"CH:1", "CH:2", "CH:3", "CH:4", "CH:5",
                                                    "CH:6", "CH:7", "CH:8", "CH:9", "CH10",
                                                    "CH11", "CH12", "CH13", "CH14", "CH15"};
// For example, value 16 stands for code 48 and shows "0", and value 33 stands for code 65 and
// shows "A". Values 26 to 32 fall between the digits and the letters and show "-".
constexpr std::array<std::string_view, 59> kTable26{
    "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "0", "1", "2", "3",
    "4", "5", "6", "7", "8", "9", "-", "-", "-", "-", "-", "-", "-", "A", "B", "C", "D", "E", "F", "G",
    "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
constexpr std::array<std::string_view, 6> kTable27{"15:S", "30:S", "60:S", ":5:M", "10:M", ":NON"};
// Values 0 to 7 give the numbered entries, and value 8 gives "DI". kTable29 follows the same
// layout.
constexpr std::array<std::string_view, 9> kTable28{"PID0", "PID1", "PID2", "PID3", "PID4",
                                                   "PID5", "PID6", "PID7", "DI"};
constexpr std::array<std::string_view, 9> kTable29{":SV0", ":SV1", ":SV2", ":SV3", ":SV4",
                                                   ":SV5", ":SV6", ":SV7", "DI"};
constexpr std::array<std::string_view, 2> kTable30{"R", "RW"};
constexpr std::array<std::string_view, 3> kTable31{"SRV1", "SRV2", "PFB"};

// A table's position here is the SubType that selects it, so adding or moving a table changes the
// text of every SubType after it.
constexpr std::array<std::span<const std::string_view>, 32> kTables{
    std::span<const std::string_view>(kTable0),  std::span<const std::string_view>(kTable1),
    std::span<const std::string_view>(kTable2),  std::span<const std::string_view>(kTable3),
    std::span<const std::string_view>(kTable4),  std::span<const std::string_view>(kTable5),
    std::span<const std::string_view>(kTable6),  std::span<const std::string_view>(kTable7),
    std::span<const std::string_view>(kTable8),  std::span<const std::string_view>(kTable9),
    std::span<const std::string_view>(kTable10), std::span<const std::string_view>(kTable11),
    std::span<const std::string_view>(kTable12), std::span<const std::string_view>(kTable13),
    std::span<const std::string_view>(kTable14), std::span<const std::string_view>(kTable15),
    std::span<const std::string_view>(kTable16), std::span<const std::string_view>(kTable17),
    std::span<const std::string_view>(kTable18), std::span<const std::string_view>(kTable19),
    std::span<const std::string_view>(kTable20), std::span<const std::string_view>(kTable21),
    std::span<const std::string_view>(kTable22), std::span<const std::string_view>(kTable23),
    std::span<const std::string_view>(kTable24), std::span<const std::string_view>(kTable25),
    std::span<const std::string_view>(kTable26), std::span<const std::string_view>(kTable27),
    std::span<const std::string_view>(kTable28), std::span<const std::string_view>(kTable29),
    std::span<const std::string_view>(kTable30), std::span<const std::string_view>(kTable31)};

}  // namespace

// The index is used unchecked, so the caller must pass one within Para.
std::string CodeToMnemo(const StationRec& st, int index) {
    const ParaRec& p = st.Para[static_cast<std::size_t>(index)];
    // A SubType of 32 or more has no table and shows as " ".
    if (p.SubType >= kTables.size()) return " ";
    const std::span<const std::string_view> table = kTables[p.SubType];
    // A negative value, or one at or past the table's length, shows as its number: SubType 0 with
    // Value 2 gives "2", and with Value 1 gives "ON".
    if (p.Value < 0 || static_cast<std::size_t>(p.Value) >= table.size()) return std::to_string(p.Value);
    return std::string(table[static_cast<std::size_t>(p.Value)]);
}

}  // namespace vq
