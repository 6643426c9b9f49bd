#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <streambuf>

#include "FormFixture.h"
#include "TempFolder.h"
#include "loader/DefinitionFile.h"
#include "params/Report.h"

namespace vq {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

const ReportStamp kStamp{"2025-12-14", "10:56:03 PM"};

// A station with a few known display texts: ":::P" 25.0, "STNO" 7, the code text 23 characters
// and the serial number 10.
class ReportTest : public test::FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        P(":::P").Value = 250;
        P("STNO").Value = 7;
        St().PilcText.Set(kPilc);
        St().SerialText.Set("S123456789");
    }
    std::string Expand(std::string_view line) { return ExpandReportLine(St(), line, kStamp); }

    static constexpr const char* kPilc = "VQM-1234-ABCD-5678-XY--";
};

TEST_F(ReportTest, FieldsAreReplacedInTheirColumns) {
    struct Case {
        const char* line;
        const char* expected;
        const char* why;
    };
    const std::string pilc = kPilc;
    for (const Case& c : {
             Case{"", "", "empty line"},
             Case{"no fields at all", "no fields at all", "no quotes"},
             Case{"  P    \":::P\" %", "  P    25.0   %", "short value padded, text keeps its column"},
             Case{"a \"ZZZZ\" b", "a        b", "unknown code gives six blanks"},
             Case{"x \":::P\"", "x 25.0  ", "field at the end keeps the line's length"},
             Case{"\"STNO\" stays", "7      stays", "field at the start"},
             Case{"\":::P\"\"STNO\"", "25.0  7     ", "two fields back to back"},
             Case{"5\" screen \":::P\"", "5\" screen 25.0  ", "a lone quote is text"},
             Case{"\"ABCDE\" stays", "\"ABCDE\" stays", "five characters between quotes are no field"},
             Case{"\"AB\" \":::P\"", "      :::P\"", "any two quotes five apart make a field"},
             Case{"\"DATE\"", "2025-12-14", "DATE at the end lengthens the line"},
             Case{"\"TIME\"abcdefghijk", "10:56:03 PMfghijk", "a long value overwrites what follows"},
             Case{"Date \"DATE\"   Time \"TIME\"", "Date 2025-12-14ime 10:56:03 PM",
                  "a long value overwrites the caption of the next field"},
             Case{"\"SNO.\"xx\":::P\"", "S123456789::P\"", "a long value eats a following field"},
         }) {
        EXPECT_EQ(c.expected, Expand(c.line)) << c.why;
    }
    EXPECT_EQ("Code " + pilc, Expand("Code \"PL01\" tail"));
}

// A date and time in any system language keep their characters, one column each; a template line
// written in a Windows code page comes in character for character; nothing is cut in two.
TEST_F(ReportTest, TextsOfAnyLanguageAreUtf8OneColumnPerCharacter) {
    const ReportStamp korean{"2025. 3. 7.", "\uC624\uD6C4 2:05:09"};
    const ReportStamp arabic{"\u0667\u200F/\u0663\u200F/\u0662\u0660\u0662\u0665", "\u0662:\u0660\u0665"};
    EXPECT_EQ("\uC624\uD6C4 2:05:09||", ExpandReportLine(St(), "\"TIME\"abcd||", korean)) << "ten characters";
    EXPECT_EQ("\u0662:\u0660\u0665  |", ExpandReportLine(St(), "\"TIME\"|", arabic)) << "four characters, six columns";
    EXPECT_EQ(arabic.date + "|", ExpandReportLine(St(), "\"DATE\"abcd|", arabic));
    // A long value overwrites whole characters of what follows.
    EXPECT_EQ("\uC624\uD6C4 2:05:09\u00E9\u00E9", ExpandReportLine(St(), "\"TIME\"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9", korean));
    // 0xB0 degree sign, 0x80 euro sign, 0xE9 e acute of Windows-1252.
    EXPECT_EQ("25.0  \u00B0C \u20AC \u00E9t\u00E9", Expand("\":::P\"\xB0" "C \x80 \xE9t\xE9"));
}

TEST_F(ReportTest, StationParameterWinsOverDateAndTime) {
    P(":::P").Code.Set("DATE");
    EXPECT_EQ("25.0  |10:56:03 PM", Expand("\"DATE\"|\"TIME\""));
}

// The controller's code text is shown as it came, even when it holds quotes: a value is never read
// as a template.
TEST_F(ReportTest, QuotesInsideAValueAreNotFields) {
    St().PilcText.Set("CODE-1\"DATE\"-XXXXXXXXXX");
    EXPECT_EQ("CODE-1\"DATE\"-XXXXXXXXXX", Expand("\"PL01\""));
}

TEST_F(ReportTest, TextFieldNeverFilledGivesBlanks) {
    St().SerialText.Clear();
    EXPECT_EQ("[" + std::string(10, ' '), Expand("[\"SNO.\"]"));
}

