/*
 * Saves the parameter form's visible entries to a text file of quoted tag/value lines, and loads
 * such a file back into the form. A save first works out, on a copy of the current station record,
 * which entries the file could not bring back (UnkeptEntries). It leaves the list and option-pair
 * ones out, writes the rest atomically and names the unkept ones. A load checks the extension and
 * reads the whole file under a size cap, then PairReader ties each pair to a visible control
 * carrying its tag. The items are set into the form and the form is transferred into the record;
 * boxes taken at a limit are rewritten and named, along with the entries the file left unset and
 * the tags no entry carries. The main window is disabled across each operation and enabled again
 * on every way out.
 */
#include "loader/ParaFile.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <system_error>

#include "core/AsciiText.h"
#include "core/Messages.h"
#include "core/SaveName.h"
#include "loader/ItemReader.h"
#include "params/DependCache.h"
#include "params/EditCommits.h"
#include "params/FormDisplay.h"
#include "params/FormToRec.h"
#include "params/Lookups.h"
#include "params/NumberText.h"
#include "params/ParaMask.h"
#include "params/ValueCoding.h"
#include "platform/AtomicFile.h"
#include "platform/FileRead.h"
#include "platform/Utf8Path.h"

namespace vq {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kExtension = ".vqm";

// Save and load share one request: the parameter-file kind, the starting folder and the filter
// message, with the last member left default.
FileDialogRequest ParaFileRequest(const Program& prog, const std::string& initDir) {
    return {FileKind::ParameterFile, initDir, prog.Msg(msg::kParaFileFilter), {}};
}

// The text as it can stand between the quotes of an item.
std::string Quotable(const std::string& text) {
    // Quotes and line breaks are dropped rather than escaped, since a quote would end the item and
    // a line break the line; for example a"b is written as ab.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '"' && c != '\r' && c != '\n') out += c;
    }
    return out;
}

void WriteTextLine(std::ostream& out, const std::string& tag, const std::string& text) {
    // Each line is "tag","text" ended by CR LF; only the text passes through Quotable, the tag is
    // written as the form holds it.
    out << '"' << tag << "\",\"" << Quotable(text) << "\"\r\n";
}

// A parameter file is a few kilobytes; anything much larger is no parameter file.
constexpr std::size_t kParaFileMaxBytes = 1 << 20;

ParaFileRead ReadWholeFile(const fs::path& path, std::string& out) {
    ParaFileRead read;
    // Only NotFound is kept apart; every other read failure, an oversized file included, becomes
    // Unreadable, and the reader's detail is copied for the message either way.
    const FileReadResult r = ReadOrdinaryFile(path, kParaFileMaxBytes, out);
    if (!r.ok())
        read.error = r.error == FileReadError::NotFound ? ParaFileError::NotFound : ParaFileError::Unreadable;
    read.detail = r.detail;
    return read;
}

ParaFileError ErrorOf(ItemError e) {
    switch (e) {
        case ItemError::None:
            return ParaFileError::None;
        // An end of file or an unclosed text means the file stopped inside a pair, so both are
        // Incomplete; any other item error is a value the reader could not take.
        case ItemError::EndOfFile:
        case ItemError::UnclosedText:
            return ParaFileError::Incomplete;
        default:
            return ParaFileError::BadValue;
    }
}

// The first visible element of an array whose Tag equals tag, letter case aside.
std::optional<int> FirstVisible(const ParaFormControls& form, Ctl array, std::string_view tag) {
    // Hidden controls never match, so a hidden entry sharing a tag with a visible one receives
    // nothing; when tags repeat, the lowest index wins.
    for (int i = 0; i < form.Count(array); ++i) {
        const CtlRef ref{array, i};
        if (form.Visible(ref) && EqualsNoCase(form.Tag(ref), tag)) return i;
    }
    return std::nullopt;
}

// A text the transfer into the record can read for the parameter tagged code; any text when the
// station has no such parameter (the transfer passes that box over).
bool TextFitsEntry(const StationRec& st, const std::string& code, const std::string& text) {
    // Entries of Type 8 are read as hexadecimal and all others as decimal; only whether the text
    // parses is tested here, and the range is left to the transfer into the record.
    const int k = ParaIndexByCode(st, code);
    if (IsAbsent(st, k)) return true;
    return st.Para[static_cast<std::size_t>(k)].Type == 8 ? ReadHex(text).has_value()
                                                          : ReadDecimal(text).has_value();
}

