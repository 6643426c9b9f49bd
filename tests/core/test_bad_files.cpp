#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "FakeMainWindow.h"
#include "FakeParaForm.h"
#include "FormFixture.h"
#include "Mutator.h"
#include "SameTable.h"
#include "ScratchDir.h"
#include "ScriptedFileDialogs.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "app/StartSequence.h"
#include "comm/DownloadImage.h"
#include "core/MessageFile.h"
#include "core/Messages.h"
#include "core/Program.h"
#include "loader/DefLoader.h"
#include "loader/ParaFile.h"
#include "loader/UploadDecode.h"
#include "params/FormDisplay.h"
#include "params/FormToRec.h"
#include "params/NumberText.h"
#include "params/ParaMask.h"
#include "params/Report.h"

// Rounds of damaged copies of the program's good files: each reader must take every copy without a
// crash or a hang, and either accept it whole or refuse it with its message, changing nothing.
// The copies come from fixed seeds, so a copy that fails comes again, as the same copy number.

namespace vq {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

constexpr int kCopies = 3000;

// Well-formed UTF-8 by the table of well-formed byte sequences: the lead byte fixes how many bytes
// follow and the range of the first of them.
bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto lead = static_cast<unsigned char>(s[i++]);
        if (lead < 0x80) continue;
        int more = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        for (int k = 0; k < more; ++k, ++i, low = 0x80, high = 0xBF) {
            if (i >= s.size()) return false;
            const auto b = static_cast<unsigned char>(s[i]);
            if (b < low || b > high) return false;
        }
    }
    return true;
}

// --- Message file --------------------------------------------------------------------------------

// The message file refuses nothing but a file it cannot read: any bytes give texts, at most 128 of
// them, each valid UTF-8, and no box.
TEST(BadMessageFile, EveryDamagedCopyGivesValidTextsWithoutABox) {
    const std::string good = ReadBytes(VQ_SOURCE_DIR "/data/MsgFileVQM.dat");
    ASSERT_FALSE(good.empty());
    const test::ScratchDir dir;
    Program prog;
    test::ForEachDamagedCopy(good, 1, kCopies, [&](const std::string& bad, int) {
        const MessageTexts texts = ParseMsgFile(bad);
        EXPECT_TRUE(texts[kMsgFileTexts].empty());
        for (int k = 0; k < kMsgCount; ++k) EXPECT_TRUE(IsUtf8(texts[k])) << "message " << k;

        dir.Write(kMsgFileName, bad);
        prog.MsgText = {};
        test::ScriptedPrompter noBox;
        ReadMsgFile(prog, noBox, dir.Path().string());
        EXPECT_FALSE(prog.settings.MsgFileErr);
        EXPECT_EQ(texts, prog.MsgText);
    });
}

// --- Definition file -----------------------------------------------------------------------------

const std::string& GoodDefinition() {
    static const std::string text = ReadBytes(VQ_SOURCE_DIR "/data/VQMM512.dat");
    return text;
}

// A copy is accepted only whole and sound; a refusal says where and why and hands out nothing.
TEST(BadDefinitionFile, ParsedWholeAndSoundOrRefusedWithAReason) {
    int refused = 0;
    test::ForEachDamagedCopy(GoodDefinition(), 2, kCopies, [&](const std::string& bad, int) {
        const DefReadResult r = ParseDefinition(bad);
        if (r.ok()) {
            EXPECT_GE(r.def.ParaMax, 0);
            EXPECT_LE(r.def.ParaMax, kParaCount - 1);
            EXPECT_EQ(static_cast<std::size_t>(r.def.ParaMax) + 1, r.def.entries.size());
            EXPECT_LE(static_cast<std::int64_t>(r.def.EndAdr) - r.def.StartAdr, kImageSize);
            return;
        }
        ++refused;
        EXPECT_EQ(DefError::Bad, r.failure.kind);
        EXPECT_FALSE(r.failure.reason.empty());
        EXPECT_GE(r.failure.item, 1);
        EXPECT_GE(r.failure.line, 1);
        EXPECT_TRUE(r.def.entries.empty());
    });
    test::ExpectBothOutcomes(refused, kCopies);
}

// What a station table holds after an accepted definition must be usable by everything that works on
// it: shown on the form, taken back, packed for a download and decoded after an upload.
void UseTheDefinition(Program& prog, test::FakeParaForm& form) {
    StationRec& st = prog.Cur();
    Form1ParaDisplay(prog, form);
    ParaMaskDisplay(prog, form);
    FormToRec(prog, form, true);
    for (int k = 0; k <= st.ParaMax; ++k) st.Para[static_cast<std::size_t>(k)].WrtFlag = true;
    MakeDwnImage(st, prog.image);
    UpLDataConv(st, prog.image);
}

