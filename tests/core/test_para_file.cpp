#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FakeMainWindow.h"
#include "FileSizeLimit.h"
#include "FormFixture.h"
#include "ScriptedFileDialogs.h"
#include "TempFolder.h"
#include "core/Messages.h"
#include "loader/ParaFile.h"
#include "params/FormDisplay.h"
#include "params/FormToRec.h"
#include "params/ParaMask.h"
#include "platform/AtomicFile.h"
#include "platform/FileReason.h"

namespace vq {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;
using Kind = test::ScriptedFileDialogs::Kind;

class ParaFileTest : public test::FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        Form1ParaDisplay(prog, form);
        ParaMaskDisplay(prog, form);
        dir = folder.Path();
        // Open to the other users some cases act as, like any folder made with the usual umask.
        fs::permissions(
            dir,
            fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
            fs::perm_options::add);
    }

    void Save(std::optional<std::string> answer) {
        dialogs.Expect(Kind::Save, std::move(answer));
        SaveParaFile(prog, prompts, dialogs, mainWindow, form, kInitDir);
        EXPECT_TRUE(dialogs.AllConsumed());
        EXPECT_TRUE(prompts.AllConsumed());
        EXPECT_EQ(false, mainWindow.states.front()) << "disabled while the dialog is open";
        EXPECT_EQ(true, mainWindow.states.back()) << "enabled again";
    }
    void Load(std::optional<std::string> answer) {
        dialogs.Expect(Kind::Open, std::move(answer));
        LoadParaFile(prog, prompts, dialogs, mainWindow, form, kInitDir);
        EXPECT_TRUE(dialogs.AllConsumed());
        EXPECT_TRUE(prompts.AllConsumed());
        EXPECT_EQ(true, mainWindow.states.back());
    }
    std::string In(const std::string& name) const { return (dir / name).string(); }

    // Every visible editor to another value, taken into the record.
    void Scramble() {
        for (Ctl a : {Ctl::Text1, Ctl::Time_h, Ctl::Time_m}) {
            for (int i = 0; i < form.Count(a); ++i) {
                if (form.Visible({a, i})) form.SetText({a, i}, "1");
            }
        }
        for (int i = 0; i < form.Count(Ctl::Combo1); ++i) {
            if (form.Visible({Ctl::Combo1, i}) && form.ListCount(i) > 1)
                form.SetListIndex(i, (form.ListIndex(i) + 1) % form.ListCount(i));
        }
        for (int i = 0; i < form.Count(Ctl::OnButton); ++i) {
            if (!form.Visible({Ctl::OnButton, i})) continue;
            const bool on = form.Value({Ctl::OnButton, i});
            form.SetValue({Ctl::OnButton, i}, !on);
            form.SetValue({Ctl::OffButton, i}, on);
        }
        FormToRec(prog, form, true);
    }

    void HideAllEditors() {
        for (Ctl a : {Ctl::Text1, Ctl::Time_h, Ctl::Combo1, Ctl::OnButton})
            for (int i = 0; i < form.Count(a); ++i) form.SetVisible({a, i}, false);
    }

    static constexpr const char* kInitDir = "/home/tech/Documents";
    test::TempFolder folder;  // of this test and this user alone, whoever ran the tests before
    fs::path dir;
    test::ScriptedFileDialogs dialogs;
    test::FakeMainWindow mainWindow;
};

TEST_F(ParaFileTest, WholeFormRoundTrip) {
    // One edit of each kind, then the form as the record takes it.
    form.SetText(Box(":::P"), "12.5");
    form.SetText(Box("PAS1"), "BEEF");
    const CtlRef sftm = form.Find(Ctl::Time_h, "SFTM");
    form.SetText(sftm, "2");
    form.SetText({Ctl::Time_m, sftm.index}, "30");
    form.SetListIndex(List(":REV").index, 4);
    form.SetValue(form.Find(Ctl::OnButton, ":PMV"), true);
    // A hidden box keeps what it shows, whatever the file holds.
    CtlRef hidden = Box("SV15");
    for (int i = 0; i < form.Count(Ctl::Text1); ++i) {
        if (form.Tag({Ctl::Text1, i}) == "SV15" && !form.Visible({Ctl::Text1, i})) hidden = {Ctl::Text1, i};
    }
    ASSERT_FALSE(form.Visible(hidden));
    form.SetText(hidden, "77");
    FormToRec(prog, form, true);
    EXPECT_EQ(125, P(":::P").Value);
    EXPECT_EQ(150, P("SFTM").Value);
    const FormState saved = Now();

    Save(In("all.vqm"));
    ASSERT_TRUE(fs::exists(dir / "all.vqm"));
    Scramble();
    ASSERT_NE(saved, Now());

    Load(In("all.vqm"));
    EXPECT_EQ(saved, Now());
    EXPECT_EQ("77", form.Text(hidden));
    EXPECT_EQ(2, form.focusedForm) << "the form gets the focus back after each command";

    // Saving the loaded form again gives the same bytes.
    const std::string first = ReadBytes(dir / "all.vqm");
    Save(In("again.vqm"));
    EXPECT_EQ(first, ReadBytes(dir / "again.vqm"));
}

// A file is loaded to make controllers alike: its texts are taken as they read, also where a box
// already shows the same text for a value between the display's steps. With a span of 1003 and no
// decimals raw 6073 and 6074 both show "609", which reads 6072.
TEST_F(ParaFileTest, ALoadedFileGivesControllersThatShowTheSameTextTheSameValue) {
    P(":PVF").Value = 1003;
    P("FNSV").Value = 6073;
    Form1ParaDisplay(prog, form);
    Save(In("plant.vqm"));
    for (int station : {0, 1}) {
        prog.stations.CurSTNO = station;
        P(":PVF").Value = 1003;
        P("FNSV").Value = 6073 + station;
        Form1ParaDisplay(prog, form);
        ASSERT_EQ("609", Shown("FNSV"));
        Load(In("plant.vqm"));
        EXPECT_EQ(6072, P("FNSV").Value) << "station " << station;
    }
}

