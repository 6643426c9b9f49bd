#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>

#include "FakeMainWindow.h"
#include "FormFixture.h"
#include "ScriptedFileDialogs.h"
#include "TempFolder.h"
#include "loader/Download.h"
#include "loader/ParaFile.h"
#include "params/FormDisplay.h"
#include "params/ParaMask.h"

namespace vq {
namespace {

using test::ReadBytes;
using test::WriteBytes;
using Kind = test::ScriptedFileDialogs::Kind;

// What a load and a save say of the values a file cannot carry as they stand, on a form uploaded
// from the controller, so that the change marks show.
class ParaFileNotes : public test::FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        Uploaded();
    }
    // The record is what the controller holds, shown.
    void Uploaded() {
        St().UpLoaded = true;
        for (ParaRec& p : St().Para) p.OrgValue = p.Value;
        Form1ParaDisplay(prog, form);
        ParaMaskDisplay(prog, form);
    }

    std::string In(const std::string& name) const { return (folder / name).string(); }
    // A save, and the box after it when `note` is given (the text after the file's name).
    void Save(const std::string& name, std::optional<std::string> note = std::nullopt) {
        dialogs.Expect(Kind::Save, In(name));
        if (note) prompts.Expect(In(name) + "\r\n" + *note, Answer::Ok);
        SaveParaFile(prog, prompts, dialogs, mainWindow, form, folder.Path().string());
        EXPECT_TRUE(prompts.AllConsumed());
        EXPECT_TRUE(dialogs.AllConsumed());
    }
    void Load(const std::string& name, std::optional<std::string> box) {
        dialogs.Expect(Kind::Open, In(name));
        if (box) prompts.Expect(In(name) + "\r\n" + *box, Answer::Ok);
        LoadParaFile(prog, prompts, dialogs, mainWindow, form, folder.Path().string());
        EXPECT_TRUE(prompts.AllConsumed());
        EXPECT_TRUE(dialogs.AllConsumed());
    }
    bool Marked(const std::string& code) {
        return form.Visible({Ctl::ChangMark, *form.FirstTagged(Ctl::block1_para, code)});
    }
    std::string WholeFile() {
        std::ostringstream lines;
        WriteParaFile(form, lines);
        return lines.str();
    }
    // The file with the value of the line tagged code replaced.
    static std::string WithValue(std::string file, const std::string& code, const std::string& value) {
        const std::string head = "\"" + code + "\",";
        const std::size_t at = file.find(head);
        EXPECT_NE(std::string::npos, at) << code;
        if (at == std::string::npos) return file;
        const std::size_t from = at + head.size();
        return file.replace(from, file.find("\r\n", from) - from, value);
    }
    // Collects the form as a download does; `report`: the range report is expected, answered Yes.
    void Collect(bool report) {
        if (report) prompts.Expect(std::nullopt, Answer::Yes);
        ASSERT_TRUE(CollectMarks(prog, prompts, form));
        EXPECT_TRUE(prompts.AllConsumed());
    }

    test::TempFolder folder;
    test::ScriptedFileDialogs dialogs;
    test::FakeMainWindow mainWindow;
};

// A text beyond its limits is taken at the limit: its box shows the limit at once, marked where
// that differs from what the controller holds, and one box names each such entry with the file's
// text. What the form then shows is what the record holds, a download writes and a save keeps.
TEST_F(ParaFileNotes, ATextOutsideItsLimitsIsTakenAtTheLimitShownAndNamed) {
    P(":HYS").Value = P(":HYS").MaxValue;  // the controller holds this limit already
    Uploaded();
    std::string file = WholeFile();
    file = WithValue(file, ":HYS", "\"99999\"");
    file = WithValue(file, ":::P", "\"-5\"");
    WriteBytes(folder / "plant.vqm", file);

    Load("plant.vqm",
         "Outside their limits, taken at the limit:\r\n"
         "\":::P\" \"-5\" as 0.0\r\n"
         "\":HYS\" \"99999\" as 500");
    EXPECT_EQ("0.0", Shown(":::P"));
    EXPECT_EQ("500", Shown(":HYS"));
    EXPECT_EQ(0, P(":::P").Value);
    EXPECT_EQ(5000, P(":HYS").Value);
    EXPECT_TRUE(Marked(":::P"));
    EXPECT_FALSE(Marked(":HYS")) << "the controller holds that value";

    Collect(false);
    for (const char* code : {":::P", ":HYS"}) EXPECT_TRUE(P(code).WrtFlag) << code;
    EXPECT_EQ(0, P(":::P").Value);
    EXPECT_EQ(5000, P(":HYS").Value);
    Save("again.vqm");
    const std::string again = ReadBytes(folder / "again.vqm");
    EXPECT_NE(std::string::npos, again.find("\":::P\",\"0.0\"\r\n"));
    EXPECT_NE(std::string::npos, again.find("\":HYS\",\"500\"\r\n"));
}

