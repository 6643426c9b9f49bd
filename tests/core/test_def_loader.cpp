/*
 * Checks how definition files reach the station table. Each test writes definition text into a
 * temporary folder, points the program's start folder at it with PrepareProgram, and calls a
 * loader with just the file name. LoadDefAll fills the records from the entries and clears the
 * current one first, while LoadDefCur refreshes only the current record's list and keeps its
 * values. A refused or missing file shows one Ok message and leaves the table as it was.
 * SelectModelDef reads the model code through a clock tick and picks a file in the real data
 * folder, and ReloadDef rereads the chosen file into the current station.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FakeClock.h"
#include "FakeMainWindow.h"
#include "SameTable.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "core/Messages.h"
#include "core/Program.h"
#include "loader/DefLoader.h"
#include "loader/ModelSelect.h"

namespace vq {
namespace {

namespace fs = std::filesystem;

// The refusal tests expect the message text to be the file name followed by exactly one of these.
constexpr const char* kNotFoundText = " was not found.";
constexpr const char* kBadText = " is damaged.";

// Gives every loader test the same message title, the folder the loaders look in, and the two
// message texts the refusals are matched against.
void PrepareProgram(Program& prog, const fs::path& dir) {
    prog.settings.MsgTitle = "VQ Loader";
    prog.settings.StartDir = dir.string();
    prog.MsgText[msg::kDefNotFound] = kNotFoundText;
    prog.MsgText[msg::kDefBad] = kBadText;
}


void WriteFile(const fs::path& path, const std::string& text) {
    // Binary mode writes the text byte for byte, so line ends in the test data reach the reader
    // unchanged.
    std::ofstream(path, std::ios::binary) << text;
}

// Builds one entry of twelve items, led by the comma that ends the item before: code, name, fixed
// items, the address, 7 (read back as Rsv20) and the default value.
std::string Entry(const char* code, const char* name, int adr, int def) {
    return ",\"" + std::string(code) + "\",\"" + name + "\",4,0,0,1,2,0,200," + std::to_string(adr) + ",7," +
           std::to_string(def);
}

// Three entries in the region 100..110.
const std::string kGoodDef = "2,\"x\",100,110,0,0" + Entry("AAAA", "FIRST", 100, 10) +
                             Entry(":SV", "SECOND", 101, 20) + Entry("C", "THIRD", 102, 30);

// The header's first item, 2, is ParaMax, so the file holds entries 0 to 2. Record 4 is made
// current and given leftovers, and records 7 and 9 get values and marks, to show which records are
// cleared before the load.
TEST(LoadDefAll, FillsEveryRecordWithDefaults) {
    const test::TempFolder folder;
    const fs::path& dir = folder.Path();
    WriteFile(dir / "def.dat", kGoodDef);
    Program prog;
    PrepareProgram(prog, dir);
    prog.stations.CurSTNO = 4;
    prog.stations[9].Para[1].OrgValue = 55;
    prog.stations[9].Para[1].WrtFlag = true;
    prog.stations[4].Para[1].OrgValue = 66;
    prog.stations[4].Para[3].Value = 99;  // above the new ParaMax
    prog.stations[7].Para[3].Value = 77;
    test::ScriptedPrompter prompts;

    ASSERT_TRUE(LoadDefAll(prog, prompts, "def.dat"));

    // A sample of records (the first, the current, a marked one and the last, 255). Each gets the
    // header's region and ParaMax, codes padded to four characters, names padded to sixteen, and
    // Value taken from the entry's default.
    for (int j : {0, 4, 9, 255}) {
        const StationRec& st = prog.stations[j];
        EXPECT_EQ(2, st.ParaMax);
        EXPECT_EQ(100, st.StartAdr);
        EXPECT_EQ(110, st.EndAdr);
        EXPECT_EQ(":SV ", st.Para[1].Code.Str());
        EXPECT_EQ("SECOND          ", st.Para[1].Name.Str());
        EXPECT_EQ(7, st.Para[1].Rsv20);
        EXPECT_EQ(20, st.Para[1].Value);
        EXPECT_EQ(30, st.Para[2].Value);
    }
    // The current record was cleared first; the others keep their marks and entries past the list.
    EXPECT_EQ(0, prog.stations[4].Para[1].OrgValue);
    EXPECT_EQ(0, prog.stations[4].Para[3].Value);
    EXPECT_EQ(55, prog.stations[9].Para[1].OrgValue);
    EXPECT_TRUE(prog.stations[9].Para[1].WrtFlag);
    EXPECT_EQ(77, prog.stations[7].Para[3].Value);
}

// LoadDefCur is checked after a full load, so the current record already holds three entries with
// values set by hand.
TEST(LoadDefCur, RefreshesTheListAndKeepsValues) {
    const test::TempFolder folder;
    const fs::path& dir = folder.Path();
    WriteFile(dir / "def.dat", kGoodDef);
    Program prog;
    PrepareProgram(prog, dir);
    test::ScriptedPrompter prompts;
    ASSERT_TRUE(LoadDefAll(prog, prompts, "def.dat"));
    // Held as a reference so the checks below read the current record as it stands after
    // LoadDefCur.
    StationRec& st = prog.Cur();
    st.Para[0].Value = 123;
    st.Para[0].OrgValue = 45;
    st.Para[0].WrtFlag = true;
    st.Para[2].Value = 88;

    // One entry fewer, at another address and with another name.
    WriteFile(dir / "def.dat",
              "1,0,100,120,0,0" + Entry("AAAA", "RENAMED", 104, 11) + Entry(":SV", "SECOND", 101, 20));
    // The new header gives ParaMax 1 and end address 120.
    ASSERT_TRUE(LoadDefCur(prog, prompts, "def.dat"));

    // Definition items (ParaMax, region, name, address, default) follow the new file, while Value,
    // OrgValue and WrtFlag stay as they were. So a renamed entry keeps the edited 123 rather than
    // its new default 11.
    EXPECT_EQ(1, st.ParaMax);
    EXPECT_EQ(120, st.EndAdr);
    EXPECT_EQ("RENAMED", st.Para[0].Name.Trimmed());
    EXPECT_EQ(104, st.Para[0].Adr);
    EXPECT_EQ(11, st.Para[0].DefValue);
    EXPECT_EQ(123, st.Para[0].Value);
    EXPECT_EQ(45, st.Para[0].OrgValue);
    EXPECT_TRUE(st.Para[0].WrtFlag);
    EXPECT_EQ(88, st.Para[2].Value);         // above the new ParaMax: kept
    // Record 1 still shows the first file's ParaMax 2 and end 110, because only the current record
    // is reread.
    EXPECT_EQ(2, prog.stations[1].ParaMax);  // other records untouched
    EXPECT_EQ(110, prog.stations[1].EndAdr);
}

// One refused-file case; the name labels the case in test output.
struct BadFile {
    const char* name;
    std::optional<std::string> text;  // nullopt: no file at all
    // Suffix the single message must carry after the file name.
    const char* message;
};

// gtest prints a parameter through a PrintTo overload, so failures show the case name.
void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

class BadDefinitionFile : public ::testing::TestWithParam<BadFile> {};

// A refused file shows "<file name><message>" and leaves the whole table as it was, for both loaders.
TEST_P(BadDefinitionFile, MessageAndTableUnchanged) {
    const BadFile& c = GetParam();
    const test::TempFolder folder;
    const fs::path& dir = folder.Path();
    // A good file is written in each case, since both tables are first filled from it.
    WriteFile(dir / "good.dat", kGoodDef);
    // The Missing case writes no bad.dat, so the loaders meet a file that does not exist.
    if (c.text) WriteFile(dir / "bad.dat", *c.text);

    for (bool all : {true, false}) {
        SCOPED_TRACE(all ? "LoadDefAll" : "LoadDefCur");
        // prog and reference are built the same way and only prog then meets the bad file, so any
        // difference after the call is a change the refusal made.
        Program prog, reference;
        for (Program* p : {&prog, &reference}) {
            PrepareProgram(*p, dir);
            test::ScriptedPrompter quiet;
            ASSERT_TRUE(LoadDefAll(*p, quiet, "good.dat"));
            // An edited, marked value makes any reset of the current record visible to
            // ExpectSameTable.
            p->Cur().Para[1].Value = 150;
            p->Cur().Para[1].WrtFlag = true;
        }
        // Exactly one message is scripted, with the text the loader must show, answered Ok.
        test::ScriptedPrompter prompts{{std::string("bad.dat") + c.message, Answer::Ok}};

        EXPECT_FALSE(all ? LoadDefAll(prog, prompts, "bad.dat") : LoadDefCur(prog, prompts, "bad.dat"));

        // The message was shown once, under the program's title, with only an Ok button.
        EXPECT_TRUE(prompts.AllConsumed());
        ASSERT_EQ(1u, prompts.shown.size());
        EXPECT_EQ("VQ Loader", prompts.shown[0].title);
        EXPECT_EQ(Buttons::Ok, prompts.shown[0].buttons);
        test::ExpectSameTable(prog.stations, reference.stations);
    }
}

// Each case breaks one rule. NotANumber puts a text where a number stands, and EarlyEnd gives two
// entries where ParaMax 2 asks for three. ParaMax501 uses ParaMax 501, OversizeRegion a region
// from 100 to 781, and ByteTooLarge puts 300 where a byte is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDefinitionFile,
    ::testing::Values(
        BadFile{"Missing", std::nullopt, kNotFoundText},
        BadFile{"NotANumber",
                "2,0,100,110,0,0" + Entry("AAAA", "A", 100, 1) + ",\"B\",\"B\",4,0,0,1,2,0,two,101,0,0",
                kBadText},
        BadFile{"EarlyEnd", "2,0,100,110,0,0" + Entry("AAAA", "A", 100, 1) + Entry("BBBB", "B", 101, 1),
                kBadText},
        BadFile{"ParaMax501", "501,0,100,110,0,0" + Entry("AAAA", "A", 100, 1), kBadText},
        BadFile{"OversizeRegion", "0,0,100,781,0,0" + Entry("AAAA", "A", 100, 1), kBadText},
        BadFile{"ByteTooLarge", "0,0,100,110,0,0,\"AAAA\",\"A\",4,300,0,1,2,0,200,100,0,0", kBadText}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// Model selection against the real definition file; the protocol tick is played by the clock.
class ModelSelection : public ::testing::Test {
protected:
    // Reads the real definition files of the source tree. The clock's event hook plays the
    // controller. Every pass counts a tick and checks that the main window is disabled and quiet
    // mode is on. It then answers a pending model request by writing the scripted code into the
    // current record's Model and clearing the request.
    void SetUp() override {
        PrepareProgram(prog, VQ_SOURCE_DIR "/data");
        clock.onEvents = [this] {
            ++ticks;
            EXPECT_FALSE(mainWindow.enabled) << "the main window stays disabled during the model read";
            EXPECT_TRUE(prog.settings.Quiet);
            if (!prog.xfer.ReqModel) return;
            prog.Cur().Model.Set(answer);
            prog.xfer.ReqModel = false;
        };
    }

    // Runs one model selection and checks what must hold afterwards whatever was answered: the
    // main window is enabled again, quiet mode is off, no request is left, and there was exactly
    // one tick.
    ModelSelectResult Select(const std::string& code, bool hiddenKey = false) {
        answer = code;
        prog.settings.HiddenKeyDown = hiddenKey;
        const ModelSelectResult r = SelectModelDef(prog, prompts, clock, mainWindow);
        EXPECT_TRUE(mainWindow.enabled);
        EXPECT_FALSE(prog.settings.Quiet);
        EXPECT_FALSE(prog.xfer.ReqModel);
        EXPECT_EQ(1, ticks);
        return r;
    }

    Program prog;
    test::FakeClock clock;
    test::ScriptedPrompter prompts;
    test::FakeMainWindow mainWindow;
    std::string answer;
    // Counts clock passes; Select expects exactly one.
    int ticks = 0;
};

// One answer to the model read, with the result and the model text expected after it.
struct ModelCase {
    const char* name;
    const char* answer;
    bool hiddenKey;
    ModelSelectResult result;
    const char* model;
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

class ModelCodes : public ModelSelection, public ::testing::WithParamInterface<ModelCase> {};

// The code read decides: "M512" in any letter case loads and keeps its code, another code loads
// as the generic one, no answer loads nothing unless the hidden key is held.
TEST_P(ModelCodes, TheCodeReadDecidesWhatIsLoaded) {
    const ModelCase& c = GetParam();
    EXPECT_EQ(c.result, Select(c.answer, c.hiddenKey));
    EXPECT_EQ(c.model, prog.Cur().Model.Str());
    // A load sets DefLoaded and the file name. The real file gives record 200 over 400 entries,
    // and the current record and the last share their end address.
    const bool loaded = c.result == ModelSelectResult::Loaded;
    EXPECT_EQ(loaded, prog.settings.DefLoaded);
    EXPECT_EQ(loaded ? "VQMM512.dat" : "", prog.settings.DefFileName);
    if (loaded) {
        EXPECT_GT(prog.stations[200].ParaMax, 400);
        EXPECT_EQ(prog.Cur().EndAdr, prog.stations[255].EndAdr);
    } else {
        // Without a load, the current record stays empty.
        EXPECT_EQ(0, prog.Cur().ParaMax);
    }
}

// Any letter case of M512 keeps the code read, and another code leaves "::::". No answer leaves
// four spaces, unless the hidden key is held, which loads as with another code.
INSTANTIATE_TEST_SUITE_P(
    Answers, ModelCodes,
    ::testing::Values(ModelCase{"M512", "M512", false, ModelSelectResult::Loaded, "M512"},
                      ModelCase{"LowerCase", "m512", false, ModelSelectResult::Loaded, "m512"},
                      ModelCase{"OtherCode", "ABCD", false, ModelSelectResult::Loaded, "::::"},
                      ModelCase{"NoAnswer", "", false, ModelSelectResult::NothingLoaded, "    "},
                      ModelCase{"NoAnswerWithHiddenKey", "", true, ModelSelectResult::Loaded, "::::"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty folder makes the load fail. The not-found message names VQMM512.dat, the result is
// LoadFailed, DefLoaded stays false, and the code read stays in Model.
TEST_F(ModelSelection, FailedLoadIsNoLoadedModel) {
    const test::TempFolder empty;
    PrepareProgram(prog, empty.Path());
    prompts.Expect(std::string("VQMM512.dat") + kNotFoundText, Answer::Ok);
    EXPECT_EQ(ModelSelectResult::LoadFailed, Select("M512"));
    EXPECT_FALSE(prog.settings.DefLoaded);
    EXPECT_EQ("M512", prog.Cur().Model.Str());
    EXPECT_TRUE(prompts.AllConsumed());
}

// ReloadDef takes the file name already in settings and loads it into current record 3 only, so
// record 2 stays empty. The disabled main window is enabled again.
TEST(ReloadDef, ReadsIntoTheCurrentStationAndEnablesTheMainWindow) {
    Program prog;
    PrepareProgram(prog, VQ_SOURCE_DIR "/data");
    prog.settings.DefFileName = "VQMM512.dat";
    prog.stations.CurSTNO = 3;
    test::FakeMainWindow mainWindow;
    mainWindow.enabled = false;
    test::ScriptedPrompter prompts;
    EXPECT_TRUE(ReloadDef(prog, prompts, mainWindow));
    EXPECT_TRUE(mainWindow.enabled);
    EXPECT_GT(prog.stations[3].ParaMax, 400);
    EXPECT_EQ(0, prog.stations[2].ParaMax);
}

// The comparison covers the exact four characters: letter case is ignored, but a trailing space or
// a shorter code fails.
TEST(IsModelM512, IgnoresLetterCaseOnly) {
    EXPECT_TRUE(IsModelM512("M512"));
    EXPECT_TRUE(IsModelM512("m512"));
    EXPECT_FALSE(IsModelM512("M512 "));
    EXPECT_FALSE(IsModelM512("M51"));
    EXPECT_FALSE(IsModelM512("::::"));
}

}  // namespace
}  // namespace vq