bool TimeFitsEntry(const StationRec& st, const std::string& code, const std::string& hours,
                   const std::string& minutes) {
    // Both halves must read as decimal numbers; as with TextFitsEntry, an absent parameter lets
    // any text through.
    if (IsAbsent(st, ParaIndexByCode(st, code))) return true;
    return ReadDecimal(hours).has_value() && ReadDecimal(minutes).has_value();
}

constexpr const char* kNoMinutes = "an hours line without the minutes line of its time";

// A tag or text of the file as a message quotes it: a long one is cut and a byte that is no printable
// ASCII character shows as "?", so that a file of another kind still gives a readable box.
std::string Quoted(std::string_view text) {
    // Example: a 30-character tag keeps its first 21 characters and gains ..., so at most 24
    // characters ever stand between the quotes.
    constexpr std::size_t kLongest = 24;
    const bool cut = text.size() > kLongest;
    if (cut) text = text.substr(0, kLongest - 3);
    std::string out = "\"";
    for (const char c : text) out += c >= ' ' && c <= '~' ? c : '?';
    return out + (cut ? "...\"" : "\"");
}

// A box of a few dozen lines still fits a small screen; so many names are enough to tell which.
constexpr std::size_t kLinesShown = 15;
constexpr std::size_t kNamesShown = 6;

// Lines beyond kLinesShown become one that counts them.
void CapLines(std::vector<std::string>& lines) {
    if (lines.size() <= kLinesShown) return;
    // Example: 20 lines keep the first 14, and a 15th line reads "and 6 more", so the box never
    // passes kLinesShown lines.
    const std::size_t more = lines.size() - (kLinesShown - 1);
    lines.resize(kLinesShown - 1);
    lines.push_back("and " + std::to_string(more) + " more");
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    // Lines are joined with CR LF and no line break trails; an empty list gives an empty string.
    for (const std::string& line : lines) out += (out.empty() ? "" : "\r\n") + line;
    return out;
}

// A few quoted names, the others counted: "A", "B" and 3 more.
std::string NameList(const std::vector<std::string>& names) {
    const std::size_t shown = std::min(names.size(), kNamesShown);
    std::string out;
    for (std::size_t i = 0; i < shown; ++i) {
        // Example: five names give "A", "B", "C", "D" and "E"; eight names give six quoted ones
        // separated by commas, followed by " and 2 more".
        if (i > 0) out += i + 1 == shown && shown == names.size() ? " and " : ", ";
        out += Quoted(names[i]);
    }
    if (names.size() > shown) out += " and " + std::to_string(names.size() - shown) + " more";
    return out;
}

// What a save says of the entries it cannot keep: those without a line, then those saved as shown.
std::string SaveNote(const std::vector<UnkeptEntry>& unkept) {
    std::vector<std::string> noLine, asShown;
    for (const UnkeptEntry& e : unkept) {
        // List and option-pair entries go under noLine because the save leaves them out. Text
        // boxes are still saved with their shown text, so they are listed with the value a load
        // would take.
        const std::string held = Quoted(e.code) + " holds " + std::to_string(e.held);
        if (e.control.array == Ctl::Combo1) {
            noLine.push_back(held + ", its list shows " + e.shown);
        } else if (e.control.array == Ctl::OnButton) {
            noLine.push_back(held + ", its pair shows " + e.shown);
        } else {
            asShown.push_back(Quoted(e.code) + " shows " + e.shown + ", a load takes " + e.loadsAs);
        }
    }
    // The heading line always comes first; CapLines then keeps the whole note within kLinesShown
    // lines, so later entries may only be counted.
    std::vector<std::string> lines{"Saved, but the file does not keep these values as the form holds them."};
    if (!noLine.empty()) lines.push_back("No line for these, so a load leaves them as they are:");
    lines.insert(lines.end(), noLine.begin(), noLine.end());
    if (!asShown.empty()) lines.push_back("Saved as shown, which a load takes at the limit:");
    lines.insert(lines.end(), asShown.begin(), asShown.end());
    CapLines(lines);
    return Lines(lines);
}

// Reads the pairs in order with one ItemReader and stops at the first error; result_.pair counts
// the pairs begun so far, and Fail records the reader's current line with the error.
class PairReader {
public:
    PairReader(std::string_view text, const StationRec& st, const ParaFormControls& form)
        : in_(text), st_(st), form_(form) {}