// The loaders on a file: a refusal is the file's name with the bad-definition message and leaves every record
// as it was; an acceptance puts the file's list into the current record and shows nothing.
TEST(BadDefinitionFile, LoadersRefuseWithTheBadDefinitionMessageAndChangeNothing) {
    const test::ScratchDir dir;
    Program prog;
    prog.settings.MsgTitle = "VQ Loader";
    prog.settings.StartDir = dir.Path().string();
    prog.MsgText[msg::kDefNotFound] = " was not found.";
    prog.MsgText[msg::kDefBad] = " is damaged.";
    const DefReadResult good = ParseDefinition(GoodDefinition());
    ASSERT_TRUE(good.ok());
    ApplyDefAll(prog.stations, good.def);
    prog.stations.CurSTNO = 3;
    // Values of the record that a half-done load would overwrite.
    for (int k = 0; k <= prog.Cur().ParaMax; ++k) {
        ParaRec& p = prog.Cur().Para[static_cast<std::size_t>(k)];
        p.Value = p.OrgValue = k;
        p.WrtFlag = k % 2 == 0;
    }
    test::FakeParaForm form;
    // Each loaded copy is shown on the form, which takes milliseconds: fewer copies here.
    test::ForEachDamagedCopy(GoodDefinition(), 3, kCopies / 5, [&](const std::string& bad, int copy) {
        dir.Write(kDefFileName, bad);
        const bool all = copy % 2 == 0;
        const StationRec before = prog.Cur(), first = prog.stations[0],
                         last = prog.stations[kStationCount - 1];
        test::ScriptedPrompter prompts{{std::string(kDefFileName) + " is damaged.", Answer::Ok}};

        const bool loaded =
            all ? LoadDefAll(prog, prompts, kDefFileName) : LoadDefCur(prog, prompts, kDefFileName);

        const DefReadResult parsed = ParseDefinition(bad);
        EXPECT_EQ(parsed.ok(), loaded);
        EXPECT_EQ(!loaded, prompts.AllConsumed()) << "one box, for a refusal only";
        if (!loaded) {
            test::ExpectSameRecord(before, prog.Cur(), prog.stations.CurSTNO);
            test::ExpectSameRecord(first, prog.stations[0], 0);
            test::ExpectSameRecord(last, prog.stations[kStationCount - 1], kStationCount - 1);
            return;
        }
        ASSERT_TRUE(parsed.ok());
        EXPECT_EQ(parsed.def.ParaMax, prog.Cur().ParaMax);
        for (std::size_t k = 0; k < parsed.def.entries.size(); ++k) {
            EXPECT_EQ(parsed.def.entries[k].Code, prog.Cur().Para[k].Code) << k;
            EXPECT_EQ(parsed.def.entries[k].Adr, prog.Cur().Para[k].Adr) << k;
        }
        UseTheDefinition(prog, form);
    });
}

// --- Parameter file ------------------------------------------------------------------------------

// A form that shows every eighth of its visible editors of each kind: its file has lines of every
// kind and is read in microseconds, where the whole form's takes a millisecond.
class BadParaFile : public test::FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        Form1ParaDisplay(prog, form);
        ParaMaskDisplay(prog, form);
        for (Ctl a : {Ctl::Text1, Ctl::Time_h, Ctl::Combo1, Ctl::OnButton}) {
            int seen = 0;
            for (int i = 0; i < form.Count(a); ++i) {
                if (form.Visible({a, i}) && seen++ % 8 != 0) form.SetVisible({a, i}, false);
            }
        }
    }

    // Visible lists hold an index of their list, no on/off pair is on and off at once, and a visible
    // box of a parameter holds a number of its kind.
    void ExpectValuesTheControlsCanTake() {
        for (int i = 0; i < form.Count(Ctl::Combo1); ++i) {
            if (!form.Visible({Ctl::Combo1, i})) continue;
            EXPECT_GE(form.ListIndex(i), -1) << "list " << i;
            EXPECT_LT(form.ListIndex(i), form.ListCount(i)) << "list " << i;
        }
        for (int i = 0; i < form.Count(Ctl::OnButton); ++i)
            EXPECT_FALSE(form.Value({Ctl::OnButton, i}) && form.Value({Ctl::OffButton, i})) << "pair " << i;
        for (int i = 0; i < form.Count(Ctl::Text1); ++i) {
            const CtlRef box{Ctl::Text1, i};
            const int k = ParaIndexByCode(St(), form.Tag(box));
            if (!form.Visible(box) || IsAbsent(St(), k)) continue;
            const bool hex = St().Para[static_cast<std::size_t>(k)].Type == 8;
            EXPECT_TRUE(hex ? ReadHex(form.Text(box)).has_value() : ReadDecimal(form.Text(box)).has_value())
                << form.Tag(box) << " shows \"" << form.Text(box) << "\"";
        }
    }

    test::ScriptedFileDialogs dialogs;
    test::FakeMainWindow mainWindow;
};

