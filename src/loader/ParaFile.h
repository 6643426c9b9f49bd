#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/MainWindowHandle.h"
#include "core/Program.h"
#include "params/ParaFormControls.h"
#include "platform/FileDialogs.h"
#include "platform/Prompter.h"

namespace vq {

// Parameter files (".vqm"): one line per visible editor of the parameter form, its tag and its
// value, CR LF line ends, in the item notation of the definition file. They are written from the
// form, not from the record, and loaded back into the form by tag.
//
// Lines, in this order:
//   every visible Text1 in ascending index:   "CODE","text"
//   every visible Time_h in ascending index:  "CODE","hours" then its Time_m: "CODEm","minutes"
//   every visible Combo1 in ascending index:  "CODE",listIndex      (-1 when nothing is selected)
//   every visible OnButton in ascending index: "CODE",#TRUE# or #FALSE#

// The Save command on the parameter form: the save dialog (starting in initDir, filter kParaFileFilter);
// a name ending in ".vqm" (any case) is saved as it is, any other name with ".vqm" added, after a
// question where that replaces a file (ChooseSaveName). The file is written whole or not at all
// (WriteFileAtomic); a failed save shows kParaFileWrite with the file and the system's reason. A save
// that leaves out or cannot keep some values (UnkeptEntries) names them in a box after it. The main
// window is disabled meanwhile; the form gets the focus back.
void SaveParaFile(Program& prog, Prompter& prompter, FileDialogs& dialogs, MainWindowHandle& mainWindow,
                  ParaFormControls& form, const std::string& initDir);

// An entry whose value a parameter file cannot keep as the form holds it.
struct UnkeptEntry {
    CtlRef control;  // Text1: its line is written; Combo1 or OnButton: it gets no line
    std::string code;
    std::int32_t held = 0;  // what the parameter holds
    std::string shown;      // what the form shows: the text, the list's position, "on" or "off"
    std::string loadsAs;    // Text1: the text of the value a load takes for it
};

// The entries of the form that a save cannot keep for st: a list or on/off pair that stands for a
// value its choices cannot show (held outside its limits or beyond the list's items, a pair holding
// neither 0 nor 1), which a file would turn into the choice shown, so it gets no line and a load
// leaves it as it is, as it leaves a hidden one; and a text box whose text a load takes at a limit
// (a value held outside its limits, or beyond the display's -1999 to 9999), where the text of the
// value taken differs from what the box shows. Texts are judged under the settings the form shows, as
// a load reads them. Changes nothing in st.
[[nodiscard]] std::vector<UnkeptEntry> UnkeptEntries(const StationRec& st, ParaFormControls& form);

// The lines of the form's visible editors, but none for the controls in leftOut (SaveParaFile leaves
// out the lists and pairs UnkeptEntries gives). A text box's text loses any double quote, CR and LF:
// the notation cannot carry them inside a quoted item (numeric entries never hold them).
void WriteParaFile(const ParaFormControls& form, std::ostream& out, const std::vector<CtlRef>& leftOut = {});

// The Load command on the parameter form: the open dialog (starting in initDir, filter kParaFileFilter);
// a name ending in ".vqm" (any case) is read whole and checked against the form first (ReadParaItems),
// and only a file that passes is put into the form. Then (after a Cancel too) the form is taken into
// the current station's record without write marks and shown with its mask; a file that set only a
// part of the form's entries says how many. A text outside its limits is taken at the limit, and its
// box shows the value taken. One box after the load names each text so taken and, for a file that
// sets only a part of the form, the entries left as they were and the tags no entry carries. A file
// refused, also one of another extension, shows kParaFileRead (a missing one kFileNotFound) with the
// file, the line where reading stopped or the system's reason (a value its control cannot take names
// the tag), and leaves the form and the record as they were. The main window is disabled meanwhile;
// the form gets the focus back.
void LoadParaFile(Program& prog, Prompter& prompter, FileDialogs& dialogs, MainWindowHandle& mainWindow,
                  ParaFormControls& form, const std::string& initDir);

// One pair of a file, resolved to the control it goes to and checked against it.
struct ParaItem {
    CtlRef control;       // Text1, Time_h, Combo1 or OnButton element
    std::string text;     // Text1 and Time_h: the text
    std::string minutes;  // Time_h: the text of the Time_m with the same index
    int listIndex = -1;   // Combo1
    bool on = false;      // OnButton: selected (its OffButton the opposite)
};

// Why a file failed its reading.
enum class ParaFileError {
    None,
    NotFound,    // kFileNotFound
    Unreadable,  // kParaFileRead: cannot be opened or read
    Incomplete,  // kParaFileRead: a pair cut short, a quote not closed
    BadValue,    // kParaFileRead: a value its control cannot take
    NoMinutes,   // kParaFileRead: an hours line not followed by the minutes line of its code
    NoEntry,     // kParaFileRead: it sets no entry of the form (empty, or no parameter file)
};

struct ParaFileRead {
    ParaFileError error = ParaFileError::None;
    int pair = 0;        // 1-based pair at which it stopped
    int line = 0;        // 1-based line of the file at which it stopped; 0 for the file as a whole
    std::string detail;  // why, for the user
    std::vector<ParaItem> items;
    // The entries of the form (the tags of its visible editors, letter case aside) and how many of
    // them the items set.
    int entries = 0;
    int entriesSet = 0;
    std::vector<std::string> entriesLeft;  // the form's tags the file does not set, as a save orders them
    std::vector<std::string> unknownTags;  // the file's tags no visible control carries, as spelt
    [[nodiscard]] bool ok() const { return error == ParaFileError::None; }
};

// The whole text of a parameter file into the items it puts into the form, in file order; nothing
// is changed. Tags are compared without regard to letter case and reach the first visible text box
// carrying them, else the first visible hours box (whose pair must be followed by the minutes pair
// of the same code), else the first visible list, else every visible on/off pair; a tag that no
// visible control carries is passed over with its value. A value must be one its control can
// take: a list index from -1 to the list's last item, #TRUE# or #FALSE# for a pair, and for a text
// or time box whose tag names a parameter of the station a number of that entry's kind (decimal,
// hexadecimal for Type 8), as the transfer into the record reads it. A file whose pairs reach no
// visible control is refused (NoEntry). A UTF-8 byte-order mark at the start is passed over.
[[nodiscard]] ParaFileRead ReadParaItems(std::string_view text, const StationRec& st,
                                         const ParaFormControls& form);

// Puts one checked pair into the form. No event of the controls runs: nothing is committed here.
void SetParaItem(const ParaItem& item, ParaFormControls& form);

}  // namespace vq