// A limit may show a text that reads just beyond it: with a span of 1003 and no decimals a set-value
// limit of 9996 shows "1003", which reads 10000. A set value loaded beyond it shows that text and
// is written at the limit; one loaded as that very text is taken at the limit without a word, as
// the box shows what the file holds.
TEST_F(ParaFileNotes, ALimitWhoseTextReadsBeyondItIsWrittenAsTaken) {
    P(":PVF").Value = 1003;
    P(":SVH").Value = 9996;
    Uploaded();
    const std::string partLine = "This file sets 1 of the form's 308 entries;";
    WriteBytes(folder / "high.vqm", "\"SV=1\",\"2000\"\r\n");
    prompts.Expect(std::nullopt, Answer::Ok);
    Load("high.vqm", std::nullopt);
    EXPECT_TRUE(prompts.shown.back().text.starts_with(
        In("high.vqm") + "\r\nOutside their limits, taken at the limit:\r\n\"SV=1\" \"2000\" as 1003\r\n" +
        partLine))
        << prompts.shown.back().text;
    EXPECT_EQ("1003", Shown("SV=1"));
    Collect(false);
    EXPECT_EQ(9996, P("SV=1").Value);
    EXPECT_TRUE(P("SV=1").WrtFlag);

    WriteBytes(folder / "edge.vqm", "\"SV=2\",\"1003\"\r\n");
    prompts.Expect(std::nullopt, Answer::Ok);
    Load("edge.vqm", std::nullopt);
    EXPECT_TRUE(prompts.shown.back().text.starts_with(In("edge.vqm") + "\r\n" + partLine))
        << prompts.shown.back().text;
    EXPECT_EQ(9996, P("SV=2").Value);
}

// A file with a screenful of such values names as many as fit and counts the others.
TEST_F(ParaFileNotes, ABoxNamesAScreenfulAndCountsTheRest) {
    WriteBytes(folder / "wide.vqm",
               std::regex_replace(WholeFile(), std::regex("\",\"[^\"]*\""), "\",\"99999\""));
    prompts.Expect(std::nullopt, Answer::Ok);
    Load("wide.vqm", std::nullopt);
    ASSERT_EQ(1u, prompts.shown.size());
    std::istringstream box(prompts.shown[0].text);
    std::string line;
    std::getline(box, line, '\n');
    EXPECT_EQ(In("wide.vqm") + "\r", line);
    std::getline(box, line, '\n');
    EXPECT_EQ("Outside their limits, taken at the limit:\r", line);
    for (int n = 0; n < 13; ++n) {
        ASSERT_TRUE(std::getline(box, line, '\n'));
        EXPECT_TRUE(std::regex_match(line, std::regex("\"[^\"]{4}\" \"99999\" as [-0-9.A-F]+\r"))) << line;
    }
    ASSERT_TRUE(std::getline(box, line, '\n'));
    EXPECT_TRUE(std::regex_match(line, std::regex("and [0-9]+ more"))) << line;
    EXPECT_FALSE(std::getline(box, line, '\n'));
}

// An entry the file leaves keeps its value, also one held outside its limits, which the download
// then reports as it did before the load.
TEST_F(ParaFileNotes, AnEntryTheFileLeavesKeepsAValueHeldOutsideItsLimits) {
    P(":SVH").Value = 9980;
    P("SV=1").Value = 9990;
    Uploaded();
    WriteBytes(folder / "station.vqm", "\"STNO\",\"42\"\r\n");
    prompts.Expect(std::nullopt, Answer::Ok);
    Load("station.vqm", std::nullopt);
    EXPECT_EQ(std::string::npos, prompts.shown.back().text.find("SV=1")) << prompts.shown.back().text;
    EXPECT_EQ(9990, P("SV=1").Value);
    EXPECT_FALSE(Marked("SV=1"));
    Collect(true);
    EXPECT_FALSE(P("SV=1").WrtFlag);
}

