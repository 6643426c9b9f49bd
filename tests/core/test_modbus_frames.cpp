/*
 * Checks the MODBUS frame helpers byte by byte. It covers the builders for the model read, FIX
 * command, FIX poll and function 18 block read and write requests, and the CRC that WithCrc
 * appends. It also covers how a reply is classified against the length expected, and how the model
 * text, FIX completion and block data are taken out of replies. Expected frames are written as hex
 * and turned into bytes by FromHex.
 */
#include <gtest/gtest.h>

#include <string>

#include "comm/ModbusFrames.h"
#include "comm/ModbusFrames.h"

namespace vq {
namespace {

// Two hex digits make one byte. A trailing odd digit is dropped because the loop needs i + 1 <
// size, and a pair that is not hex makes std::stoi throw.
Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

TEST(ModbusFrame, Crc16IsTheModbusCrcWithTheLowByteFirst) {
    const std::string check = "123456789";
    EXPECT_EQ(0x4B37, Crc16(Bytes(check.begin(), check.end())));
    // With no bytes nothing is folded in, so the result is the CRC's starting value.
    EXPECT_EQ(0xFFFF, Crc16({}));
    // The two bytes after the six built ones are the CRC, low byte first.
    EXPECT_EQ(FromHex("010400100004f00c"), WithCrc(ModelReadRequest(1)));
    EXPECT_EQ(FromHex("010600000001480a"), WithCrc(FixCommandRequest(1)));
    EXPECT_EQ(FromHex("010300000001840a"), WithCrc(FixPollRequest(1)));
}

TEST(ModbusFrame, StationAddressIsByteZero) {
    // Address 255 shows that the whole byte range reaches byte zero unchanged.
    EXPECT_EQ(FromHex("ff0400100004"), ModelReadRequest(255));
    EXPECT_EQ(FromHex("110600000001"), FixCommandRequest(17));
    EXPECT_EQ(FromHex("110300000001"), FixPollRequest(17));
}

TEST(ModbusFrame, Function18CarriesAddressGuardsSubCommandAndCount) {
    const struct {
        const char* what;
        Bytes frame;
        const char* head;  // address, function, start address; then the guard bytes
        const char* tail;  // sub-command twice, count, data
    } cases[] = {
        {"block read", BlockReadRequest(2, 0xabcd, 60), "0212abcd", "5252003c"},
        {"block write", BlockWriteRequest(2, 0x0100, FromHex("0102ff")), "02120100", "575700030102ff"},
    };
    // Each expected frame is the head, then the two guard constants, then the tail, and it is
    // compared whole.
    for (const auto& c : cases) {
        Bytes want = FromHex(c.head);
        want.insert(want.end(), {kF18Guard1, kF18Guard2});
        const Bytes tail = FromHex(c.tail);
        want.insert(want.end(), tail.begin(), tail.end());
        EXPECT_EQ(want, c.frame) << c.what;
    }
    // 72 = 4 head bytes + 2 guards + 2 sub-command bytes + 2 count bytes + 60 data bytes + 2 CRC
    // bytes.
    EXPECT_EQ(72u, WithCrc(BlockWriteRequest(2, 0, Bytes(60, 0))).size());
    // 125 = address, function and count bytes + 120 data bytes (two per word) + 2 CRC bytes. This
    // is the layout of the nine-byte two-word reply tested below.
    EXPECT_EQ(125u, BlockReadReplyLen(60));
}

TEST(ModbusFrame, ClassificationFirstMatchWins) {
    const Bytes good = WithCrc(FromHex("0103020000"));  // 7 bytes
    Bytes lowWrong = good;
    // In this seven-byte frame, index 5 is the first CRC byte (the low one) and index 6 is the
    // high one.
    lowWrong[5] ^= 0x01;
    Bytes highWrong = good;
    highWrong[6] ^= 0x80;
    const Bytes exception = WithCrc(FromHex("018302"));
    Bytes badException = exception;
    // In the five-byte exception reply, index 4 is the CRC's high byte.
    badException[4] ^= 0x01;
    const struct {
        const char* name;
        Bytes reply;
        std::size_t rxLen;
        CommErr want;
    } cases[] = {
        {"nothing", {}, 7, CommErr::NoReply},
        {"good", good, 7, CommErr::Ok},
        {"other station, same length and CRC", WithCrc(FromHex("2a03020000")), 7, CommErr::Ok},
        {"CRC low byte wrong", lowWrong, 7, CommErr::BadCheck},
        {"CRC high byte wrong", highWrong, 7, CommErr::BadCheck},
        {"one byte", FromHex("01"), 7, CommErr::BadCheck},
        {"two bytes", FromHex("ffff"), 7, CommErr::BadCheck},
        {"exception", exception, 8, CommErr::Exception},
        {"five bytes expected are still an exception", exception, 5, CommErr::Exception},
        {"exception with bad CRC", badException, 8, CommErr::BadCheck},
        {"too long", good, 6, CommErr::WrongLength},
        {"too short", good, 8, CommErr::WrongLength},
    };
    // The cases fix the order of the checks. An empty reply is NoReply. A bad CRC, also on one or
    // two bytes, is BadCheck before anything else is looked at. A CRC-valid exception is Exception
    // whatever rxLen is. Only after that does a length other than rxLen give WrongLength. The
    // station byte is never compared.
    for (const auto& c : cases) EXPECT_EQ(c.want, ClassifyReply(c.reply, c.rxLen)) << c.name;
}

TEST(ModbusFrame, ModelAndFixPollFields) {
    const Bytes model =
        WithCrc(FromHex("01040800"
                        "4d00"
                        "3500"
                        "3100"
                        "32"));
    EXPECT_EQ("M512", ModelFromReply(model));
    EXPECT_TRUE(FixDone(WithCrc(FromHex("0103020100"))));  // only the low byte counts
    EXPECT_FALSE(FixDone(WithCrc(FromHex("0103020001"))));
}

TEST(ModbusFrame, BlockReadDataTrustsNoByteCountButTwiceTheWords) {
    // The count byte 04 equals twice the two words asked, and the length is 3 + 4 + 2 bytes.
    Bytes reply = WithCrc(FromHex("011204aabbccdd"));
    const auto data = BlockReadData(reply, 2);
    ASSERT_TRUE(data);
    EXPECT_EQ(FromHex("aabbccdd"), Bytes(data->begin(), data->end()));
    // Any count other than 4 is refused, even though the data length fits two words.
    for (std::uint8_t count : {0x00, 0x03, 0x05, 0xff}) {
        Bytes lying = FromHex("0112");
        lying.push_back(count);
        lying.insert(lying.end(), {0xaa, 0xbb, 0xcc, 0xdd});
        EXPECT_FALSE(BlockReadData(WithCrc(lying), 2)) << int(count);
    }
    EXPECT_FALSE(BlockReadData(reply, 3));  // length does not match the words asked
}

}  // namespace
}  // namespace vq
