#include <gtest/gtest.h>

#include "app/StationNumber.h"

namespace vq {
namespace {

TEST(StationNumberOf, TheNumberTheFirstThreeCharactersBeginWith) {
    const struct {
        const char* text;
        int number;
    } cases[] = {
        // Only three characters count.
        {"1", 1},
        {"255", 255},
        {"100", 100},
        {"1000", 100},
        {"12a", 12},
        {"7x9", 7},
        {"   9", 0},
        // Blanks, a sign and zeros before it.
        {"007", 7},
        {" 42", 42},
        {"+5", 5},
        {"-1", -1},
        // At the nearest whole number, halves to the even neighbour.
        {"1.5", 2},
        {"0.9", 1},
        {"2.5", 2},
        {"3.5", 4},
        {".5", 0},
        {"0.4", 0},
        // No number at all.
        {"-", 0},
        {"a2", 0},
        {"", 0},
        {".", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.number, StationNumberOf(c.text)) << '"' << c.text << '"';
}

}  // namespace
}  // namespace vq