// Saving a controller that holds a list, an on/off pair and a decimal point outside their choices:
// the file has no line for them and the save names them; loading it back leaves them as held, and
// the download reports them and writes none. A time beyond its boxes reads back as it is.
TEST_F(ParaFileNotes, ListsAndPairsHeldOutsideTheirChoicesGetNoLineAndALoadLeavesThem) {
    const std::pair<const char*, std::int32_t> held[] = {{":REV", 7}, {"STBY", 2}, {":PVD", 3}};
    for (const auto& [code, v] : held) P(code).Value = v;
    P(":PVT").Value = 3;  // a sensor input
    P(":PVB").Value = -503;
    P("TM1R").Value = 6005;
    Uploaded();
    ASSERT_EQ(5, form.ListIndex(List(":REV").index));

    const auto note = [](std::initializer_list<const char*> entries) {
        std::string text =
            "Saved, but the file does not keep these values as the form holds them.\r\n"
            "No line for these, so a load leaves them as they are:";
        for (const char* e : entries) text += "\r\n" + std::string(e);
        return text;
    };
    const char* rev = "\":REV\" holds 7, its list shows 5";
    const char* pvd = "\":PVD\" holds 3, its list shows 2";
    const char* stby = "\"STBY\" holds 2, its pair shows on";
    Save("plant.vqm", note({rev, pvd, stby}));
    const std::string file = ReadBytes(folder / "plant.vqm");
    for (const auto& [code, v] : held)
        EXPECT_EQ(std::string::npos, file.find("\"" + std::string(code) + "\",")) << code;
    EXPECT_NE(std::string::npos, file.find("\"TM1R\",\"100\"\r\n\"TM1Rm\",\"5\"\r\n"));
    EXPECT_NE(std::string::npos, file.find("\":PVB\",\"-50.3\"\r\n"));

    Load("plant.vqm",
         "This file sets 305 of the form's 308 entries; the others keep their values: \":REV\", "
         "\":PVD\" and \"STBY\".");
    for (const auto& [code, v] : held) EXPECT_EQ(v, P(code).Value) << code;
    EXPECT_EQ(6005, P("TM1R").Value);
    EXPECT_EQ(-503, P(":PVB").Value);
    Collect(true);
    for (const auto& [code, v] : held) {
        EXPECT_EQ(v, P(code).Value) << code;
        EXPECT_FALSE(P(code).WrtFlag) << code;
    }

    // Once chosen on the form, the list's choice is what the form holds, and saved like any other.
    form.SetGiven(List(":REV"));
    Save("chosen.vqm", note({pvd, stby}));
    EXPECT_NE(std::string::npos, ReadBytes(folder / "chosen.vqm").find("\":REV\",5\r\n"));
}

// A deviation of 9000 shows 10798 over a span of 11998, beyond the display's 9999: the file keeps
// the text shown and the save says what a load makes of it; the load says it too.
TEST_F(ParaFileNotes, AValueBeyondTheDisplayIsSavedAsShownAndNamedAtBothEnds) {
    P(":PVB").Value = -1999;
    P(":PVF").Value = 9999;
    P(":AR1").Value = 9000;
    for (const char* code : {"::AR", ":AR2", ":AR3", ":AR4", ":AR5", ":AR6", ":AR7"}) P(code).Value = 0;
    Uploaded();
    ASSERT_EQ("10798", Shown(":AR1"));
    Save("wide.vqm",
         "Saved, but the file does not keep these values as the form holds them.\r\n"
         "Saved as shown, which a load takes at the limit:\r\n"
         "\":AR1\" shows 10798, a load takes 9999");
    EXPECT_NE(std::string::npos, ReadBytes(folder / "wide.vqm").find("\":AR1\",\"10798\"\r\n"));

    Load("wide.vqm", "Outside their limits, taken at the limit:\r\n\":AR1\" \"10798\" as 9999");
    EXPECT_EQ(8334, P(":AR1").Value);
    EXPECT_EQ("9999", Shown(":AR1"));
    EXPECT_TRUE(Marked(":AR1"));
}

// A tag no entry of the form carries is named as the file spells it, readably: a misspelt code, or
// bytes of another kind of file.
TEST_F(ParaFileNotes, TagsNoEntryCarriesAreNamedReadably) {
    WriteBytes(folder / "odd.vqm",
               "\"stno\",\"42\"\r\n\":HSY\",\"1.0\"\r\n\"\x01\xff this tag runs on and "
               "on\",\"1\"\r\n\":hsy\",2\r\n");
    prompts.Expect(std::nullopt, Answer::Ok);
    Load("odd.vqm", std::nullopt);
    ASSERT_EQ(1u, prompts.shown.size());
    const std::string& box = prompts.shown[0].text;
    EXPECT_TRUE(box.starts_with(In("odd.vqm") +
                                "\r\nThis file sets 1 of the form's 308 entries; the others keep "
                                "their values: \"FNSV\", "))
        << box;
    EXPECT_TRUE(
        box.ends_with(" and 301 more.\r\nPassed over, as no entry of the form carries them: \":HSY\" and "
                      "\"?? this tag runs on a...\"."))
        << box;
    EXPECT_EQ("42", Shown("STNO"));
}

}  // namespace
}  // namespace vq