TEST_F(ReportTest, WholeTextEndsEveryLineWithCrLf) {
    struct Case {
        const char* templ;
        const char* report;
    };
    for (const Case& c : {
             Case{"", ""},
             Case{"A\r\n\":::P\"\r\n\r\nlast", "A\r\n25.0  \r\n\r\nlast\r\n"},
             Case{"A\r\nB\r\n", "A\r\nB\r\n"},
             Case{"A\nB\rC\r\n\n", "A\r\nB\r\nC\r\n\r\n"},
         }) {
        EXPECT_EQ(c.report, BuildReportText(c.templ, St(), kStamp)) << c.templ;
    }
}

// Hands out its text, then fails as a broken disk would.
class FailingBuf final : public std::streambuf {
public:
    explicit FailingBuf(std::string text) : text_(std::move(text)) {
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

protected:
    int_type underflow() override { throw std::ios_base::failure("read error"); }

private:
    std::string text_;
};

TEST_F(ReportTest, ReadErrorKeepsTheLinesBuiltSoFar) {
    FailingBuf buf("one\r\n\"STNO\"\r\nbro");
    std::istream in(&buf);
    const ReportBuild r = BuildReport(in, St(), kStamp);
    EXPECT_EQ(FileError::Other, r.error);
    EXPECT_EQ("one\r\n7     \r\n", r.text);
}

TEST_F(ReportTest, TemplateFileChosenByAdjustmentMode) {
    TempFolder dir;
    EXPECT_EQ(dir / "SetFormat0.TXT", ReportTemplatePath(dir.Path().string(), false));
    EXPECT_EQ(dir / "AdjFormat.TXT", ReportTemplatePath(dir.Path().string(), true));

    WriteBytes(dir / "SetFormat0.TXT", "P \":::P\"\r\n");
    const ReportBuild normal = BuildReportFile(ReportTemplatePath(dir.Path().string(), false), St(), kStamp);
    EXPECT_EQ(FileError::None, normal.error);
    EXPECT_EQ("P 25.0  \r\n", normal.text);

    const ReportBuild adj = BuildReportFile(ReportTemplatePath(dir.Path().string(), true), St(), kStamp);
    EXPECT_EQ(FileError::NotFound, adj.error);
    EXPECT_EQ("", adj.text);

    std::filesystem::create_directory(dir / "AdjFormat.TXT");
    EXPECT_EQ(FileError::Other,
              BuildReportFile(ReportTemplatePath(dir.Path().string(), true), St(), kStamp).error);
}

TEST(SaveReportFile, TextAndOneMoreLineEnd) {
    TempFolder dir;
    ASSERT_TRUE(SaveReportFile(dir / "r.txt", "A\r\nB\r\n").ok());
    EXPECT_EQ("A\r\nB\r\n\r\n", ReadBytes(dir / "r.txt"));
}

// The fields of a template, found as the expansion finds them in the template as it stands.
std::vector<std::string> FieldCodes(const std::string& text) {
    std::vector<std::string> codes;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        for (std::size_t q = line.find('"'); q != std::string::npos; q = line.find('"', q)) {
            if (q + 5 < line.size() && line[q + 5] == '"') {
                codes.push_back(line.substr(q + 1, 4));
                q += 6;
            } else {
                ++q;
            }
        }
    }
    return codes;
}

class ShippedTemplates : public ReportTest, public ::testing::WithParamInterface<const char*> {};

// Every field names a parameter of the definition file, or the date or time; no value runs over a
// field after it; the lines end in CR LF.
TEST_P(ShippedTemplates, FieldsAreKnownCodesAndAllExpand) {
    const std::string text = ReadBytes(std::string(VQ_SOURCE_DIR "/data/") + GetParam());
    ASSERT_FALSE(text.empty());
    const DefReadResult def = ReadDefinitionFile(VQ_SOURCE_DIR "/data/VQMM512.dat");
    ASSERT_TRUE(def.ok());
    std::set<std::string> known{"DATE", "TIME"};
    for (const ParaRec& p : def.def.entries) known.insert(p.Code.Str());

    const std::vector<std::string> codes = FieldCodes(text);
    EXPECT_GT(codes.size(), 20u);
    for (const std::string& code : codes) EXPECT_TRUE(known.count(code)) << code;

    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
        }
    }
    // Long texts everywhere: a wide input range with a decimal, values at both ends.
    St().DecPoint = 1;
    St().PVB = -1999;
    St().PVF = 9999;
    for (const std::int32_t v : {-1999, 32767}) {
        for (ParaRec& p : St().Para) p.Value = v;
        const std::string report = BuildReportText(text, St(), kStamp);
        EXPECT_EQ(std::string::npos, report.find('"')) << report;
    }
}

INSTANTIATE_TEST_SUITE_P(Report, ShippedTemplates, ::testing::Values("SetFormat0.TXT", "AdjFormat.TXT"));

}  // namespace
}  // namespace vq