TEST_F(ParaFileTest, OneLinePerEntryByKindThenIndexInItemNotation) {
    HideAllEditors();
    const CtlRef p = Box(":::P"), stno = Box("STNO"), sftm = form.Find(Ctl::Time_h, "SFTM");
    const CtlRef loc = List(":LOC"), rev = List(":REV");
    const CtlRef pmv = form.Find(Ctl::OnButton, ":PMV"), timu = form.Find(Ctl::OnButton, "TIMU");
    for (CtlRef r : {p, stno, sftm, loc, rev, pmv, timu}) form.SetVisible(r, true);
    ASSERT_LT(p.index, stno.index);
    ASSERT_LT(loc.index, rev.index);
    ASSERT_LT(pmv.index, timu.index);
    form.SetText(p, "12.5");
    form.SetText(stno, "7");
    form.SetText(sftm, "2");
    form.SetText({Ctl::Time_m, sftm.index}, "30");
    form.SetListIndex(loc.index, 1);
    form.SetListIndex(rev.index, -1);
    form.SetValue(pmv, true);
    form.SetValue({Ctl::OffButton, timu.index}, true);

    Save(In("small.vqm"));
    EXPECT_EQ(
        "\":::P\",\"12.5\"\r\n"
        "\"STNO\",\"7\"\r\n"
        "\"SFTM\",\"2\"\r\n"
        "\"SFTMm\",\"30\"\r\n"
        "\":LOC\",1\r\n"
        "\":REV\",-1\r\n"
        "\":PMV\",#TRUE#\r\n"
        "\"TIMU\",#FALSE#\r\n",
        ReadBytes(dir / "small.vqm"));
    ASSERT_EQ(1u, dialogs.asked.size());
    EXPECT_EQ(kInitDir, dialogs.asked[0].request.initDir);
    EXPECT_EQ(Msg(msg::kParaFileFilter), dialogs.asked[0].request.filter);
    EXPECT_EQ(std::vector<std::string>{"small.vqm"}, [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        return names;
    }()) << "no temporary file is left";
}

TEST_F(ParaFileTest, HiddenControlsWriteNoLine) {
    form.SetVisible(Box(":::P"), false);
    Save(In("hidden.vqm"));
    const std::string text = ReadBytes(dir / "hidden.vqm");
    EXPECT_EQ(std::string::npos, text.find("\":::P\""));
    EXPECT_EQ(std::string::npos, text.find("\":SV8\"")) << "group 8 of tab 3";
    EXPECT_EQ(text.find("\"SV15\""), text.rfind("\"SV15\"")) << "one of the three SV15 boxes";
    EXPECT_NE(std::string::npos, text.find("\"CONT\",")) << "the list";
    EXPECT_EQ(text.find("\"CONT\","), text.rfind("\"CONT\",")) << "not the hidden pair";
}

TEST_F(ParaFileTest, CancelChangesNothing) {
    form.SetText(Box(":::P"), "12.5");
    FormToRec(prog, form, true);
    const FormState before = Now();
    Save(std::nullopt);
    EXPECT_TRUE(fs::is_empty(dir));
    Load(std::nullopt);
    EXPECT_EQ(before, Now());
    EXPECT_TRUE(prompts.shown.empty());
}

// The name typed in the save dialog, what the user answers when a file of that name is there, and
// the file written: ".vqm" in any case stands, any other name gets it, whatever dots it holds.
TEST_F(ParaFileTest, SaveAddsVqmToAnyOtherNameAndAsksBeforeReplacingAFile) {
    std::ostringstream lines;
    WriteParaFile(form, lines);
    const std::string earlier = "\"STNO\",\"5\"\r\n";
    WriteBytes(dir / "old.vqm", earlier);
    WriteBytes(dir / "kept.vqm", earlier);
    const struct {
        const char* typed;
        const char* written;              // nullptr: nothing
        std::optional<Answer> replace{};  // asked only where a file is at the name
    } rows[] = {
        {"plant.vqm", "plant.vqm"},
        {"UPPER.VQM", "UPPER.VQM"},
        {"settings", "settings.vqm"},
        {"oven line 1.5", "oven line 1.5.vqm"},
        {"settings v1.2", "settings v1.2.vqm"},
        {"x.txt", "x.txt.vqm"},
        {"old", "old.vqm", Answer::Yes},
        {"kept.vqm", nullptr, Answer::No},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        dialogs.asked.clear();
        dialogs.Expect(Kind::Save, In(row.typed));
        if (row.replace) {
            const std::string target = In(row.written ? row.written : row.typed);
            prompts.Expect(target + " already exists.\r\nDo you want to replace it?", *row.replace);
            // No: the dialog again, in that folder and with that name, where Cancel ends it.
            if (*row.replace == Answer::No) dialogs.Expect(Kind::Save, std::nullopt);
        }
        SaveParaFile(prog, prompts, dialogs, mainWindow, form, kInitDir);
        EXPECT_TRUE(dialogs.AllConsumed());
        EXPECT_TRUE(prompts.AllConsumed());
        if (row.written) {
            EXPECT_EQ(lines.str(), ReadBytes(dir / row.written));
        }
        if (row.replace == Answer::No) {
            ASSERT_EQ(2u, dialogs.asked.size());
            EXPECT_EQ(dir.string(), dialogs.asked[1].request.initDir);
            EXPECT_EQ(row.typed, dialogs.asked[1].request.fileName);
        }
    }
    EXPECT_EQ(earlier, ReadBytes(dir / "kept.vqm"));
    EXPECT_EQ((std::vector<std::string>{"UPPER.VQM", "kept.vqm", "old.vqm", "oven line 1.5.vqm", "plant.vqm",
                                        "settings v1.2.vqm", "settings.vqm", "x.txt.vqm"}),
              folder.Names());
    ASSERT_EQ(2u, prompts.shown.size());
    EXPECT_EQ(Buttons::YesNo, prompts.shown[0].buttons);
    EXPECT_EQ("VQ Loader", prompts.shown[0].title);
}

// Only a ".vqm" file is loaded, in any case; another name is refused and says so.
TEST_F(ParaFileTest, LoadTakesVqmInAnyCaseAndRefusesAnotherExtension) {
    const std::string file = "\"STNO\",\"42\"\r\n";
    for (const char* name : {"a.vqm", "B.VQM", "c.txt", "d"}) WriteBytes(dir / name, file);
    for (const char* name : {"a.vqm", "B.VQM"}) {
        SCOPED_TRACE(name);
        form.SetText(Box("STNO"), "1");
        prompts.Expect(std::nullopt, Answer::Ok);  // the file sets one entry of many
        Load(In(name));
        EXPECT_EQ("42", Shown("STNO"));
    }
    const FormState before = Now();
    for (const char* name : {"c.txt", "d"}) {
        SCOPED_TRACE(name);
        prompts.Expect(Msg(msg::kParaFileRead) + "\r\n" + In(name) + ": not a parameter file (\".vqm\")",
                       Answer::Ok);
        Load(In(name));
        EXPECT_EQ(before, Now());
    }
}

