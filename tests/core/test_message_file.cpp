/*
 * Checks the message file. ParseMsgFile turns raw bytes into at most 128 texts, read as quoted
 * strings with backslash escapes. ReadMsgFile loads the file from a folder into the program; when
 * the file is missing, it shows a box and sets MsgFileErr. The parse rules run as one
 * parameterized test, one case per rule, each named after its case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "app/StartSequence.h"
#include "core/MessageFile.h"

namespace vq {
namespace {

// One parse rule: the file's bytes and, for each listed index, the text it must hold. Indexes not
// listed are not checked.
struct MsgCase {
    const char* name;
    std::string bytes;
    std::vector<std::pair<int, std::string>> expected;  // index -> text
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const MsgCase& c, std::ostream* os) {
    *os << c.name;
}

class MessageFileParse : public ::testing::TestWithParam<MsgCase> {};

TEST_P(MessageFileParse, BytesToTexts) {
    const MsgCase& c = GetParam();
    const MessageTexts texts = ParseMsgFile(c.bytes);
    for (const auto& [index, text] : c.expected) EXPECT_EQ(text, texts[index]) << "message " << index;
}

// Builds n quoted texts T0, T1, and so on, each followed by CR LF, to overflow the 128 texts the
// parser keeps.
std::string ManyTexts(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\"T" + std::to_string(i) + "\"\r\n";
    return s;
}

// CR and LF are dropped both inside and between texts. Any other character outside quotes, an
// escape included, starts the next text. A text left unclosed at the end is kept, and index 128
// can be read but stays empty.
INSTANTIATE_TEST_SUITE_P(
    Rules, MessageFileParse,
    ::testing::Values(
        MsgCase{"LinesBetweenTexts", "\"A\"\r\n\"B\"", {{0, "A"}, {1, "B"}, {2, ""}}},
        MsgCase{"CommaAndBlankLeadNextText", "\"A\", \"B\"", {{0, "A"}, {1, ", B"}}},
        MsgCase{"Escapes", "\"x\\ny\\rz\\tw\"", {{0, "x\ny\rz\tw"}}},
        MsgCase{"UpperCaseEscapeIsLiteral", "\"\\N\\R\\T\"", {{0, "NRT"}}},
        MsgCase{"EscapedQuoteStaysInside", "\"say \\\"hi\\\"\"\"next\"", {{0, "say \"hi\""}, {1, "next"}}},
        MsgCase{"EscapedBackslash", "\"a\\\\b\"", {{0, "a\\b"}}},
        MsgCase{"EscapeBetweenTextsLeadsNext", "\"A\"\\n\"B\"", {{0, "A"}, {1, "\nB"}}},
        MsgCase{"CrLfInsideTextDropped", "\"li\r\nne\"", {{0, "line"}}},
        MsgCase{"UnclosedLastText", "\"A\"\"unfinished", {{0, "A"}, {1, "unfinished"}}},
        MsgCase{"TrailingBackslashAddsNothing", "\"A\"\"b\\", {{1, "b"}}},
        MsgCase{"EmptyFile", "", {{0, ""}, {127, ""}, {128, ""}}},
        MsgCase{"StopsAfter128", ManyTexts(130), {{0, "T0"}, {127, "T127"}, {128, ""}}},
        MsgCase{"Utf8DecodedWhole",
                "\"Gr\xC3\xBC\xC3\x9F\xE2\x82\xAC\"",
                {{0, "Gr\xC3\xBC\xC3\x9F\xE2\x82\xAC"}}},
        // Each text on its own: one written in the Windows code page beside one in UTF-8.
        MsgCase{"TextNotUtf8ReadAsWindows1252",
                "\"Gr\xC3\xBC\xC3\x9F\"\r\n\"25\xB0"
                "C\"\r\n\"\x80 5\"",
                {{0, "Gr\xC3\xBC\xC3\x9F"},
                 {1,
                  "25\xC2\xB0"
                  "C"},
                 {2, "\xE2\x82\xAC 5"}}}),
    [](const ::testing::TestParamInfo<MsgCase>& info) { return std::string(info.param.name); });

TEST(MessageFileRead, MissingFileReportsAndSetsFlag) {
    Program prog;
    test::ScriptedPrompter prompts{{"MsgFileVQM.dat file Error", Answer::Ok}};
    const test::TempFolder empty;

    // The folder is an empty temporary one. The prompter expects exactly this one box, answered
    // with Ok.
    ReadMsgFile(prog, prompts, empty.Path().string());

    EXPECT_TRUE(prog.settings.MsgFileErr);
    ASSERT_EQ(1u, prompts.shown.size());
    EXPECT_FALSE(prompts.shown[0].title.has_value());  // the default title: MsgTitle is not set yet
    EXPECT_EQ(Icon::None, prompts.shown[0].icon);
}

TEST(MessageFileRead, ShippedFileHasEveryMessageTheProgramShows) {
    Program prog;
    test::ScriptedPrompter prompts;
    // Reads the file kept under data in the source tree. Each index listed below must have a
    // non-empty text.
    ReadMsgFile(prog, prompts, std::string(VQ_SOURCE_DIR) + "/data");
    ASSERT_FALSE(prog.settings.MsgFileErr);
    for (int i : {0,  1,  2,  4,  5,  6,  7,  8,  9,  12, 13, 14, 15, 16, 17, 18,
                  19, 20, 21, 22, 26, 27, 30, 31, 33, 34, 36, 39, 40, 42, 45}) {
        EXPECT_FALSE(prog.Msg(i).empty()) << "message " << i;
    }
}

}  // namespace
}  // namespace vq
