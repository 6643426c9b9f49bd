/*
 * Runs the Modbus engine over the program's serial port against a controller simulator on a pty,
 * covering upload, download with read-back, reply faults, break requests, FIX polling and
 * multi-station download. Start launches the simulator, points comm port 1 at it and fills its
 * memory from kStart with Pattern, so every expected byte is known. Tests set the region with
 * Region, flag edited image cells with Pack, then compare the frames RecordingPort logged and the
 * simulator's memory read back through Controller.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <string>
#include <vector>

#include "ScriptedPrompter.h"
#include "SimProcess.h"
#include "core/Messages.h"
#include "core/Program.h"
#include "comm/ModbusEngine.h"
#include "comm/ModbusFrames.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtSerialPort.h"
#include "test_modbus_support.h"

namespace vq {
namespace {

using test::RecordingPort;
using test::ScriptedPrompter;
using test::SimProcess;

// Controller address of image cell 0: Cells index j is compared with Pattern(kStart + j).
constexpr int kStart = 0x0200;
constexpr int kFull = kImageSize;

// Byte a of the simulator's memory as the tests fill it.
std::uint8_t Pattern(int a) {
    // Example: Pattern(0x200) = (512 * 13 + 5) mod 256 = 6661 mod 256 = 5. Because 13 is odd, any
    // 256 consecutive addresses get 256 distinct bytes.
    return static_cast<std::uint8_t>(a * 13 + 5);
}

std::vector<std::uint8_t> Cells(const Program& prog, int n) {
    std::vector<std::uint8_t> out;
    // Only the data byte of each of the first n cells is taken, and the flag is ignored.
    for (int j = 0; j < n; ++j) out.push_back(prog.image.EpDat[static_cast<std::size_t>(j)].Dat);
    return out;
}

// The engine over the program's own serial port against the controller simulator on a pty.
class ModbusSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::NumberedMessages(prog);
        prog.Cur().STNO = 1;
    }

    void Start(QStringList args = {}) {
        // The 10 ms gap is appended after any extra arguments from the caller.
        args << QStringLiteral("--gap-ms") << QStringLiteral("10");
        ASSERT_TRUE(sim.Start(args));
        qputenv("VQ_COM1", sim.Device().toLocal8Bit());
        real.SetCommPort(1);
        real.SetSettings("38400,N,8,1");
        QByteArray hex;
        // Eight bytes past the full region are filled as well, so a write that spills over the
        // region's end would show up (see the check after the download).
        for (int a = kStart; a < kStart + kFull + 8; ++a) hex.append(static_cast<char>(Pattern(a)));
        ASSERT_EQ("ok",
                  sim.Command(QStringLiteral("set %1 %2").arg(kStart).arg(QString::fromLatin1(hex.toHex())))
                      .toStdString());
    }
    void Region(int start, int end) {
        prog.Cur().StartAdr = start;
        prog.Cur().EndAdr = end;
    }
    std::vector<std::uint8_t> Controller(int from, int to, int station = 0) {
        return sim.Dump(from, to, false, station);
    }
    std::vector<std::uint8_t> Expected(int from, int to) {
        std::vector<std::uint8_t> out;
        for (int a = from; a < to; ++a) out.push_back(Pattern(a));
        return out;
    }
    // The true flag marks a cell as edited: DwnL lays only flagged cells over the controller bytes
    // it reads back.
    void Pack(int cell, std::uint8_t b) { prog.image.EpDat[static_cast<std::size_t>(cell)] = {b, true}; }
    void BreakAfterWrite(std::size_t n) {
        // The hook runs after each frame is written with the count so far, and raises the break
        // request right after frame n.
        port.onWrite = [this, n](std::size_t count) {
            if (count == n) prog.xfer.BreakReq = true;
        };
    }
    std::string Msg(int i) const { return prog.Msg(i); }

    Program prog;
    SimProcess sim;
    QtClock clock;
    QtSerialPort real;
    RecordingPort port{real};
    ScriptedPrompter prompts;
    // Declared last, so prog, port, clock and prompts exist before the engine is constructed with
    // them.
    ModbusEngine engine{prog, port, clock, prompts};
};

TEST_F(ModbusSimTest, UploadAndDownloadOfTheFullRegion) {
    Start();
    Region(kStart, kStart + kFull);
    ASSERT_TRUE(engine.UpL());
    // The full region is uploaded as six read requests of at most 60 words each.
    EXPECT_EQ(6u, port.written.size());
    EXPECT_EQ(Expected(kStart, kStart + kFull), Cells(prog, kFull));
    EXPECT_FALSE(port.IsOpen());

    // Edits packed at both ends and in the middle; the rest goes back unchanged.
    port.written.clear();
    // Changes controller bytes 300 and 301 after the upload, so only the read-back step of the
    // download can pick them up.
    ASSERT_EQ("ok", sim.Command(QStringLiteral("set %1 eeee").arg(kStart + 300)).toStdString());
    Pack(0, 0xA0);
    Pack(341, 0xA1);
    Pack(kFull - 1, 0xA2);
    EXPECT_EQ(0, engine.DwnL(true));
    EXPECT_TRUE(prog.xfer.XferOK);
    // The download reads all six blocks back, then writes the region in twelve chunks of at most
    // 60 bytes.
    EXPECT_EQ(6u + 12u, port.written.size());
    std::vector<std::uint8_t> want = Expected(kStart, kStart + kFull);
    want[0] = 0xA0;
    want[341] = 0xA1;
    want[kFull - 1] = 0xA2;
    want[300] = want[301] = 0xEE;  // the controller's own newer bytes, read back
    EXPECT_EQ(want, Controller(kStart, kStart + kFull));
    EXPECT_EQ(want, Cells(prog, kFull));
    // The four bytes just past the region still hold the pattern, so nothing was written beyond
    // EndAdr.
    EXPECT_EQ(Expected(kStart + kFull, kStart + kFull + 4), Controller(kStart + kFull, kStart + kFull + 4));
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(ModbusSimTest, OddRegionFailsAndPartialBlocksGoThrough) {
    Start();
    // 121 bytes is not a whole number of words, so the upload fails with an exception error and
    // the comm-error box.
    Region(kStart, kStart + 121);
    prompts.Expect(Msg(msg::kCommError), Answer::Ok);
    EXPECT_FALSE(engine.UpL());
    EXPECT_EQ(CommErr::Exception, prog.xfer.LastErr);
    Pack(0, 0x11);
    prompts.Expect(Msg(msg::kCommError), Answer::Ok);
    // The download of the same region returns 1, and the check over 122 bytes shows nothing
    // reached the controller.
    EXPECT_EQ(1, engine.DwnL(true));
    EXPECT_EQ(Expected(kStart, kStart + 122), Controller(kStart, kStart + 122));  // nothing written

    port.written.clear();
    Region(kStart + 2, kStart + 2 + 130);  // reads 60 + 5 words, writes 60 + 60 + 10 bytes
    // Clearing the image leaves cell 129 as the only flagged cell.
    prog.image.Clear();
    Pack(129, 0x22);
    EXPECT_EQ(0, engine.DwnL(true));
    ASSERT_EQ(5u, port.written.size());
    // The second frame reads the 5 words left after the first 60, starting 120 bytes into the
    // region.
    EXPECT_EQ(WithCrc(BlockReadRequest(1, kStart + 2 + 120, 5)), port.written[1]);
    // The last frame carries the 10-byte final chunk.
    EXPECT_EQ(22u, port.written[4].size());
    std::vector<std::uint8_t> want = Expected(kStart, kStart + 134);
    // The offset is 2 because this region starts at kStart + 2 while `want` starts at kStart.
    want[2 + 129] = 0x22;
    EXPECT_EQ(want, Controller(kStart, kStart + 134));
    EXPECT_TRUE(prompts.AllConsumed());
}

struct FaultRow {
    const char* fault;
    bool succeeds;
    CommErr err;
    std::size_t requests;
};

// Lets gtest print a row by its fault text instead of raw bytes.
void PrintTo(const FaultRow& row, std::ostream* os) {
    *os << row.fault;
}

class ModbusSimFaultTest : public ModbusSimTest, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(ModbusSimFaultTest, UploadOfOneBlock) {
    const FaultRow& row = GetParam();
    // Late replies come after 350 ms, which the engine counts as no reply.
    Start({QStringLiteral("--late-ms"), QStringLiteral("350")});
    ASSERT_EQ("ok", sim.Command(QStringLiteral("fault ") + QString::fromLatin1(row.fault)).toStdString());
    Region(kStart, kStart + 120);
    if (!row.succeeds) prompts.Expect(Msg(msg::kCommError), Answer::Ok);
    EXPECT_EQ(row.succeeds, engine.UpL());
    EXPECT_EQ(row.err, prog.xfer.LastErr);
    // Failing rows show three attempts per request, while a fault that clears in time needs fewer.
    EXPECT_EQ(row.requests, port.written.size());
    if (row.succeeds) {
        EXPECT_EQ(Expected(kStart, kStart + 120), Cells(prog, 120));
    }
    EXPECT_TRUE(prompts.AllConsumed());
    EXPECT_FALSE(port.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ModbusSimFaultTest,
    ::testing::Values(FaultRow{"no-reply always", false, CommErr::NoReply, 3},
                      FaultRow{"bad-crc-low always", false, CommErr::BadCheck, 3},
                      FaultRow{"bad-crc-high always", false, CommErr::BadCheck, 3},
                      FaultRow{"exception always", false, CommErr::Exception, 3},
                      FaultRow{"wrong-length always", false, CommErr::WrongLength, 3},
                      FaultRow{"late always", false, CommErr::NoReply, 3},
                      FaultRow{"no-reply count 2", true, CommErr::Ok, 3},
                      // The late answer lands in the pause after the first attempt and is dropped.
                      FaultRow{"late once", true, CommErr::Ok, 2},
                      FaultRow{"other-address always", true, CommErr::Ok, 1}),
    [](const ::testing::TestParamInfo<FaultRow>& info) {
        std::string name = info.param.fault;
        // gtest test names allow only letters, digits and underscores, so "no-reply always"
        // becomes "no_reply_always".
        for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(ModbusSimTest, BreakInEachPhase) {
    Start();
    Region(kStart, kStart + 240);  // two blocks to read, four chunks to write

    // The break comes after the first upload read, so after the break question and the stopped box
    // no further frame goes out.
    BreakAfterWrite(1);
    prompts.Expect(Msg(msg::kBreakQuestion), Answer::Ok);
    prompts.Expect(Msg(msg::kStopped), Answer::Ok);
    EXPECT_FALSE(engine.UpL());
    EXPECT_EQ(1u, port.written.size());

    port.written.clear();
    Pack(200, 0x77);
    BreakAfterWrite(1);  // read-back
    prompts.Expect(Msg(msg::kBreakQuestion), Answer::Ok);
    prompts.Expect(Msg(msg::kStopped), Answer::Ok);
    // DwnL returns 2 after a break, and the controller still holds the unchanged pattern.
    EXPECT_EQ(2, engine.DwnL(true));
    EXPECT_EQ(1u, port.written.size());
    EXPECT_EQ(Expected(kStart, kStart + 240), Controller(kStart, kStart + 240));

    port.written.clear();
    prog.image.Clear();
    Pack(10, 0x66);
    Pack(200, 0x77);
    BreakAfterWrite(3);  // first write chunk
    prompts.Expect(Msg(msg::kBreakQuestion), Answer::Ok);
    prompts.Expect(Msg(msg::kStopped) + "\r\n" + kPartWritten, Answer::Ok);
    EXPECT_EQ(2, engine.DwnL(true));
    EXPECT_EQ(3u, port.written.size());
    std::vector<std::uint8_t> want = Expected(kStart, kStart + 240);
    want[10] = 0x66;  // only the first chunk went out
    EXPECT_EQ(want, Controller(kStart, kStart + 240));
    EXPECT_TRUE(prompts.AllConsumed());
    EXPECT_FALSE(port.IsOpen());
}

struct FixRow {
    const char* polls;  // the simulator's polls that still find the store running
    // The engine's poll limit, so an unfinished FIX sends one command plus this many polls.
    int enginePolls;
    std::size_t requests;
    bool done;
};

void PrintTo(const FixRow& row, std::ostream* os) {
    *os << "fix-polls " << row.polls;
}

class ModbusSimFixTest : public ModbusSimTest, public ::testing::WithParamInterface<FixRow> {};

TEST_P(ModbusSimFixTest, CommandPauseAndPolls) {
    const FixRow& row = GetParam();
    Start({QStringLiteral("--fix-polls"), QString::fromLatin1(row.polls)});
    ModbusEngine fixing(prog, port, clock, prompts, ModbusFixTiming{0.2, row.enginePolls});
    if (!row.done) prompts.Expect(Msg(msg::kFixNotDone) + "\r\n" + kNotStored, Answer::Ok);
    fixing.Fix();
    EXPECT_TRUE(prompts.AllConsumed());
    EXPECT_EQ(row.requests, port.written.size());
    EXPECT_EQ(WithCrc(FixCommandRequest(1)), port.written.front());
    // The simulator's stats report fixdone=1 only when the store actually finished.
    EXPECT_EQ(row.done, sim.Command(QStringLiteral("stats")).contains(QStringLiteral("fixdone=1")));
    EXPECT_FALSE(port.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Polls, ModbusSimFixTest,
                         ::testing::Values(FixRow{"0", 51, 2, true},       // done at the first poll
                                           FixRow{"50", 51, 52, true},     // done at the last poll
                                           FixRow{"never", 5, 6, false}),  // never: the FIX-not-done message
                         [](const ::testing::TestParamInfo<FixRow>& info) {
                             // Named by polls sent: requests minus the command, for example
                             // "DoneAfter_51_polls" or "Never_5_polls".
                             return std::string(info.param.done ? "DoneAfter" : "Never") + "_" +
                                    std::to_string(info.param.requests - 1) + "_polls";
                         });

TEST_F(ModbusSimTest, MultiStationStepWritesTheSelectedStationThenFixes) {
    // The simulator answers as stations 1 and 2, and a FIX finishes at its first poll.
    Start({QStringLiteral("--stations"), QStringLiteral("1,2"), QStringLiteral("--fix-polls"),
           QStringLiteral("0")});
    Region(kStart, kStart + 120);
    prog.Cur().STNO = 2;
    prog.xfer.FixAfterMulti = true;
    Pack(5, 0x55);
    engine.MultiDwnOne();
    EXPECT_EQ(MultiResult::Done, prog.xfer.Result);
    EXPECT_TRUE(prog.xfer.XferOK);
    // One block read, two 60-byte write chunks, then the FIX command, which goes to station 2 and
    // is the last frame.
    ASSERT_EQ(1u + 2u + 1u, port.written.size());
    EXPECT_EQ(WithCrc(FixCommandRequest(2)), port.written.back());
    std::vector<std::uint8_t> want = Expected(kStart, kStart + 120);
    want[5] = 0x55;
    EXPECT_EQ(want, Controller(kStart, kStart + 120, 2));
    // Station 1 keeps the plain pattern, so the step wrote only the selected station.
    EXPECT_EQ(Expected(kStart, kStart + 120), Controller(kStart, kStart + 120, 1));
    EXPECT_TRUE(sim.Command(QStringLiteral("stats station 2")).contains(QStringLiteral("fix=1")));
    EXPECT_TRUE(sim.Command(QStringLiteral("stats station 1")).contains(QStringLiteral("fix=0")));

    // A station that does not answer: result 1, no box.
    prog.Cur().STNO = 3;
    port.written.clear();
    engine.MultiDwnOne();
    EXPECT_EQ(MultiResult::CommError, prog.xfer.Result);
    // Three attempts at the first read reach no one, and the result is a comm error with no
    // prompt.
    EXPECT_EQ(3u, port.written.size());
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_FALSE(port.IsOpen());
}

}  // namespace
}  // namespace vq