// A save that cannot complete shows the write-error message with the file and the system's reason,
// and leaves what was there (the file is replaced only once written whole; a write failing part way
// is tried on the writer itself).
TEST_F(ParaFileTest, AFailedSaveShowsTheWriteErrorAndKeepsWhatWasThere) {
    const std::string earlier = "\"STNO\",\"5\"\r\n";
    WriteBytes(dir / "keep.vqm", earlier);

    // A target that is a folder: the complete new file cannot replace it.
    fs::create_directory(dir / "folder.vqm");
    prompts.Expect(Msg(msg::kParaFileWrite) + "\r\n" + In("folder.vqm") + ": Is a directory", Answer::Ok);
    Save(In("folder.vqm"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.vqm"));
    ASSERT_EQ(1u, prompts.shown.size());
    EXPECT_EQ("VQ Loader", prompts.shown[0].title);

    // A folder that does not exist.
    prompts.Expect(Msg(msg::kParaFileWrite) + "\r\n" + In("none/x.vqm") + ": No such file or directory",
                   Answer::Ok);
    Save(In("none/x.vqm"));
    EXPECT_FALSE(fs::exists(dir / "none"));

    // Nothing but the earlier file and the folder is left behind.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"folder.vqm", "keep.vqm"}), names);
    EXPECT_EQ(earlier, ReadBytes(dir / "keep.vqm"));

    // A save that succeeds replaces the earlier file.
    prompts.Expect(In("keep.vqm") + " already exists.\r\nDo you want to replace it?", Answer::Yes);
    Save(In("keep.vqm"));
    EXPECT_NE(earlier, ReadBytes(dir / "keep.vqm"));
}

// A refused file's message names the file, the line where reading stopped and why.
TEST_F(ParaFileTest, ABadFileShowsTheReadErrorWithItsLineAndAppliesNothing) {
    // Each file begins with two good pairs that would change the form.
    const std::string good = "\"STNO\",\"42\"\r\n\":LOC\",2\r\n";
    const struct {
        const char* what;
        const char* tail;
        const char* where;
    } files[] = {
        {"list index outside the list", "\":REV\",6\r\n",
         "line 3: number out of range for \":REV\" (its list takes -1 to 5)"},
        {"a text where an on/off value is expected", "\":PMV\",\"1\"\r\n",
         "line 3: not #TRUE# or #FALSE# for \":PMV\""},
        {"a text that is no number", "\":::P\",\"abc\"\r\n", "line 3: not a value \":::P\" can take"},
        {"a decimal in a hexadecimal box", "\"PAS1\",\"-1\"\r\n", "line 3: not a value \"PAS1\" can take"},
        {"a pair cut short", "\":REV\",", "line 3: the file ends too early"},
        {"an hours line without its minutes line", "\"SFTM\",\"2\"\r\n\"STNO\",\"3\"\r\n",
         "line 4: an hours line without the minutes line of its time"},
        {"an hours line at the end of the file", "\"SFTM\",\"2\"\r\n",
         "line 3: an hours line without the minutes line of its time"},
        {"a minutes line that is no number", "\"SFTM\",\"2\"\r\n\"SFTMm\",\"x\"\r\n",
         "line 4: not a value \"SFTM\" can take"},
        {"a quote not closed", "\"STNO\",\"3\r\n", "line 3: unclosed quote"},
    };
    const FormState before = Now();
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        WriteBytes(dir / "bad.vqm", good + f.tail);
        prompts.Expect(Msg(msg::kParaFileRead) + "\r\n" + In("bad.vqm") + ", " + f.where, Answer::Ok);
        Load(In("bad.vqm"));
        EXPECT_EQ(before, Now());
    }
    // The same good pairs alone load.
    WriteBytes(dir / "good.vqm", good + "\"SFTM\",\"2\"\r\n\"sftmM\",\"30\"\r\n");
    prompts.Expect(std::nullopt, Answer::Ok);  // three entries of many
    Load(In("good.vqm"));
    EXPECT_EQ("42", Shown("STNO"));
    EXPECT_EQ(42, P("STNO").Value);
    EXPECT_EQ(2, P(":LOC").Value);
    EXPECT_EQ(150, P("SFTM").Value);
    EXPECT_FALSE(P("STNO").WrtFlag) << "loading marks nothing for writing";
}

// What a technician may pick in the open dialog that is no whole parameter file of this form: a
// file that sets no entry of the form is refused; one that sets a part of them is loaded and says
// how many and which it leaves, the others keeping their values, and which of its tags no entry of
// the form carries.
TEST_F(ParaFileTest, AFileThatSetsNoEntryIsRefusedAndOneThatSetsAPartSaysSo) {
    std::ostringstream written;
    WriteParaFile(form, written);
    const std::string whole = written.str();
    const ParaFileRead all = ReadParaItems(whole, St(), form);
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all.entries, all.entriesSet) << "a whole file sets every entry";
    const int entries = all.entries;
    // The first 40 lines, cut at a line end; the tags they set.
    std::size_t cut = 0;
    std::set<std::string> tagsInCut;
    for (int line = 0; line < 40; ++line) {
        tagsInCut.insert(whole.substr(cut + 1, whole.find('"', cut + 1) - cut - 1));
        cut = whole.find("\r\n", cut) + 2;
    }
    std::string binary;
    for (int i = 0; i < 5 * 1024; ++i) binary += static_cast<char>((i * 7919) % 256);
    const std::string anotherModel =
        "\"STNO\",\"42\"\r\n\"ZZ01\",\"1\"\r\n\":LOC\",2\r\n\"ZZ02\",3\r\n\"TIMU\",#TRUE#\r\n\"ZZ03\",#FALSE#"
        "\r\n";
    // The entries a file that sets `set` leaves: the first six tags of the whole file that it does
    // not set (a minutes line belongs to its hours line), the others counted.
    const auto part = [&](const std::set<std::string>& set) {
        std::string left;
        int named = 0;
        for (std::size_t at = 0; at < whole.size() && named < 6; at = whole.find("\r\n", at) + 2) {
            const std::string tag = whole.substr(at + 1, whole.find('"', at + 1) - at - 1);
            if (set.contains(tag) || (tag.size() == 5 && tag.back() == 'm')) continue;
            left += (named++ == 0 ? "\"" : ", \"") + tag + "\"";
        }
        return "This file sets " + std::to_string(set.size()) + " of the form's " + std::to_string(entries) +
               " entries; the others keep their values: " + left + " and " +
               std::to_string(entries - static_cast<int>(set.size()) - 6) + " more.";
    };
    const struct {
        const char* what;
        std::string text;
        std::optional<std::string> refused;  // why, where the file is refused; nullopt: any reason
        std::string loaded;                  // else what the box says of the entries
    } files[] = {
        {"empty", "", "it sets no entry of the form", {}},
        {"a note", "Oven line 1 checked\r\nby the night shift\r\n", "it sets no entry of the form", {}},
        {"a program's bytes", binary, std::nullopt, {}},
        {"cut at a line end", whole.substr(0, cut), {}, part(tagsInCut)},
        {"another model's",
         anotherModel,
         {},
         part({"STNO", ":LOC", "TIMU"}) +
             "\r\nPassed over, as no entry of the form carries them: \"ZZ01\", \"ZZ02\" and \"ZZ03\"."},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        Scramble();
        const FormState before = Now();
        const auto rev = static_cast<std::size_t>(List(":REV").index);
        WriteBytes(dir / "file.vqm", f.text);
        const std::string head = Msg(msg::kParaFileRead) + "\r\n" + In("file.vqm");
        prompts.Expect(f.loaded.empty() && f.refused ? std::optional(head + ": " + *f.refused) : std::nullopt,
                       Answer::Ok);
        Load(In("file.vqm"));
        const std::string shown = prompts.shown.back().text;
        if (f.loaded.empty()) {
            EXPECT_EQ(head, shown.substr(0, head.size()));
            EXPECT_EQ(before, Now());
        } else {
            // The scrambled form's own values may be named first, as taken at their limits.
            EXPECT_EQ(In("file.vqm") + "\r\n", shown.substr(0, In("file.vqm").size() + 2));
            EXPECT_TRUE(shown.ends_with("\r\n" + f.loaded)) << shown;
            EXPECT_NE(before, Now());
            EXPECT_EQ(before.lists.at(rev), Now().lists.at(rev))
                << "an entry the file does not set keeps its value";
        }
    }
}