    ParaFileRead Run() {
        while (!in_.AtEnd()) {
            ++result_.pair;
            std::string tag;
            // Each pair starts with its tag as a text item; Pair then reads the value in the form
            // the control reached by the tag expects, or skips the value.
            if (!Take(in_.Text(tag)) || !Pair(tag)) return std::move(result_);
        }
        // Entries are counted only after the whole file has been read without error; a file that
        // parses but reaches no control is still NoEntry.
        CountEntries();
        if (result_.items.empty()) {
            result_.error = ParaFileError::NoEntry;
            result_.detail = "it sets no entry of the form";
        }
        return std::move(result_);
    }

private:
    bool Take(ItemError e) {
        if (e == ItemError::None) return true;
        return Fail(ErrorOf(e), ItemErrorText(e));
    }
    // The value of the line tagged tag: one its control cannot take names the tag.
    bool TakeValue(ItemError e, const std::string& tag, const std::string& range = {}) {
        // End-of-file and unclosed-text errors keep their own kind; only a bad value gets the tag
        // and, for lists, the accepted range appended.
        if (ErrorOf(e) != ParaFileError::BadValue) return Take(e);
        return Fail(ParaFileError::BadValue, ItemErrorText(e) + (" for " + Quoted(tag)) + range);
    }
    bool NotForItsEntry(const std::string& tag) {
        return Fail(ParaFileError::BadValue, "not a value " + Quoted(tag) + " can take");
    }
    static ParaItem For(CtlRef control) {
        ParaItem item;
        item.control = control;
        return item;
    }
    bool Fail(ParaFileError e, std::string why) {
        result_.error = e;
        result_.line = in_.Line();
        result_.detail = std::move(why);
        return false;
    }

    void CountEntries() {
        std::set<std::string> entries, set;
        // Tags are upper-cased, so entries whose tags differ only in letter case count once; set
        // holds the tags the file's items reached.
        for (const ParaItem& item : result_.items) set.insert(AsciiUpper(form_.Tag(item.control)));
        for (Ctl a : {Ctl::Text1, Ctl::Time_h, Ctl::Combo1, Ctl::OnButton}) {
            for (int i = 0; i < form_.Count(a); ++i) {
                if (!form_.Visible({a, i})) continue;
                const std::string tag = form_.Tag({a, i});
                // entries counts each distinct visible tag across the four arrays, and every tag
                // not reached is listed once in entriesLeft, in its first spelling.
                if (entries.insert(AsciiUpper(tag)).second && !set.contains(AsciiUpper(tag)))
                    result_.entriesLeft.push_back(tag);
            }
        }
        result_.entries = static_cast<int>(entries.size());
        result_.entriesSet = static_cast<int>(set.size());
    }

    void Unknown(const std::string& tag) {
        // Each unknown tag is reported once, letter case aside, in the order in which it first
        // appeared.
        if (unknown_.insert(AsciiUpper(tag)).second) result_.unknownTags.push_back(tag);
    }

    // The value of one pair, by the control its tag reaches.
    bool Pair(const std::string& tag) {
        // Lookup order is text boxes, then hours boxes, then lists, then option pairs, so a tag
        // carried by controls of two kinds reaches only the first of these.
        if (const auto i = FirstVisible(form_, Ctl::Text1, tag)) {
            ParaItem item = For({Ctl::Text1, *i});
            if (!Take(in_.Text(item.text))) return false;
            if (!TextFitsEntry(st_, form_.Tag(item.control), item.text)) return NotForItsEntry(tag);
            result_.items.push_back(std::move(item));
            return true;
        }
        if (const auto i = FirstVisible(form_, Ctl::Time_h, tag)) return Time(*i, tag);
        if (const auto i = FirstVisible(form_, Ctl::Combo1, tag)) {
            std::int64_t v = 0;
            const int last = form_.ListCount(*i) - 1;
            // A list of N lines takes -1 to N - 1; with three lines, for example, -1, 0, 1 and 2
            // are accepted and 3 fails with that range named.
            if (!TakeValue(in_.Int(-1, last, v), tag, " (its list takes -1 to " + std::to_string(last) + ")"))
                return false;
            ParaItem item = For({Ctl::Combo1, *i});
            item.listIndex = static_cast<int>(v);
            result_.items.push_back(std::move(item));
            return true;
        }
        // Every visible option pair with the tag gets the same value, whereas the other kinds set
        // only the first visible control.
        std::vector<int> pairs;
        for (int i = 0; i < form_.Count(Ctl::OnButton); ++i) {
            const CtlRef on{Ctl::OnButton, i};
            if (form_.Visible(on) && EqualsNoCase(form_.Tag(on), tag)) pairs.push_back(i);
        }
        // The value is skipped so that reading goes on with the next pair; an unknown tag never
        // fails the load.
        if (pairs.empty()) {  // no visible control carries it
            Unknown(tag);
            return Take(in_.Skip());
        }
        bool on = false;
        if (!TakeValue(in_.Bool(on), tag)) return false;
        for (int i : pairs) {
            ParaItem item = For({Ctl::OnButton, i});
            item.on = on;
            result_.items.push_back(std::move(item));
        }
        return true;
    }

