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
        fs::permissions(dir, fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec,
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

TEST_F(ParaFileTest, ANameWithoutExtensionGetsVqm) {
    Save(In("plain"));
    EXPECT_FALSE(fs::exists(dir / "plain"));
    ASSERT_TRUE(fs::exists(dir / "plain.vqm"));
    Save(In("UPPER.VQM"));
    EXPECT_EQ(ReadBytes(dir / "plain.vqm"), ReadBytes(dir / "UPPER.VQM"));
}

TEST_F(ParaFileTest, AnotherExtensionSavesNothing) {
    Save(In("params.txt"));
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_TRUE(prompts.shown.empty());
}

// A save that cannot complete shows the write-error message and leaves what was there (the file is replaced
// only once written whole; a write failing part way is tried on the writer itself).
TEST_F(ParaFileTest, AFailedSaveShowsTheWriteErrorAndKeepsWhatWasThere) {
    const std::string earlier = "\"STNO\",\"5\"\r\n";
    WriteBytes(dir / "keep.vqm", earlier);

    // A target that is a folder: the complete new file cannot replace it.
    fs::create_directory(dir / "folder.vqm");
    prompts.Expect(Msg(msg::kParaFileWrite), Answer::Ok);
    Save(In("folder.vqm"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.vqm"));
    ASSERT_EQ(1u, prompts.shown.size());
    EXPECT_EQ("VQ Loader", prompts.shown[0].title);

    // A folder that does not exist.
    prompts.Expect(Msg(msg::kParaFileWrite), Answer::Ok);
    Save(In("none/x.vqm"));
    EXPECT_FALSE(fs::exists(dir / "none"));

    // Nothing but the earlier file and the folder is left behind.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"folder.vqm", "keep.vqm"}), names);
    EXPECT_EQ(earlier, ReadBytes(dir / "keep.vqm"));

    // A save that succeeds replaces the earlier file.
    Save(In("keep.vqm"));
    EXPECT_NE(earlier, ReadBytes(dir / "keep.vqm"));
}

TEST_F(ParaFileTest, ABadFileShowsTheReadErrorAndAppliesNothing) {
    // Each file begins with a good pair that would change the form.
    const std::string good = "\"STNO\",\"42\"\r\n\":LOC\",2\r\n";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"list index outside the list", "\":REV\",6\r\n"},
        {"a text where an on/off value is expected", "\":PMV\",\"1\"\r\n"},
        {"a text that is no number", "\":::P\",\"abc\"\r\n"},
        {"a decimal in a hexadecimal box", "\"PAS1\",\"-1\"\r\n"},
        {"a pair cut short", "\":REV\","},
        {"an hours line without its minutes line", "\"SFTM\",\"2\"\r\n\"STNO\",\"3\"\r\n"},
        {"an hours line at the end of the file", "\"SFTM\",\"2\"\r\n"},
        {"a minutes line that is no number", "\"SFTM\",\"2\"\r\n\"SFTMm\",\"x\"\r\n"},
        {"a quote not closed", "\"STNO\",\"3\r\n"},
    };
    const FormState before = Now();
    for (const auto& [what, tail] : files) {
        SCOPED_TRACE(what);
        WriteBytes(dir / "bad.vqm", good + tail);
        prompts.Expect(Msg(msg::kParaFileRead), Answer::Ok);
        Load(In("bad.vqm"));
        EXPECT_EQ(before, Now());
    }
    // The same good pairs alone load.
    WriteBytes(dir / "good.vqm", good + "\"SFTM\",\"2\"\r\n\"sftmM\",\"30\"\r\n");
    Load(In("good.vqm"));
    EXPECT_EQ("42", Shown("STNO"));
    EXPECT_EQ(42, P("STNO").Value);
    EXPECT_EQ(2, P(":LOC").Value);
    EXPECT_EQ(150, P("SFTM").Value);
    EXPECT_FALSE(P("STNO").WrtFlag) << "loading marks nothing for writing";
}

TEST_F(ParaFileTest, AMissingFileShowsFileNotFound) {
    const FormState before = Now();
    prompts.Expect(Msg(msg::kFileNotFound), Answer::Ok);
    Load(In("gone.vqm"));
    EXPECT_EQ(before, Now());
}

TEST_F(ParaFileTest, AByteOrderMarkAtTheStartKeepsTheFirstLine) {
    WriteBytes(dir / "bom.vqm", "\xEF\xBB\xBF\"STNO\",\"42\"\r\n\":LOC\",2\r\n");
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
    std::optional<int> message;
    const char* watched;    // the file whose bytes are compared, relative to the folder
    bool endsSaved;         // it then holds the form, else what it held before (or is still not there)
    const char* staysLink;  // a link that must still be a link
    enum class How { Either, Replaced, InPlace } how = How::Either;  // what became of the watched file
    const char* alsoSaved = nullptr;                                 // another name of the watched file
    bool byMember = false;  // saved by an ordinary user of the group "plant", not root
    // How the save breaks off part way. The writer's failure is one of the save itself, which the
    // rows take from WriteFileAtomic, as a save shows no message of its own; the file size limit of
    // the process also stops the putting back.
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

void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.name; }

class ParaFileOnDisk : public ParaFileTest, public ::testing::WithParamInterface<DiskCase> {
protected:
    void TearDown() override {
        ::umount2((dir / "small").c_str(), MNT_DETACH);
        ::umount2((dir / "plant.vqm").c_str(), MNT_DETACH);
        std::error_code ignored;
        for (const auto& e : fs::recursive_directory_iterator(dir, ignored)) {
            if (e.is_directory(ignored)) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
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

const DiskCase kDiskCases[] = {
    {"NamedPipe", false,
     [](const fs::path& d, std::string&) {
         ::mkfifo((d / "pipe.vqm").c_str(), 0600);
         return (d / "pipe.vqm").string();
     },
     msg::kParaFileRead, nullptr, false, nullptr},
    {"LinkToADevice", false,
     [](const fs::path& d, std::string&) {
         fs::create_symlink("/dev/zero", d / "zero.vqm");
         return (d / "zero.vqm").string();
     },
     msg::kParaFileRead, nullptr, false, "zero.vqm"},
    {"LargerThanOneMebibyte", false,
     [](const fs::path& d, std::string&) {
         std::string text;
         while (text.size() <= (1u << 20)) text += kEarlier;
         WriteBytes(d / "big.vqm", text);
         return (d / "big.vqm").string();
     },
     msg::kParaFileRead, nullptr, false, nullptr},
    {"ReadOnlyFile", true,
     [](const fs::path& d, std::string&) {
         return Earlier(d / "ro.vqm", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     msg::kParaFileWrite, "ro.vqm", false, nullptr},
    {"AnotherUsersFileToAMember", true,
     [](const fs::path& d, std::string&) {
         return Earlier(d / "theirs.vqm", fs::perms::owner_read | fs::perms::owner_write |
                                              fs::perms::group_read | fs::perms::others_read);
     },
     msg::kParaFileWrite, "theirs.vqm", false, nullptr, How::Either, nullptr, true},
    // Bits that let someone write let root: the file is replaced whole and stays the user's.
    {"AUsersFileSavedByRoot", true,
     [](const fs::path& d, std::string& skip) {
         fs::create_directory(d / "home");
         fs::permissions(d / "home", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
         const fs::path name = Earlier(d / "home" / "plant.vqm", kRwRwR);
         if (!Chown(name, 65534, 65534) || !Chown(d / "home", 65534, 65534))
             skip = "only root can give a file to another user";
         return name.string();
     },
     std::nullopt, "home/plant.vqm", true, nullptr, How::Replaced},
    // A new file could not be given to root: the member writes the shared file itself.
    {"GroupFileSavedByAMember", true,
     [](const fs::path& d, std::string&) {
         fs::create_directory(d / "shared");
         fs::permissions(d / "shared", fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                                           fs::perms::others_exec);
         const fs::path name = Earlier(d / "shared" / "plant.vqm", kRwRwR);
         EXPECT_TRUE(Chown(d / "shared", 0, kPlant) && Chown(name, 0, kPlant));
         return name.string();
     },
     std::nullopt, "shared/plant.vqm", true, nullptr, How::InPlace, nullptr, true},
    // Parameter files hold the passwords: who may read one stays as it was.
    {"FileOfMode0600", true, [](const fs::path& d, std::string&) { return Earlier(d / "plant.vqm"); },
     std::nullopt, "plant.vqm", true, nullptr, How::Replaced},
    {"FileWithASecondName", true,
     [](const fs::path& d, std::string&) {
         WriteBytes(d / "plant.vqm", ManyEarlier());
         fs::create_hard_link(d / "plant.vqm", d / "other.vqm");
         return (d / "plant.vqm").string();
     },
     std::nullopt, "plant.vqm", true, nullptr, How::InPlace, "other.vqm"},
    {"LinkToAFileNotYetThere", true,
     [](const fs::path& d, std::string&) {
         fs::create_directory(d / "kept");
         fs::create_symlink(d / "kept" / "new.vqm", d / "link.vqm");
         return (d / "link.vqm").string();
     },
     std::nullopt, "kept/new.vqm", true, "link.vqm"},
    {"NameOf250Bytes", true,
     [](const fs::path& d, std::string&) { return (d / (std::string(246, 'n') + ".vqm")).string(); },
     std::nullopt, nullptr, false, nullptr},
    {"WritableFileInAReadOnlyFolder", true,
     [](const fs::path& d, std::string&) {
         fs::create_directory(d / "ro");
         const std::string name = Earlier(d / "ro" / "plant.vqm");
         fs::permissions(d / "ro", fs::perms::owner_read | fs::perms::owner_exec);
         return name;
     },
     std::nullopt, "ro/plant.vqm", true, nullptr, How::InPlace},
    // ext2, as many network shares, reserves nothing itself: the C library does it by reading the
    // file's blocks.
    {"WritableFileInAReadOnlyFolderOnADiskThatReservesNothing", true,
     [](const fs::path& d, std::string& skip) {
         if (!DiskWithoutReservation(d, skip)) return std::string();
         WriteBytes(d / "small" / "plant.vqm", ManyEarlier());
         fs::permissions(d / "small", fs::perms::owner_read | fs::perms::owner_exec);
         return (d / "small" / "plant.vqm").string();
     },
     std::nullopt, "small/plant.vqm", true, nullptr, How::InPlace},
    {"NewFileInAReadOnlyFolder", true,
     [](const fs::path& d, std::string&) {
         fs::create_directory(d / "ro");
         fs::permissions(d / "ro", fs::perms::owner_read | fs::perms::owner_exec);
         return (d / "ro" / "new.vqm").string();
     },
     msg::kParaFileWrite, nullptr, false, nullptr},
    {"DiskFull", true,
     [](const fs::path& d, std::string& skip) {
         return FullSmallDisk(d, skip) ? (d / "small" / "plant.vqm").string() : std::string();
     },
     msg::kParaFileWrite, "small/plant.vqm", false, nullptr},
    // Written in place: the space is found before the old lines are touched.
    {"DiskFullInAReadOnlyFolder", true,
     [](const fs::path& d, std::string& skip) {
         if (!FullSmallDisk(d, skip)) return std::string();
         fs::permissions(d / "small", fs::perms::owner_read | fs::perms::owner_exec);
         return (d / "small" / "plant.vqm").string();
     },
     msg::kParaFileWrite, "small/plant.vqm", false, nullptr, How::InPlace},
    // Another user, in a folder like /tmp, points the name where the saver's own file is.
    {"LinkPlantedByAnotherUserInASharedFolder", true,
     [](const fs::path& d, std::string& skip) {
         Earlier(d / "secret.vqm");
         PlantLink(d / "secret.vqm", SharedFolder(d, skip) / "plant.vqm", kMember, skip);
         return (d / "shared" / "plant.vqm").string();
     },
     msg::kParaFileWrite, "secret.vqm", false, "shared/plant.vqm"},
    // Each link on the way counts, also where the last one names a file not there yet.
    {"LinkToANameNotThereThroughALinkPlantedByAnotherUser", true,
     [](const fs::path& d, std::string& skip) {
         fs::create_directory(d / "kept");
         const fs::path shared = SharedFolder(d, skip);
         PlantLink(d / "kept" / "new.vqm", shared / "planted.vqm", kMember, skip);
         fs::create_symlink(shared / "planted.vqm", shared / "plant.vqm");
         return (shared / "plant.vqm").string();
     },
     msg::kParaFileWrite, "kept/new.vqm", false, "shared/plant.vqm"},
    {"RootsOwnLinkInAnotherUsersSharedFolder", true,
     [](const fs::path& d, std::string& skip) {
         fs::create_directory(d / "kept");
         Earlier(d / "kept" / "plant.vqm");
         fs::create_symlink(d / "kept" / "plant.vqm", SharedFolder(d, skip, kMember) / "plant.vqm");
         return (d / "shared" / "plant.vqm").string();
     },
     std::nullopt, "kept/plant.vqm", true, "shared/plant.vqm", How::Replaced},
    {"MembersOwnLinkInASharedFolder", true,
     [](const fs::path& d, std::string& skip) {
         fs::create_directory(d / "group");
         fs::permissions(d / "group", fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                                          fs::perms::others_exec);
         const fs::path name = Earlier(d / "group" / "plant.vqm", kRwRwR);
         EXPECT_TRUE(Chown(d / "group", 0, kPlant) && Chown(name, 0, kPlant));
         PlantLink(name, SharedFolder(d, skip) / "plant.vqm", kMember, skip);
         return (d / "shared" / "plant.vqm").string();
     },
     std::nullopt, "group/plant.vqm", true, "shared/plant.vqm", How::InPlace, nullptr, true},
    // A replaced file would lose the list, and its group gain the list's mask.
    {"FileWithAnAccessListSavedByItsOwner", true,
     [](const fs::path& d, std::string& skip) {
         const std::string name = Earlier(d / "plant.vqm", kRwR);
         SetFacl("-m u:" + std::to_string(kMember) + ":rw", name, skip);
         return name;
     },
     std::nullopt, "plant.vqm", true, nullptr, How::InPlace},
    {"FileSavedByAUserAnAccessListLetsWrite", true,
     [](const fs::path& d, std::string& skip) {
         fs::create_directory(d / "theirs");
         const std::string name = Earlier(d / "theirs" / "plant.vqm", kRwR);
         if (!Chown(d / "theirs", 65534, 65534) || !Chown(name, 65534, 65534))
             skip = "only root can give a file to another user";
         SetFacl("-m u:" + std::to_string(kMember) + ":rw", name, skip);
         return name;
     },
     std::nullopt, "theirs/plant.vqm", true, nullptr, How::InPlace, nullptr, true},
    // The replacing file takes no access list from the folder that the file did not have.
    {"FileWithoutAnAccessListInAFolderWithADefaultOne", true,
     [](const fs::path& d, std::string& skip) {
         fs::create_directory(d / "team");
         const std::string name = Earlier(d / "team" / "plant.vqm", kRwR);
         SetFacl("-d -m u:" + std::to_string(kMember) + ":rw", d / "team", skip);
         return name;
     },
     std::nullopt, "team/plant.vqm", true, nullptr, How::Replaced},
    {"WriteStoppingAfterAFewBytesInPlace", true,
     [](const fs::path& d, std::string&) {
         const std::string name = Earlier(d / "plant.vqm");
         fs::create_hard_link(name, d / "other.vqm");
         return name;
     },
     std::nullopt, "plant.vqm", false, nullptr, How::InPlace, nullptr, false,
     Break::WriterStopsAfterAFewBytes},
    {"WriteStoppingAfterAFewBytesOnTheReplacePath", true,
     [](const fs::path& d, std::string&) { return Earlier(d / "plant.vqm"); }, std::nullopt, "plant.vqm",
     false, nullptr, How::Either, nullptr, false, Break::WriterStopsAfterAFewBytes},
    // Nor can the old bytes be put back: the message says that the file may be incomplete.
    {"WriteAndPutBackStoppingInPlace", true,
     [](const fs::path& d, std::string&) {
         WriteBytes(d / "plant.vqm", ManyEarlier());
         fs::create_hard_link(d / "plant.vqm", d / "other.vqm");
         return (d / "plant.vqm").string();
     },
     msg::kParaFileWrite, nullptr, false, nullptr, How::Either, nullptr, false,
     Break::FileSizeLimitOfFourBytes},
    // A file mounted on its name, as into a container, cannot be replaced: it is written in place.
    {"BindMountedFile", true,
     [](const fs::path& d, std::string& skip) {
         fs::create_directory(d / "elsewhere");
         Earlier(d / "elsewhere" / "plant.vqm");
         const std::string name = Earlier(d / "plant.vqm");
         if (::mount((d / "elsewhere" / "plant.vqm").c_str(), name.c_str(), nullptr, MS_BIND, nullptr) != 0)
             skip = std::string("no file mounted on a file: mount: ") + std::strerror(errno);
         return name;
     },
     std::nullopt, "plant.vqm", true, nullptr, How::InPlace, "elsewhere/plant.vqm"},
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

    if (c.message) {
        const bool incomplete = c.breaks == Break::FileSizeLimitOfFourBytes;
        prompts.Expect(Msg(*c.message) + (incomplete ? "\r\nThe file may be incomplete." : ""), Answer::Ok);
    }
    if (c.save) {
        std::optional<AsMember> member;
        if (c.byMember) {
            ASSERT_TRUE(member.emplace().ok());
        }
        if (c.breaks == Break::WriterStopsAfterAFewBytes) {
            EXPECT_EQ(FileError::Other, WriteFileAtomic(name, lines.str(), StopsAfterAFewBytes).error);
        } else {
            std::optional<test::FileSizeLimit> limit;
            if (c.breaks == Break::FileSizeLimitOfFourBytes) limit.emplace(4);
            Save(name);
        }
    } else {
        Load(name);
    }

    EXPECT_EQ(c.message.has_value(), !prompts.shown.empty());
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
            EXPECT_EQ(c.how == How::InPlace, old.st_ino == now.st_ino) << "the same file";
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