TEST_F(ParaFileTest, AByteOrderMarkAtTheStartKeepsTheFirstLine) {
    WriteBytes(dir / "bom.vqm", "\xEF\xBB\xBF\"STNO\",\"42\"\r\n\":LOC\",2\r\n");
    prompts.Expect(std::nullopt, Answer::Ok);  // two entries of many
    Load(In("bom.vqm"));
    EXPECT_EQ("42", Shown("STNO"));
    EXPECT_EQ(42, P("STNO").Value);
    EXPECT_EQ(2, P(":LOC").Value);
}

TEST_F(ParaFileTest, PairsGoToTheFirstVisibleControlOfTheirTag) {
    const std::string text =
        "\"stno\",\"9\"\r\n"   // letter case aside
        "\"XXXX\",\"1\"\r\n"   // no control carries it
        "\"SFTMm\",\"5\"\r\n"  // a minutes line on its own is passed over
        "\"TIMU\",#TRUE#\r\n";
    const ParaFileRead read = ReadParaItems(text, St(), form);
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(2u, read.items.size());
    EXPECT_EQ(Box("STNO"), read.items[0].control);
    EXPECT_EQ("9", read.items[0].text);
    EXPECT_EQ(form.Find(Ctl::OnButton, "TIMU"), read.items[1].control);
    EXPECT_TRUE(read.items[1].on);
}

// What is on the disk where a technician points the dialogs: only an ordinary file of a sensible
// size is read, and a save writes only where the user may, whole or not at all, and never where
// another user's link in a shared folder points.
struct DiskCase {
    const char* name;
    bool save;
    // Prepares the folder and answers the name the dialog gives; sets skip when it cannot be made.
    std::string (*make)(const fs::path& dir, std::string& skip);
    std::optional<int> message{};
    std::string why{};              // the reason the message gives after the file's name
    const char* watched = nullptr;  // the file whose bytes are compared, relative to the folder
    bool endsSaved = false;  // it then holds the form, else what it held before (or is still not there)
    const char* staysLink = nullptr;  // a link that must still be a link
    // The way the save took: a new file in its place, or the watched file itself written.
    enum class How { Either, Replaced, InPlace } how = How::Either;
    const char* alsoSaved = nullptr;  // another name of the watched file
    bool byMember = false;            // saved by an ordinary user of the group "plant", not root
    // How the save breaks off part way. The writer's failure is one of the save itself, which the
    // rows take from WriteFileAtomic, as a save shows no message of its own; the file size limit of
    // the process lets no write past it, the putting back included.
    enum class Break { None, WriterStopsAfterAFewBytes, FileSizeLimitOfFourBytes } breaks = Break::None;
};

using How = DiskCase::How;
using Break = DiskCase::Break;

// An ordinary user of no name, who belongs to the group "plant" besides their own.
constexpr uid_t kMember = 4242;
constexpr gid_t kPlant = 4243;

// For the files it opens, this process is the member until the end of the scope. Only root can.
class AsMember {
public:
    AsMember() : gid_(::getegid()), groups_(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0))) {
        groups_.resize(static_cast<std::size_t>(
            std::max(::getgroups(static_cast<int>(groups_.size()), groups_.data()), 0)));
        ok_ = ::setgroups(1, &kPlant) == 0 && ::setegid(kMember) == 0 && ::seteuid(kMember) == 0;
    }
    ~AsMember() {
        EXPECT_EQ(0, ::seteuid(0));
        EXPECT_EQ(0, ::setegid(gid_));
        EXPECT_EQ(0, ::setgroups(groups_.size(), groups_.data()));
    }
    AsMember(const AsMember&) = delete;
    AsMember& operator=(const AsMember&) = delete;
    [[nodiscard]] bool ok() const { return ok_; }

private:
    gid_t gid_;
    std::vector<gid_t> groups_;
    bool ok_ = false;
};

void PrintTo(const DiskCase& c, std::ostream* os) {
    *os << c.name;
}