    // An hours pair and the minutes pair that must follow it.
    bool Time(int i, const std::string& tag) {
        ParaItem item = For({Ctl::Time_h, i});
        if (!Take(in_.Text(item.text))) return false;
        // The minutes must come as the very next pair, tagged like the Time_m control of the same
        // index; an end of file or any other tag fails as NoMinutes.
        if (in_.AtEnd()) return Fail(ParaFileError::NoMinutes, kNoMinutes);
        // The minutes pair is counted too, so result_.pair stays the number of pairs begun.
        ++result_.pair;
        std::string minutesTag;
        if (!Take(in_.Text(minutesTag))) return false;
        if (!EqualsNoCase(minutesTag, form_.Tag({Ctl::Time_m, i})))
            return Fail(ParaFileError::NoMinutes, kNoMinutes);
        if (!Take(in_.Text(item.minutes))) return false;
        if (!TimeFitsEntry(st_, form_.Tag(item.control), item.text, item.minutes)) return NotForItsEntry(tag);
        result_.items.push_back(std::move(item));
        return true;
    }

    ItemReader in_;
    const StationRec& st_;
    const ParaFormControls& form_;
    ParaFileRead result_;
    // Upper-case, so that repeats differing only in letter case are reported once.
    std::set<std::string> unknown_;  // upper-case
};

}  // namespace

// Finds the visible entries that a save followed by a load would not bring back: text boxes whose
// text a load would take as a different value, and lists and option pairs that stand for the held
// value but show another.
std::vector<UnkeptEntry> UnkeptEntries(const StationRec& st, ParaFormControls& form) {
    // A load reads the texts under the settings the form shows; so does this judgement, on a copy.
    StationRec loaded = st;
    // The form's settings go into a copy, so the station record itself is not touched.
    DependCacheFromForm(loaded, form);
    std::vector<UnkeptEntry> unkept;
    const auto entry = [&](CtlRef ref) -> ParaRec* {
        if (!form.Visible(ref)) return nullptr;
        return ParaByCode(loaded, form.Tag(ref));
    };
    for (int i = 0; i < form.Count(Ctl::Text1); ++i) {
        const CtlRef ref{Ctl::Text1, i};
        ParaRec* p = entry(ref);
        if (!p) continue;
        const std::string tag = form.Tag(ref);
        const std::string text = form.Text(ref);
        const int k = ParaIndexByCode(loaded, tag);
        // BoxTextToValue reads the text the way a load would. Only when the value would change is
        // ClampVal put into the copy, just long enough to render the text a load would show; the
        // held value is then put back.
        const auto r = BoxTextToValue(loaded, text, k, {.setValue = IsSetValueTag(tag), .given = true});
        if (!r || !r->Changed()) continue;
        const std::int32_t value = p->Value;
        p->Value = r->ClampVal;
        std::string loadsAs = ParaValueText(loaded, k);
        p->Value = value;
        // A text next to its limit may read as just beyond it and show the same once limited.
        if (loadsAs != text) unkept.push_back({ref, tag, value, text, std::move(loadsAs)});
    }
    for (int i = 0; i < form.Count(Ctl::Combo1); ++i) {
        const CtlRef ref{Ctl::Combo1, i};
        const ParaRec* p = entry(ref);
        if (!p) continue;
        const int shown = form.ListIndex(i);
        // A list counts only when ListStandsForHeld says it stands for the held value and its
        // index differs from it; loadsAs stays empty because a save leaves the entry out.
        if (ListStandsForHeld(*p, shown, form.ListCount(i), form.Given(ref)) && shown != p->Value)
            unkept.push_back({ref, form.Tag(ref), p->Value, std::to_string(shown), {}});
    }
    for (int i = 0; i < form.Count(Ctl::OnButton); ++i) {
        const CtlRef ref{Ctl::OnButton, i};
        const ParaRec* p = entry(ref);
        if (!p) continue;
        const bool on = form.Value(ref);
        if (PairStandsForHeld(*p, on, form.Given(ref)) && p->Value != (on ? 1 : 0))
            unkept.push_back({ref, form.Tag(ref), p->Value, on ? "on" : "off", {}});
    }
    return unkept;
}

