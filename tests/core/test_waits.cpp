/*
 * Tests the wait, break-check and station-number helpers against a fake clock and a scripted
 * prompter that expects each message box in order. Every test builds a Program whose message texts
 * are numbered, so a shown prompt can be matched by its text. The ChkStnoText table pairs each
 * input with the station number returned and the message, if any, that must be shown. The locale
 * test changes LC_NUMERIC and restores it before checking any result.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "FakeClock.h"
#include "ScriptedPrompter.h"
#include "comm/Waits.h"
#include "core/Messages.h"

namespace vq {
namespace {

// All 128 message slots get "msg<n>", so any two messages a helper shows differ and each can be
// matched; ChkBreak's test checks the title.
Program WithMessages() {
    Program prog;
    for (int i = 0; i < 128; ++i) prog.MsgText[static_cast<std::size_t>(i)] = "msg" + std::to_string(i);
    prog.settings.MsgTitle = "VQ Loader";
    return prog;
}

TEST(WaitSec, HandlesEventsUntilTheDeadline) {
    test::FakeClock clock;
    int events = 0;
    clock.onEvents = [&] { ++events; };
    const double start = clock.Now();
    // The fake clock advances as it waits, so the end time must be exactly 6.0 seconds after the
    // start, with events handled at least once on the way.
    WaitSec(clock, 6.0);
    EXPECT_DOUBLE_EQ(start + 6.0, clock.Now());
    EXPECT_GE(events, 1);
}

TEST(WaitSec, ZeroOrLessReturnsWithoutHandlingEvents) {
    test::FakeClock clock;
    WaitSec(clock, 0);
    WaitSec(clock, -1);
    // clock.waits counts the waits taken; zero and negative durations leave it at 0.
    EXPECT_EQ(0, clock.waits);
}

TEST(ChkBreak, AsksOncePerPress) {
    Program prog = WithMessages();
    // The answers are used in order: Cancel for the first press, Ok for the second.
    test::ScriptedPrompter prompts{{prog.Msg(msg::kBreakQuestion), Answer::Cancel},
                                   {prog.Msg(msg::kBreakQuestion), Answer::Ok}};
    EXPECT_FALSE(ChkBreak(prog, prompts, prog.Msg(msg::kBreakQuestion)));  // nothing pressed
    prog.xfer.BreakReq = true;
    EXPECT_FALSE(ChkBreak(prog, prompts, prog.Msg(msg::kBreakQuestion)));  // Cancel goes on
    // Answering Cancel clears the request, which is why the next call returns false without
    // asking.
    EXPECT_FALSE(prog.xfer.BreakReq);
    EXPECT_FALSE(ChkBreak(prog, prompts, prog.Msg(msg::kBreakQuestion)));  // not asked again
    prog.xfer.BreakReq = true;
    EXPECT_TRUE(ChkBreak(prog, prompts, prog.Msg(msg::kBreakQuestion)));
    ASSERT_EQ(2u, prompts.shown.size());
    EXPECT_EQ(Buttons::OkCancel, prompts.shown[0].buttons);
    EXPECT_EQ("VQ Loader", prompts.shown[0].title.value_or(""));
    EXPECT_TRUE(prompts.AllConsumed());
}

TEST(KeyNumOnly, DigitsAndBackSpacePass) {
    // Each pair is a key code and what KeyNumOnly returns for it: 8, backspace, passes, while 13
    // and the characters just below and above the digits, '/' and ':', give 0.
    const std::vector<std::pair<int, int>> cases{{'5', '5'}, {'0', '0'}, {'9', '9'}, {8, 8},
                                                 {'a', 0},   {13, 0},    {'/', 0},   {':', 0}};
    for (const auto& [key, kept] : cases) EXPECT_EQ(kept, KeyNumOnly(key)) << key;
}

TEST(ChkStnoText, Table) {
    struct Case {
        std::string text;
        std::int32_t answer;
        int message;  // -1: none
    };
    // Non-numbers give 1 with kNotANumber; out-of-range values are clamped to 1 or 255 with
    // kStationNoRange. Fractions round halves to the even number: 2.5 gives 2 and 3.5 gives 4,
    // while 255.5 rounds to 256 and is clamped with the range message.
    const std::vector<Case> cases{
        {"", 1, msg::kNotANumber},
        {"abc", 1, msg::kNotANumber},
        {"1x", 1, msg::kNotANumber},
        {"0", 1, msg::kStationNoRange},
        {"-3", 1, msg::kStationNoRange},
        {"256", 255, msg::kStationNoRange},
        {"0017", 17, -1},
        {"255", 255, -1},
        {"1", 1, -1},
        {" 42 ", 42, -1},
        {"2.5", 2, -1},
        {"3.5", 4, -1},
        {"255.5", 255, msg::kStationNoRange},
        {"12345678901234567890", 255, msg::kStationNoRange},
        {"-12345678901234567890", 1, msg::kStationNoRange},
        {"+7", 7, -1},
        {"5.", 5, -1},
        {".6", 1, -1},
        {std::string(400, '9'), 255, msg::kStationNoRange},
        {"0." + std::string(400, '0') + "1", 1, msg::kStationNoRange},
    };
    for (const Case& c : cases) {
        Program prog = WithMessages();
        test::ScriptedPrompter prompts;
        // Only cases with a message script a prompt; AllConsumed then proves that exact one was
        // shown.
        if (c.message >= 0) prompts.Expect(prog.Msg(c.message), Answer::Ok);
        EXPECT_EQ(c.answer, ChkStnoText(prog, prompts, c.text)) << c.text;
        EXPECT_TRUE(prompts.AllConsumed()) << c.text;
    }
}

// The window toolkit takes the C locale from the user's environment; a number typed with "." must
// read the same where "," is the decimal point.
TEST(ChkStnoText, DecimalPointIsAlwaysThePoint) {
    // The name is copied, because the pointer setlocale returns may be overwritten by the next
    // call.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    bool commaLocale = false;
    // Locale names differ between systems; the first one found whose decimal point is a comma is
    // used.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "German"}) {
        if (std::setlocale(LC_NUMERIC, name) && *std::localeconv()->decimal_point == ',') {
            commaLocale = true;
            break;
        }
    }
    if (!commaLocale) {
        std::setlocale(LC_NUMERIC, saved.c_str());
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    Program prog = WithMessages();
    test::ScriptedPrompter prompts{{prog.Msg(msg::kStationNoRange), Answer::Ok}};
    // Both results are kept and checked only after the locale is restored; only 255.5 shows the
    // range message.
    const std::int32_t a = ChkStnoText(prog, prompts, "3.5");
    const std::int32_t b = ChkStnoText(prog, prompts, "255.5");
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(4, a);
    EXPECT_EQ(255, b);
    EXPECT_TRUE(prompts.AllConsumed());
}

}  // namespace
}  // namespace vq