class ParaFileOnDisk : public ParaFileTest, public ::testing::WithParamInterface<DiskCase> {
protected:
    void TearDown() override {
        ::umount2((dir / "small").c_str(), MNT_DETACH);
        ::umount2((dir / "plant.vqm").c_str(), MNT_DETACH);
        std::error_code ignored;
        for (const auto& e : fs::recursive_directory_iterator(dir, ignored)) {
            if (e.is_directory(ignored))
                fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        ParaFileTest::TearDown();
    }
    static bool HasTemporary(const fs::path& dir) {
        std::error_code ignored;
        for (const auto& e : fs::recursive_directory_iterator(dir, ignored)) {
            if (e.path().filename().string().starts_with(".vq-")) return true;
        }
        return false;
    }
};

const std::string kEarlier = "\"STNO\",\"5\"\r\n";

std::string Earlier(const fs::path& file, fs::perms mode = fs::perms::owner_read | fs::perms::owner_write) {
    WriteBytes(file, kEarlier);
    fs::permissions(file, mode);
    return file.string();
}

// A small file system at d/small holding the earlier file and filled to its last byte; false with
// skip set where it cannot be mounted.
bool FullSmallDisk(const fs::path& d, std::string& skip) {
    fs::create_directory(d / "small");
    if (::mount("tmpfs", (d / "small").c_str(), "tmpfs", 0, "size=16k") != 0) {
        skip = std::string("no small file system to fill: mount: ") + std::strerror(errno);
        return false;
    }
    Earlier(d / "small" / "plant.vqm");
    std::ofstream filler(d / "small" / "filler", std::ios::binary);
    const std::string block(512, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
    return true;
}

// Earlier lines, longer than the form's, so that a save in place also cuts the file to its new length.
std::string ManyEarlier() {
    std::string text;
    while (text.size() < (16u << 10)) text += kEarlier;
    return text;
}

// An ext2 file system at d/small, which has no reservation of its own: the C library stands in for
// it; false with skip set where it cannot be made.
bool DiskWithoutReservation(const fs::path& d, std::string& skip) {
    if (::geteuid() != 0) {
        skip = "only root can mount a file system";
        return false;
    }
    fs::create_directory(d / "small");
    const std::string image = "'" + (d / "ext2.img").string() + "'";
    const std::string command = "truncate -s 1M " + image + " && mke2fs -q -F -t ext2 " + image +
                                " 2>/dev/null && mount -o loop " + image + " '" + (d / "small").string() +
                                "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        skip = "no ext2 file system on a loop device: " + command;
        return false;
    }
    return true;
}

bool Chown(const fs::path& path, uid_t uid, gid_t gid) {
    return ::chown(path.c_str(), uid, gid) == 0;
}

constexpr auto kRwRwR = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                        fs::perms::group_write | fs::perms::others_read;
constexpr auto kRwR = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;

// A folder like /tmp, sticky and writable by all, of root's unless given to owner.
fs::path SharedFolder(const fs::path& d, std::string& skip, uid_t owner = 0) {
    fs::create_directory(d / "shared");
    fs::permissions(d / "shared", fs::perms::all | fs::perms::sticky_bit);
    if (!Chown(d / "shared", owner, owner)) skip = "only root can give a folder to another user";
    return d / "shared";
}

// A link at `link` to `to`, as planted there by `owner`.
void PlantLink(const fs::path& to, const fs::path& link, uid_t owner, std::string& skip) {
    fs::create_symlink(to, link);
    if (::lchown(link.c_str(), owner, owner) != 0) skip = "only root can plant a link as another user";
}

// Another user's link in a folder like /tmp, at the name the user saves to or loads, to the user's
// own file.
std::string PlantedLinkToASecret(const fs::path& d, std::string& skip) {
    Earlier(d / "secret.vqm");
    PlantLink(d / "secret.vqm", SharedFolder(d, skip) / "plant.vqm", kMember, skip);
    return (d / "shared" / "plant.vqm").string();
}

// A file that another user made writable by all, at that name.
std::string PlantedWritableFile(const fs::path& d, std::string& skip) {
    const fs::path name =
        Earlier(SharedFolder(d, skip) / "plant.vqm",
                fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec);
    if (!Chown(name, 65534, 65534)) skip = "only root can plant a file as another user";
    return name.string();
}

// setfacl with arguments on file; false with skip set where the file system or the system has no
// access lists.
bool SetFacl(const std::string& arguments, const fs::path& file, std::string& skip) {
    const std::string command = "setfacl " + arguments + " '" + file.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) == 0) return true;
    skip = "no access lists here: " + command;
    return false;
}

// The file's extended attributes, its access list among them, by name.
std::map<std::string, std::string> Attributes(const fs::path& file) {
    // The size first, then the bytes; none where the file system keeps no attributes.
    const auto read = [](const auto& call) {
        std::string bytes(static_cast<std::size_t>(std::max<ssize_t>(call(nullptr, 0), 0)), '\0');
        bytes.resize(static_cast<std::size_t>(std::max<ssize_t>(call(bytes.data(), bytes.size()), 0)));
        return bytes;
    };
    const std::string names =
        read([&](char* to, std::size_t n) { return ::llistxattr(file.c_str(), to, n); });
    std::map<std::string, std::string> values;
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const std::string name = names.c_str() + at;
        values[name] =
            read([&](char* to, std::size_t n) { return ::lgetxattr(file.c_str(), name.c_str(), to, n); });
    }
    return values;
}

// Puts four bytes into the file, leaves four more in the C library's buffer, and fails.
bool StopsAfterAFewBytes(std::FILE* f, std::string_view bytes) {
    std::fwrite(bytes.data(), 1, 4, f);
    std::fflush(f);
    std::fwrite(bytes.data() + 4, 1, 4, f);
    return false;
}

