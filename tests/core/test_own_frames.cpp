/*
 * Checks the request frames and the reply checks. Byte 0 of each frame is the low eight bits of
 * the sum of the bytes after it: five in a request, three in a reply. Byte 1 is 1 for a read and 2
 * for a write, followed by the big-endian address and, for a write, the word. An empty reply
 * counts as no reply, any reply under four bytes fails the check, and the reply word is bytes 2
 * and 3.
 */
#include <gtest/gtest.h>

#include "comm/OwnFrames.h"
#include "platform/SerialPort.h"

namespace vq {
namespace {

// Each int is cut to its low eight bits, so the tables can be written as plain numbers.
Bytes B(std::initializer_list<int> v) {
    Bytes out;
    for (int x : v) out.push_back(static_cast<std::uint8_t>(x));
    return out;
}

// Copying the frame into Bytes lets EXPECT_EQ compare it whole with an expected table.
Bytes ToBytes(const OwnFrame& f) {
    return Bytes(f.begin(), f.end());
}

TEST(OwnFrames, ReadRequestCarriesTheAddressAndItsSum) {
    EXPECT_EQ(B({0x43, 0x01, 0x00, 0x42, 0x00, 0x00}), ToBytes(OwnReadRequest(66)));
    EXPECT_EQ(B({0x46, 0x01, 0x01, 0x44, 0x00, 0x00}), ToBytes(OwnReadRequest(0x0144)));
}

TEST(OwnFrames, WriteRequestSumWrapsAt256) {
    // 2 + 0xFF + 0xFE + 0x40 + 0x00 = 0x23F
    EXPECT_EQ(B({0x3F, 0x02, 0xFF, 0xFE, 0x40, 0x00}), ToBytes(OwnWriteRequest(0xFFFE, 0x4000)));
    // 2 + 0x00 + 0x64 + 0x12 + 0xB5 = 0x12D, of which the check byte keeps 0x2D.
    EXPECT_EQ(B({0x2D, 0x02, 0x00, 0x64, 0x12, 0xB5}), ToBytes(OwnWriteRequest(100, 0x12B5)));
}

TEST(OwnFrames, ReplyJudgement) {
    struct Case {
        const char* name;
        Bytes reply;
        CommErr expected;
    };
    const Case cases[] = {
        {"nothing", {}, CommErr::NoReply},
        {"one byte", B({0x00}), CommErr::BadCheck},
        {"three bytes with a right sum", B({0x03, 0x01, 0x02}), CommErr::BadCheck},
        {"check byte wrong", B({0x44, 0x01, 0x12, 0x34}), CommErr::BadCheck},
        {"right", B({0x47, 0x01, 0x12, 0x34}), CommErr::Ok},
        {"byte 1 holds anything", B({0xF5, 0xAF, 0x12, 0x34}), CommErr::Ok},
        {"sum wraps", B({0x00, 0x80, 0x7F, 0x01}), CommErr::Ok},
        {"bytes after the fourth are not examined", B({0x47, 0x01, 0x12, 0x34, 0x99, 0x00}), CommErr::Ok},
    };
    // Each case's name is appended so a failure shows which reply broke.
    for (const Case& c : cases) EXPECT_EQ(c.expected, CheckOwnReply(c.reply)) << c.name;
}

TEST(OwnFrames, ReplyWordIsBytesTwoAndThree) {
    EXPECT_EQ(0x1234, OwnReplyWord(B({0x47, 0x01, 0x12, 0x34})));
    EXPECT_EQ(0xFF00, OwnReplyWord(B({0xFF, 0x00, 0xFF, 0x00, 0x11})));
}

}  // namespace
}  // namespace vq