void WriteParaFile(const ParaFormControls& form, std::ostream& out, const std::vector<CtlRef>& leftOut) {
    // Hidden controls and those in leftOut get no line.
    const auto written = [&](CtlRef ref) {
        return form.Visible(ref) && std::find(leftOut.begin(), leftOut.end(), ref) == leftOut.end();
    };
    for (int i = 0; i < form.Count(Ctl::Text1); ++i) {
        const CtlRef ref{Ctl::Text1, i};
        if (written(ref)) WriteTextLine(out, form.Tag(ref), form.Text(ref));
    }
    // A time entry writes two consecutive lines, hours then minutes, the order PairReader::Time
    // requires; the visibility of the minutes control itself is not tested.
    for (int i = 0; i < form.Count(Ctl::Time_h); ++i) {
        const CtlRef hours{Ctl::Time_h, i};
        if (!written(hours)) continue;
        const CtlRef minutes{Ctl::Time_m, i};
        WriteTextLine(out, form.Tag(hours), form.Text(hours));
        WriteTextLine(out, form.Tag(minutes), form.Text(minutes));
    }
    for (int i = 0; i < form.Count(Ctl::Combo1); ++i) {
        const CtlRef ref{Ctl::Combo1, i};
        // A list index is written as a bare number and an option pair as #TRUE# or #FALSE#,
        // unquoted, to match the Int and Bool items the reader takes.
        if (written(ref)) out << '"' << form.Tag(ref) << "\"," << form.ListIndex(i) << "\r\n";
    }
    for (int i = 0; i < form.Count(Ctl::OnButton); ++i) {
        const CtlRef ref{Ctl::OnButton, i};
        if (written(ref))
            out << '"' << form.Tag(ref) << "\"," << (form.Value(ref) ? "#TRUE#" : "#FALSE#") << "\r\n";
    }
}

void SaveParaFile(Program& prog, Prompter& prompter, FileDialogs& dialogs, MainWindowHandle& mainWindow,
                  ParaFormControls& form, const std::string& initDir) {
    // The main window stays disabled while the dialogs and message boxes run, and is enabled again
    // on both the failure return and the normal end.
    mainWindow.SetMainEnabled(false);
    if (const auto name =
            ChooseSaveName(prompter, prog, dialogs, ParaFileRequest(prog, initDir), kExtension)) {
        // Unkept entries are judged before writing. Lists and option pairs among them are left
        // out, so a later load leaves those controls as they are; text boxes are still written as
        // shown.
        const std::vector<UnkeptEntry> unkept = UnkeptEntries(prog.Cur(), form);
        std::vector<CtlRef> leftOut;
        for (const UnkeptEntry& e : unkept) {
            if (e.control.array != Ctl::Text1) leftOut.push_back(e.control);
        }
        std::ostringstream lines;
        WriteParaFile(form, lines, leftOut);
        // On a failed write the note about unkept entries is not shown and the form does not get
        // the focus.
        if (const FileWriteResult r = WriteFileAtomic(PathFromUtf8(*name), lines.str()); !r.ok()) {
            ShowFileFailure(prompter, prog, prog.Msg(msg::kParaFileWrite), *name, r.detail,
                            r.error == FileError::Incomplete);
            mainWindow.SetMainEnabled(true);
            return;
        }
        if (!unkept.empty()) ShowText(prompter, prog, *name + "\r\n" + SaveNote(unkept));
    }
    mainWindow.SetMainEnabled(true);
    form.FocusForm();
}

ParaFileRead ReadParaItems(std::string_view text, const StationRec& st, const ParaFormControls& form) {
    // Some Windows editors start a file with a byte-order mark; it would join the first tag, and
    // that line would reach no control.
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    return PairReader(text, st, form).Run();
}