// A tmpfs at d/small holding the earlier file, then mounted read-only; false with skip set where it
// cannot be made.
bool ReadOnlyFileSystem(const fs::path& d, std::string& skip) {
    fs::create_directory(d / "small");
    if (::mount("tmpfs", (d / "small").c_str(), "tmpfs", 0, "size=16k") != 0) {
        skip = std::string("no small file system: mount: ") + std::strerror(errno);
        return false;
    }
    Earlier(d / "small" / "plant.vqm", kRwR);
    if (::mount(nullptr, (d / "small").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        skip = std::string("no read-only file system: mount: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// An extended attribute on file; false with skip set where it cannot be given.
bool SetAttribute(const fs::path& file, const char* name, std::string& skip) {
    if (::setxattr(file.c_str(), name, "1", 1, 0) == 0) return true;
    skip = std::string("no attribute ") + name + " here: " + std::strerror(errno);
    return false;
}

const DiskCase kDiskCases[] = {
    {.name = "NamedPipe",
     .save = false,
     .make =
         [](const fs::path& d, std::string&) {
             ::mkfifo((d / "pipe.vqm").c_str(), 0600);
             return (d / "pipe.vqm").string();
         },
     .message = msg::kParaFileRead,
     .why = "not an ordinary file"},
    {.name = "LinkToADevice",
     .save = false,
     .make =
         [](const fs::path& d, std::string&) {
             fs::create_symlink("/dev/zero", d / "zero.vqm");
             return (d / "zero.vqm").string();
         },
     .message = msg::kParaFileRead,
     .why = "not an ordinary file",
     .staysLink = "zero.vqm"},
    {.name = "LargerThanOneMebibyte",
     .save = false,
     .make =
         [](const fs::path& d, std::string&) {
             std::string text;
             while (text.size() <= (1u << 20)) text += kEarlier;
             WriteBytes(d / "big.vqm", text);
             return (d / "big.vqm").string();
         },
     .message = msg::kParaFileRead,
     .why = "File too large (more than 1 MiB)"},
    {.name = "ReadOnlyFile",
     .save = true,
     .make =
         [](const fs::path& d, std::string&) {
             return Earlier(d / "ro.vqm",
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
     .message = msg::kParaFileWrite,
     .why = "Permission denied",
     .watched = "ro.vqm"},
    {.name = "AnotherUsersFileToAMember",
     .save = true,
     .make =
         [](const fs::path& d, std::string&) {
             return Earlier(d / "theirs.vqm", fs::perms::owner_read | fs::perms::owner_write |
                                                  fs::perms::group_read | fs::perms::others_read);
         },
     .message = msg::kParaFileWrite,
     .why = "Permission denied",
     .watched = "theirs.vqm",
     .byMember = true},
    // Bits that let someone write let root: the file is replaced whole and stays the user's.
    {.name = "AUsersFileSavedByRoot",
     .save = true,
     .make =
         [](const fs::path& d, std::string& skip) {
             fs::create_directory(d / "home");
             fs::permissions(d / "home", fs::perms::owner_all | fs::perms::group_read |
                                             fs::perms::group_exec | fs::perms::others_read |
                                             fs::perms::others_exec);
             const fs::path name = Earlier(d / "home" / "plant.vqm", kRwRwR);
             if (!Chown(name, 65534, 65534) || !Chown(d / "home", 65534, 65534))
                 skip = "only root can give a file to another user";
             return name.string();
         },
     .watched = "home/plant.vqm",
     .endsSaved = true,
     .how = How::Replaced},
    // A new file could not be given to root: the member writes the shared file itself.
    {.name = "GroupFileSavedByAMember",
     .save = true,
     .make =
         [](const fs::path& d, std::string&) {
             fs::create_directory(d / "shared");
             fs::permissions(d / "shared", fs::perms::owner_all | fs::perms::group_all |
                                               fs::perms::others_read | fs::perms::others_exec);
             const fs::path name = Earlier(d / "shared" / "plant.vqm", kRwRwR);
             EXPECT_TRUE(Chown(d / "shared", 0, kPlant) && Chown(name, 0, kPlant));
             return name.string();
         },
     .watched = "shared/plant.vqm",
     .endsSaved = true,
     .how = How::InPlace,
     .byMember = true},
    // Parameter files hold the passwords: who may read one stays as it was.
    {.name = "FileOfMode0600",
     .save = true,
     .make = [](const fs::path& d, std::string&) { return Earlier(d / "plant.vqm"); },
     .watched = "plant.vqm",
     .endsSaved = true,
     .how = How::Replaced},
    {.name = "FileWithASecondName",
     .save = true,
     .make =
         [](const fs::path& d, std::string&) {
             WriteBytes(d / "plant.vqm", ManyEarlier());
             fs::create_hard_link(d / "plant.vqm", d / "other.vqm");
             return (d / "plant.vqm").string();
         },
     .watched = "plant.vqm",
     .endsSaved = true,
     .how = How::InPlace,
     .alsoSaved = "other.vqm"},
    {.name = "LinkToAFileNotYetThere",
     .save = true,
     .make =
         [](const fs::path& d, std::string&) {
             fs::create_directory(d / "kept");
             fs::create_symlink(d / "kept" / "new.vqm", d / "link.vqm");
             return (d / "link.vqm").string();
         },
     .watched = "kept/new.vqm",
     .endsSaved = true,
     .staysLink = "link.vqm"},
    {.name = "NameOf250Bytes",
     .save = true,
     .make = [](const fs::path& d, std::string&) { return (d / (std::string(246, 'n') + ".vqm")).string(); }},
    {.name = "WritableFileInAReadOnlyFolder",
     .save = true,
     .make =
         [](const fs::path& d, std::string&) {
             fs::create_directory(d / "ro");
             const std::string name = Earlier(d / "ro" / "plant.vqm");
             fs::permissions(d / "ro", fs::perms::owner_read | fs::perms::owner_exec);
             return name;
         },
     .watched = "ro/plant.vqm",
     .endsSaved = true,
     .how = How::InPlace},
    // ext2, as many network shares, reserves nothing itself: the C library does it by reading the
    // file's blocks.
    {.name = "WritableFileInAReadOnlyFolderOnADiskThatReservesNothing",
     .save = true,
     .make =
         [](const fs::path& d, std::string& skip) {
             if (!DiskWithoutReservation(d, skip)) return std::string();
             WriteBytes(d / "small" / "plant.vqm", ManyEarlier());
             fs::permissions(d / "small", fs::perms::owner_read | fs::perms::owner_exec);
             return (d / "small" / "plant.vqm").string();
         },
     .watched = "small/plant.vqm",
     .endsSaved = true,
     .how = How::InPlace},
    {.name = "NewFileInAReadOnlyFolder",
     .save = true,
     .make =
         [](const fs::path& d, std::string&) {
             fs::create_directory(d / "ro");
             fs::permissions(d / "ro", fs::perms::owner_read | fs::perms::owner_exec);
             return (d / "ro" / "new.vqm").string();
         },
     .message = msg::kParaFileWrite,
     .why = "Permission denied"},
    // Not a question of permission: the message says what it is.
    {.name = "FileOnAReadOnlyFileSystem",
     .save = true,
     .make =
         [](const fs::path& d, std::string& skip) {
             return ReadOnlyFileSystem(d, skip) ? (d / "small" / "plant.vqm").string() : std::string();
         },
     .message = msg::kParaFileWrite,
     .why = "Read-only file system",
     .watched = "small/plant.vqm"},
    {.name = "NewFileOnAReadOnlyFileSystem",
     .save = true,
     .make =
         [](const fs::path& d, std::string& skip) {
             return ReadOnlyFileSystem(d, skip) ? (d / "small" / "new.vqm").string() : std::string();
         },
     .message = msg::kParaFileWrite,
     .why = "Read-only file system"},
    {.name = "DiskFull",
     .save = true,
     .make =
         [](const fs::path& d, std::string& skip) {
             return FullSmallDisk(d, skip) ? (d / "small" / "plant.vqm").string() : std::string();
         },
     .message = msg::kParaFileWrite,
     .why = "No space left on device",
     .watched = "small/plant.vqm"},
    // Written in place: the space is found before the old lines are touched.
    {.name = "DiskFullInAReadOnlyFolder",
     .save = true,
     .make =
         [](const fs::path& d, std::string& skip) {
             if (!FullSmallDisk(d, skip)) return std::string();
             fs::permissions(d / "small", fs::perms::owner_read | fs::perms::owner_exec);
             return (d / "small" / "plant.vqm").string();
         },
     .message = msg::kParaFileWrite,
     .why = "No space left on device",
     .watched = "small/plant.vqm",
     .how = How::InPlace},
    // Another user, in a folder like /tmp, points the name where the saver's own file is.
    {.name = "LinkPlantedByAnotherUserInASharedFolder",
     .save = true,
     .make = PlantedLinkToASecret,
     .message = msg::kParaFileWrite,
     .why = ReasonText(kSharedLink),
     .watched = "secret.vqm",
     .staysLink = "shared/plant.vqm"},
    // Each link on the way counts, also where the last one names a file not there yet.
    {.name = "LinkToANameNotThereThroughALinkPlantedByAnotherUser",
     .save = true,
     .make =
         [](const fs::path& d, std::string& skip) {
             fs::create_directory(d / "kept");
             const fs::path shared = SharedFolder(d, skip);
             PlantLink(d / "kept" / "new.vqm", shared / "planted.vqm", kMember, skip);
             fs::create_symlink(shared / "planted.vqm", shared / "plant.vqm");
             return (shared / "plant.vqm").string();
         },
     .message = msg::kParaFileWrite,
     .why = ReasonText(kSharedLink),
     .watched = "kept/new.vqm",
     .staysLink = "shared/plant.vqm"},
    {.name = "RootsOwnLinkInAnotherUsersSharedFolder",
     .save = true,
     .make =
         [](const fs::path& d, std::string& skip) {
             fs::create_directory(d / "kept");
             Earlier(d / "kept" / "plant.vqm");
             fs::create_symlink(d / "kept" / "plant.vqm", SharedFolder(d, skip, kMember) / "plant.vqm");
             return (d / "shared" / "plant.vqm").string();
         },
     .watched = "kept/plant.vqm",
     .endsSaved = true,
     .staysLink = "shared/plant.vqm",
     .how = How::Replaced},
    // Reads keep the same rule: the link is not followed to the user's own private file.
    {.name = "LoadThroughALinkPlantedByAnotherUserInASharedFolder",
     .save = false,
     .make = PlantedLinkToASecret,
     .message = msg::kParaFileRead,
     .why = ReasonText(kSharedLink),
     .watched = "secret.vqm",
     .staysLink = "shared/plant.vqm"},
    // A file another user made writable by all, at the name a user saves to in a folder like /tmp:
    // written into, it would give its planter the saved values. Refused for a user and for root, as
    // the system's protected_regular switch refuses it, whether that is on or not.
    {.name = "WritableFilePlantedByAnotherUserInASharedFolder",
     .save = true,
     .make = PlantedWritableFile,
     .message = msg::kParaFileWrite,
     .why = ReasonText(kSharedFile),
     .watched = "shared/plant.vqm"},
    {.name = "WritableFilePlantedByAnotherUserInASharedFolderSavedByAMember",
     .save = true,
     .make = PlantedWritableFile,
     .message = msg::kParaFileWrite,
     .why = ReasonText(kSharedFile),
     .watched = "shared/plant.vqm",
     .byMember = true},
    {.name = "MembersOwnFileInASharedFolder",
     .save = true,
     .make =
         [](const fs::path& d, std::string& skip) {
             const fs::path name = Earlier(SharedFolder(d, skip) / "plant.vqm");
             if (!Chown(name, kMember, kMember)) skip = "only root can give a file to another user";
             return name.string();
         },
     .watched = "shared/plant.vqm",
     .endsSaved = true,
     .how = How::Replaced,
     .byMember = true},
    {.name = "FolderOwnersFileInTheirSharedFolderSavedByRoot",
     .save = true,
     .make =
         [](const fs::path& d, std::string& skip) {
             const fs::path name = Earlier(SharedFolder(d, skip, kMember) / "plant.vqm");
             if (!Chown(name, kMember, kMember)) skip = "only root can give a file to another user";
             return name.string();
         },
     .watched = "shared/plant.vqm",
     .endsSaved = true,
     .how = How::Replaced},
    {.name = "MembersOwnLinkInASharedFolder",
     .save = true,
     .make =
         [](const fs::path& d, std::string& skip) {
             fs::create_directory(d / "group");
             fs::permissions(d / "group", fs::perms::owner_all | fs::perms::group_all |
                                              fs::perms::others_read | fs::perms::others_exec);
             const fs::path name = Earlier(d / "group" / "plant.vqm", kRwRwR);
             EXPECT_TRUE(Chown(d / "group", 0, kPlant) && Chown(name, 0, kPlant));
             PlantLink(name, SharedFolder(d, skip) / "plant.vqm", kMember, skip);
             return (d / "shared" / "plant.vqm").string();
         },
     .watched = "group/plant.vqm",
     .endsSaved = true,
     .staysLink = "shared/plant.vqm",
     .how = How::InPlace,
     .byMember = true},
    // A replaced file would lose the list, and its group gain the list's mask.
    {.name = "FileWithAnAccessListSavedByItsOwner",
     .save = true,
     .make =
         [](const fs::path& d, std::string& skip) {
             const std::string name = Earlier(d / "plant.vqm", kRwR);
             SetFacl("-m u:" + std::to_string(kMember) + ":rw", name, skip);
             return name;
         },
     .watched = "plant.vqm",
     .endsSaved = true,
     .how = How::InPlace},
    {.name = "FileSavedByAUserAnAccessListLetsWrite",
     .save = true,
     .make =
         [](const fs::path& d, std::string& skip) {
             fs::create_directory(d / "theirs");
             const std::string name = Earlier(d / "theirs" / "plant.vqm", kRwR);
             if (!Chown(d / "theirs", 65534, 65534) || !Chown(name, 65534, 65534))
                 skip = "only root can give a file to another user";
             SetFacl("-m u:" + std::to_string(kMember) + ":rw", name, skip);
             return name;
         },
     .watched = "theirs/plant.vqm",
     .endsSaved = true,
     .how = How::InPlace,
     .byMember = true},
    // The replacing file takes no access list from the folder that the file did not have.
    {.name = "FileWithoutAnAccessListInAFolderWithADefaultOne",
     .save = true,
     .make =
         [](const fs::path& d, std::string& skip) {
             fs::create_directory(d / "team");
             const std::string name = Earlier(d / "team" / "plant.vqm", kRwR);
             SetFacl("-d -m u:" + std::to_string(kMember) + ":rw", d / "team", skip);
             return name;
         },
     .watched = "team/plant.vqm",
     .endsSaved = true,
     .how = How::Replaced},
    // An attribute a user gave the file: no new file would have it.
    {.name = "FileWithAUsersAttribute",
     .save = true,
     .make =
         [](const fs::path& d, std::string& skip) {
             const std::string name = Earlier(d / "plant.vqm");
             SetAttribute(name, "user.checked", skip);
             return name;
         },
     .watched = "plant.vqm",
     .endsSaved = true,
     .how = How::InPlace},
    // A security label is no reason to write in place: the new file is given it, also one of a
    // module that labels no new file (here: every one).
    {.name = "FileWithOnlyASecurityLabel",
     .save = true,
     .make =
         [](const fs::path& d, std::string& skip) {
             const std::string name = Earlier(d / "plant.vqm");
             SetAttribute(name, "security.vqtest", skip);
             return name;
         },
     .watched = "plant.vqm",
     .endsSaved = true,
     .how = How::Replaced},
    // A user the system does not let give the label writes the file in place, which keeps it.
    {.name = "FileWithOnlyASecurityLabelSavedByItsOwner",
     .save = true,
     .make =
         [](const fs::path& d, std::string& skip) {
             fs::create_directory(d / "mine");
             const std::string name = Earlier(d / "mine" / "plant.vqm");
             SetAttribute(name, "security.vqtest", skip);
             if (!Chown(d / "mine", kMember, kMember) || !Chown(name, kMember, kMember))
                 skip = "only root can give a file to another user";
             return name;
         },
     .watched = "mine/plant.vqm",
     .endsSaved = true,
     .how = How::InPlace,
     .byMember = true},
    {.name = "WriteStoppingAfterAFewBytesInPlace",
     .save = true,
     .make =
         [](const fs::path& d, std::string&) {
             const std::string name = Earlier(d / "plant.vqm");
             fs::create_hard_link(name, d / "other.vqm");
             return name;
         },
     .watched = "plant.vqm",
     .how = How::InPlace,
     .breaks = Break::WriterStopsAfterAFewBytes},
    {.name = "WriteStoppingAfterAFewBytesOnTheReplacePath",
     .save = true,
     .make = [](const fs::path& d, std::string&) { return Earlier(d / "plant.vqm"); },
     .watched = "plant.vqm",
     .how = How::Replaced,
     .breaks = Break::WriterStopsAfterAFewBytes},
    // A file already longer than the limit: the bytes the save overwrote go back, and those it never
    // reached stay. A plain failure, not a file that may be incomplete.
    {.name = "FileLongerThanTheFileSizeLimitInPlace",
     .save = true,
     .make =
         [](const fs::path& d, std::string&) {
             WriteBytes(d / "plant.vqm", ManyEarlier());
             fs::create_hard_link(d / "plant.vqm", d / "other.vqm");
             return (d / "plant.vqm").string();
         },
     .message = msg::kParaFileWrite,
     .why = "File too large",
     .watched = "plant.vqm",
     .how = How::InPlace,
     .breaks = Break::FileSizeLimitOfFourBytes},
    // A file mounted on its name, as into a container, cannot be replaced: it is written in place.
    {.name = "BindMountedFile",
     .save = true,
     .make =
         [](const fs::path& d, std::string& skip) {
             fs::create_directory(d / "elsewhere");
             Earlier(d / "elsewhere" / "plant.vqm");
             const std::string name = Earlier(d / "plant.vqm");
             if (::mount((d / "elsewhere" / "plant.vqm").c_str(), name.c_str(), nullptr, MS_BIND, nullptr) !=
                 0)
                 skip = std::string("no file mounted on a file: mount: ") + std::strerror(errno);
             return name;
         },
     .watched = "plant.vqm",
     .endsSaved = true,
     .how = How::InPlace,
     .alsoSaved = "elsewhere/plant.vqm"},
};

TEST_P(ParaFileOnDisk, MessageAndBytesOnDisk) {
    const DiskCase& c = GetParam();
    if (c.byMember && ::geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
    std::string skip;
    const std::string name = c.make(dir, skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    const fs::path watched = c.watched ? dir / c.watched : fs::path();
    struct stat old {};
    const bool existed = c.watched && ::stat(watched.c_str(), &old) == 0;
    const std::string before = existed ? ReadBytes(watched) : "";
    const auto attributes = existed ? Attributes(watched) : std::map<std::string, std::string>();
    const FormState form0 = Now();
    std::ostringstream lines;
    WriteParaFile(form, lines);
    // The file the writer was handed: the watched one itself, or a new one beside it.
    ino_t written = 0;
    const FileWriter stops = [&written](std::FILE* f, std::string_view bytes) {
        struct stat st {};
        if (::fstat(::fileno(f), &st) == 0) written = st.st_ino;
        return StopsAfterAFewBytes(f, bytes);
    };

    if (c.save) {
        std::optional<AsMember> member;
        if (c.byMember) {
            ASSERT_TRUE(member.emplace().ok());
        }
        if (c.breaks == Break::WriterStopsAfterAFewBytes) {
            EXPECT_EQ(FileError::Other, WriteFileAtomic(name, lines.str(), stops).error);
        } else {
            std::error_code ignored;
            if (fs::symlink_status(name, ignored).type() != fs::file_type::not_found)
                prompts.Expect(name + " already exists.\r\nDo you want to replace it?", Answer::Yes);
            if (c.message) prompts.Expect(Msg(*c.message) + "\r\n" + name + ": " + c.why, Answer::Ok);
            std::optional<test::FileSizeLimit> limit;
            if (c.breaks == Break::FileSizeLimitOfFourBytes) limit.emplace(4);
            Save(name);
        }
    } else {
        prompts.Expect(Msg(*c.message) + "\r\n" + name + ": " + c.why, Answer::Ok);
        Load(name);
    }

    EXPECT_EQ(c.message.has_value(), !prompts.shown.empty() && prompts.shown.back().buttons == Buttons::Ok);
    if (!c.save) {
        EXPECT_EQ(form0, Now()) << "a refused file changes nothing on the form";
    }
    if (c.endsSaved || (c.save && !c.message && !c.watched)) {
        EXPECT_EQ(lines.str(), ReadBytes(c.watched ? watched : fs::path(name)));
        if (c.alsoSaved) {
            EXPECT_EQ(lines.str(), ReadBytes(dir / c.alsoSaved));
        }
    }
    if (c.watched && !c.endsSaved) {
        EXPECT_EQ(before, ReadBytes(watched));
        EXPECT_EQ(existed, fs::exists(watched)) << "nothing made";
    }
    if (existed) {
        struct stat now {};
        ASSERT_EQ(0, ::stat(watched.c_str(), &now));
        EXPECT_EQ(old.st_mode, now.st_mode) << "who may read and write it";
        EXPECT_EQ(old.st_uid, now.st_uid) << "owner";
        EXPECT_EQ(old.st_gid, now.st_gid) << "group";
        EXPECT_EQ(old.st_nlink, now.st_nlink) << "its names";
        EXPECT_EQ(attributes, Attributes(watched)) << "its access list and extended attributes";
        if (c.how != How::Either) {
            const ino_t way = c.breaks == Break::WriterStopsAfterAFewBytes ? written : now.st_ino;
            EXPECT_EQ(c.how == How::InPlace, way == old.st_ino) << "the way the save took";
        }
    }
    if (c.staysLink) {
        EXPECT_TRUE(fs::is_symlink(dir / c.staysLink));
    }
    EXPECT_FALSE(HasTemporary(dir));
}

INSTANTIATE_TEST_SUITE_P(Cases, ParaFileOnDisk, ::testing::ValuesIn(kDiskCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vq