// A refusal is the file-read message with the form and the record as they were; an accepted copy leaves
// values its controls can take, and a record that already holds what the form shows. Loading a copy shows the
// whole form's mask again, which takes milliseconds: of the accepted copies one in 25 is loaded, the others
// only put into the form.
TEST_F(BadParaFile, RefusedWithTheReadMessageAndNothingAppliedOrTakenWhole) {
    std::ostringstream written;
    WriteParaFile(form, written);
    const std::string good = written.str();
    for (const char* kind : {"\",\"", "\",#", "\",0", "m\","}) {
        EXPECT_NE(std::string::npos, good.find(kind)) << "the good file has a line of each kind";
    }
    const test::ScratchDir dir;
    const test::FakeParaForm pristineForm = form;
    const StationRec pristineRecord = St();
    int refused = 0;
    test::ForEachDamagedCopy(good, 4, kCopies, [&](const std::string& bad, int copy) {
        form = pristineForm;
        St() = pristineRecord;
        const ParaFileRead read = ReadParaItems(bad, St(), form);
        if (read.ok() && copy % 25 != 0) {
            for (const ParaItem& item : read.items) SetParaItem(item, form);
            ExpectValuesTheControlsCanTake();
            return;
        }
        const FormState before = Now();
        const std::string file = dir.Write("bad.vqm", bad).string();
        dialogs.Expect(test::ScriptedFileDialogs::Kind::Open, file);
        // A refusal names the file; a copy that sets a part of the form says how much, and one whose
        // damaged digits lie outside their limits names them.
        const bool part = read.ok() && read.entriesSet < read.entries;
        prompts = test::ScriptedPrompter{};
        prompts.Expect(std::nullopt, Answer::Ok);

        LoadParaFile(prog, prompts, dialogs, mainWindow, form, dir.Path().string());

        EXPECT_TRUE(mainWindow.enabled);
        if (read.ok() && !part && !prompts.AllConsumed()) {
            EXPECT_TRUE(prompts.shown.empty());
        } else {
            ASSERT_EQ(1u, prompts.shown.size());
            const std::string& box = prompts.shown[0].text;
            if (read.ok() && !part) {
                EXPECT_NE(std::string::npos, box.find("\r\nOutside their limits, taken at the limit:\r\n"))
                    << box;
                EXPECT_EQ(std::string::npos, box.find("This file sets")) << box;
            }
        }
        if (!read.ok()) {
            ++refused;
            const std::string head = Msg(msg::kParaFileRead) + "\r\n" + file;
            ASSERT_EQ(1u, prompts.shown.size());
            EXPECT_EQ(head, prompts.shown[0].text.substr(0, head.size()));
            EXPECT_EQ(before, Now());
            return;
        }
        ExpectValuesTheControlsCanTake();
        const FormState loaded = Now();
        FormToRec(prog, form, true);
        EXPECT_EQ(loaded, Now());
    });
    test::ExpectBothOutcomes(refused, kCopies);
}

// The lines of a text, each without its end (CR LF, LF or a lone CR).
std::vector<std::string> LinesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines.push_back(std::move(line));
        line.clear();
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// A template is any text: a damaged one still gives a report, line for line, each line at least as
// long as its template line (a value fills its field's columns or runs on), every line ended by CR LF.
TEST(BadReportTemplate, EveryDamagedCopyGivesAReportLineForLine) {
    const DefReadResult def = ReadDefinitionFile(VQ_SOURCE_DIR "/data/VQMM512.dat");
    ASSERT_TRUE(def.ok());
    StationTable stations;
    ApplyDefAll(stations, def.def);
    const ReportStamp stamp{"14/12/2026", "12:00:00"};
    for (const char* name : {kReportTemplate, kAdjReportTemplate}) {
        SCOPED_TRACE(name);
        const std::string good = ReadBytes(std::string(VQ_SOURCE_DIR "/data/") + name);
        ASSERT_FALSE(good.empty());
        test::ForEachDamagedCopy(good, 5, kCopies, [&](const std::string& bad, int) {
            const std::vector<std::string> in = LinesOf(bad);
            const std::string report = BuildReportText(bad, stations.Cur(), stamp);
            std::vector<std::string> out;
            std::size_t from = 0;
            for (std::size_t at = report.find("\r\n"); at != std::string::npos;
                 at = report.find("\r\n", from)) {
                out.push_back(report.substr(from, at - from));
                from = at + 2;
            }
            ASSERT_EQ(report.size(), from) << "every line ends with CR LF";
            ASSERT_EQ(in.size(), out.size());
            for (std::size_t i = 0; i < in.size(); ++i)
                ASSERT_GE(out[i].size(), in[i].size()) << "line " << i;
        });
    }
}

}  // namespace
}  // namespace vq
