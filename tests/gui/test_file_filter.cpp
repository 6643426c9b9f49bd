/*
 * Checks that platform::DialogFilter turns "description|patterns" pairs into Qt's dialog filter
 * notation, "Description (patterns)", with pairs joined by ";;".
 */
#include <gtest/gtest.h>

#include "platform/qt/FileFilter.h"

namespace vq {
namespace {

TEST(DialogFilter, MessageFileNotationToQt) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The patterns after the bar replace any in the description, as "Report (*.doc)|*.txt" gives
    // "Report (*.txt)". Semicolons between patterns become spaces, and a description with no bar
    // gives an empty filter.
    for (const Case& c : {
             Case{"Parameter files (*.vqm)|*.vqm", "Parameter files (*.vqm)"},
             Case{"Report (*.doc)|*.txt", "Report (*.txt)"},
             Case{"Text|*.txt;*.TXT|All|*.*", "Text (*.txt *.TXT);;All (*.*)"},
             Case{"", ""},
             Case{"Only a description", ""},
         }) {
        EXPECT_EQ(QString::fromUtf8(c.out), platform::DialogFilter(c.in)) << c.in;
    }
}

}  // namespace
}  // namespace vq