void SetParaItem(const ParaItem& item, ParaFormControls& form) {
    const int i = item.control.index;
    // A loaded value is taken as the file gives it, also where the box showed the same text.
    form.SetGiven(item.control);
    switch (item.control.array) {
        case Ctl::Text1:
            form.SetText(item.control, item.text);
            break;
        case Ctl::Time_h:
            form.SetText(item.control, item.text);
            form.SetText({Ctl::Time_m, i}, item.minutes);
            break;
        case Ctl::Combo1:
            form.SetListIndex(i, item.listIndex);
            break;
        case Ctl::OnButton:
            // The button that ends unselected first: an exclusive pair keeps one button selected.
            if (item.on) {
                form.SetValue({Ctl::OffButton, i}, false);
                form.SetValue({Ctl::OnButton, i}, true);
            } else {
                form.SetValue({Ctl::OnButton, i}, false);
                form.SetValue({Ctl::OffButton, i}, true);
            }
            break;
        default:
            break;
    }
}

void LoadParaFile(Program& prog, Prompter& prompter, FileDialogs& dialogs, MainWindowHandle& mainWindow,
                  ParaFormControls& form, const std::string& initDir) {
    mainWindow.SetMainEnabled(false);
    const std::optional<std::string> name = dialogs.Open(ParaFileRequest(prog, initDir));
    ParaFileRead read;
    if (name && !name->empty()) {
        std::string text;
        // The extension is checked before any reading; a mismatch is reported as Unreadable and
        // names the expected extension.
        if (!HasExtension(*name, kExtension)) {
            read.error = ParaFileError::Unreadable;
            read.detail = "not a parameter file (\"" + std::string(kExtension) + "\")";
        } else {
            read = ReadWholeFile(PathFromUtf8(*name), text);
        }
        // Parsing runs only after a clean read, and its result replaces read, so the items and
        // counts come from the parser.
        if (read.ok()) read = ReadParaItems(text, prog.Cur(), form);
        if (!read.ok()) {
            const bool missing = read.error == ParaFileError::NotFound;
            ShowFileFailure(prompter, prog, prog.Msg(missing ? msg::kFileNotFound : msg::kParaFileRead),
                            read.line > 0 ? *name + ", line " + std::to_string(read.line) : *name,
                            missing ? std::string() : read.detail);
            mainWindow.SetMainEnabled(true);
            return;
        }
        // Items are applied in file order, so a later pair for the same control overrides an
        // earlier one.
        for (const ParaItem& item : read.items) SetParaItem(item, form);
    }
    // This runs whether or not a file was read: the form goes into the current record, and the
    // boxes whose values were taken at a limit come back.
    const std::vector<TakenAtLimit> taken = FormToRec(prog, form, true);
    // The boxes show the values taken, and stand for them: their texts may read just beyond the
    // limits again.
    const StationRec& st = prog.Cur();
    std::vector<std::string> named;
    for (const TakenAtLimit& t : taken) {
        const std::string code = form.Tag({Ctl::Text1, t.box});
        const std::string text = ParaValueText(st, t.k);
        // Every text box sharing the code gets the taken text and loses its given mark.
        for (int i = 0; i < form.Count(Ctl::Text1); ++i) {
            if (form.Tag({Ctl::Text1, i}) != code) continue;
            form.SetText({Ctl::Text1, i}, text);
            form.SetGiven({Ctl::Text1, i}, false);
        }
        // A text next to its limit may read as just beyond it, and show the same once taken.
        if (text != t.text) named.push_back(Quoted(code) + " " + Quoted(t.text) + " as " + text);
    }
    // The heading is added only when a box was named. CapLines limits this part alone, so the
    // notes appended after it may make the box longer.
    if (!named.empty()) named.insert(named.begin(), "Outside their limits, taken at the limit:");
    CapLines(named);
    ParaMaskDisplay(prog, form);
    // Entries left unset are named only when the file set fewer than the form shows, and unknown
    // tags are reported only in that case.
    if (read.entriesSet < read.entries) {
        named.push_back("This file sets " + std::to_string(read.entriesSet) + " of the form's " +
                        std::to_string(read.entries) +
                        " entries; the others keep their values: " + NameList(read.entriesLeft) + ".");
        if (!read.unknownTags.empty())
            named.push_back(
                "Passed over, as no entry of the form carries them: " + NameList(read.unknownTags) + ".");
    }
    // The file name heads the box when one was chosen.
    if (!named.empty()) ShowText(prompter, prog, (name ? *name + "\r\n" : std::string()) + Lines(named));
    mainWindow.SetMainEnabled(true);
    form.FocusForm();
}

}  // namespace vq
