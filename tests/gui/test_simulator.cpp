/*
 * Drives the controller simulator as a separate process over a pseudo-terminal and checks its
 * answers byte by byte, both in the program's own four-byte protocol and in MODBUS RTU with the
 * block function 0x12. Frames are built by small helpers: Hex for literal bytes, WithCrc for the
 * MODBUS CRC, and OwnFrame, BlockRead and BlockWrite for the two protocols. Each test starts the
 * simulator through SimulatorTest::Start, which also opens a Line on the simulator's device. The
 * test then sends frames through that Line and looks inside the simulator with sim.Dump and
 * sim.Command. Silence is tested by asking for one byte within kSilenceMs and expecting none.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "SimProcess.h"
#include "comm/ModbusFrames.h"
#include "comm/Waits.h"
#include "loader/DefinitionFile.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtSerialPort.h"

namespace vq {
namespace {

using Bytes = std::vector<std::uint8_t>;

// QByteArray::fromHex skips characters that are not hex digits, so a typo shortens the frame
// instead of failing.
Bytes Hex(const std::string& s) {
    const QByteArray b = QByteArray::fromHex(QByteArray::fromStdString(s));
    return Bytes(b.begin(), b.end());
}

// The standard MODBUS CRC-16: start at 0xFFFF, fold in each byte, then shift eight times with the
// reflected polynomial 0xA001.
Bytes WithCrc(Bytes f) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t x : f) {
        crc ^= x;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    // The CRC goes on the wire low byte first, so a reply's byte at size-2 is the low half and the
    // last byte is the high half.
    f.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    f.push_back(static_cast<std::uint8_t>(crc >> 8));
    return f;
}

// An own-protocol frame is six bytes: a check byte, the command, the address high and low, and the
// data high and low.
Bytes OwnFrame(std::uint8_t cmd, int adr, int data) {
    Bytes f{0,
            cmd,
            static_cast<std::uint8_t>(adr >> 8),
            static_cast<std::uint8_t>(adr & 0xFF),
            static_cast<std::uint8_t>(data >> 8),
            static_cast<std::uint8_t>(data & 0xFF)};
    // The check byte is the sum of the five bytes after it, kept to 8 bits. For example,
    // OwnFrame(1, 66, 0) sums 1 + 0x42 to give 0x43, which is the hand-written "430100420000".
    // Replies keep the same rule: 0x83 = 0x01 + 0x4D + 0x35.
    f[0] = static_cast<std::uint8_t>(f[1] + f[2] + f[3] + f[4] + f[5]);
    return f;
}

// In a block read the last byte counts words, and the reply carries twice as many data bytes: 2
// words at 100 answer with count 4 and bytes 01020304.
Bytes BlockRead(std::uint8_t station, int adr, int words) {
    return WithCrc({station, 0x12, static_cast<std::uint8_t>(adr >> 8), static_cast<std::uint8_t>(adr & 0xFF),
                    kF18Guard1, kF18Guard2, 'R', 'R', 0, static_cast<std::uint8_t>(words)});
}

// In a block write the count byte is the number of data bytes, not words. The simulator echoes the
// first six bytes of the request with a fresh CRC, giving an 8-byte reply.
Bytes BlockWrite(std::uint8_t station, int adr, const Bytes& data) {
    Bytes f{station,
            0x12,
            static_cast<std::uint8_t>(adr >> 8),
            static_cast<std::uint8_t>(adr & 0xFF),
            kF18Guard1,
            kF18Guard2,
            'W',
            'W',
            0,
            static_cast<std::uint8_t>(data.size())};
    f.insert(f.end(), data.begin(), data.end());
    return WithCrc(f);
}

// A function 4 request for 4 input registers from address 0x10 on station 1, with its CRC already
// written out. Its reply is 3 header bytes, 8 data bytes and 2 CRC bytes: 13 in all.
const Bytes kModelRead = Hex("010400100004f00c");
const Bytes kModelReply = WithCrc(Hex("010408004d003500310032"));  // "M512" in the low bytes

// The program's side of the pty, raw, read with a deadline.
class Line {
public:
    // The descriptor is non-blocking and put into raw mode, so bytes pass through unchanged and
    // Read waits only inside poll.
    explicit Line(const QString& device) {
        fd_ = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ >= 0) {
            termios t{};
            tcgetattr(fd_, &t);
            cfmakeraw(&t);
            tcsetattr(fd_, TCSANOW, &t);
        }
    }
    ~Line() {
        if (fd_ >= 0) ::close(fd_);
    }
    [[nodiscard]] bool ok() const { return fd_ >= 0; }

    // Sends the request and collects the reply until `expect` bytes have come or the time is up.
    Bytes Exchange(const Bytes& req, std::size_t expect, int timeoutMs = 1500) {
        // Input still waiting from an earlier request is dropped first, so that a late or extra
        // reply is not counted as this one. Because of this, a reply that is expected to come late
        // must be collected with Read, not Exchange.
        tcflush(fd_, TCIFLUSH);
        // A short write gives an empty result, which looks the same as silence to the caller.
        if (::write(fd_, req.data(), req.size()) != static_cast<ssize_t>(req.size())) return {};
        return Read(expect, timeoutMs);
    }

    // Read can return more than `expect` bytes, because a single read takes up to 256. The tests
    // rely on this: they ask for one more byte than a reply should have and wait out the time, so
    // a reply that is too long shows up in the result.
    Bytes Read(std::size_t expect, int timeoutMs) {
        Bytes out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < expect) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                    .count();
            if (left <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            // A timeout or a poll error ends the wait and returns whatever has arrived so far.
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
            std::uint8_t buf[256];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            // A read that returns zero or fails on the non-blocking descriptor just loops back to
            // poll until time runs out.
            if (n > 0) out.insert(out.end(), buf, buf + n);
        }
        return out;
    }

private:
    int fd_ = -1;
};

// Silence is waited for this long: far beyond the simulator's reply time on an idle machine.
constexpr int kSilenceMs = 300;

class SimulatorTest : public ::testing::Test {
protected:
    // A failed ASSERT ends only this helper, so the test goes on to use `line`.
    void Start(const QStringList& args) {
        ASSERT_TRUE(sim.Start(args));
        line = std::make_unique<Line>(sim.Device());
        ASSERT_TRUE(line->ok());
    }
    test::SimProcess sim;
    std::unique_ptr<Line> line;
};

TEST_F(SimulatorTest, OwnProtocolReadsAndWritesWords) {
    Start({"--gap-ms", "10"});
    // The request is the same frame that OwnFrame(1, 66, 0) builds, written out by hand. Its reply
    // holds the two bytes of word 66.
    EXPECT_EQ(Hex("83014d35"), line->Exchange(Hex("430100420000"), 4));  // word 66: "M5"
    EXPECT_EQ(Hex("64013132"), line->Exchange(OwnFrame(1, 68, 0), 4));
    EXPECT_EQ(Hex("d50201d2"), line->Exchange(OwnFrame(2, 0x0200, 0x01D2), 4));
    EXPECT_EQ(Hex("01d2"), sim.Dump(0x200, 0x202));
    // A true third argument makes Dump show the stored copy, which a write leaves unchanged until
    // a FIX stores it.
    EXPECT_EQ(Hex("0000"), sim.Dump(0x200, 0x202, true));  // not stored before a FIX
    Bytes bad = OwnFrame(1, 68, 0);
    bad[0] ^= 1;
    // A wrong check byte gets no reply at all.
    EXPECT_TRUE(line->Exchange(bad, 1, kSilenceMs).empty());
}

TEST_F(SimulatorTest, ModbusModelBlocksAndStations) {
    Start({"--stations", "1,7", "--gap-ms", "10"});
    EXPECT_EQ(kModelReply, line->Exchange(kModelRead, 13));
    ASSERT_EQ("ok", sim.Command("set 100 0102030405 station 7"));
    // `set` writes five bytes from address 100 on station 7. A two-word read returns only the
    // first four of them.
    EXPECT_EQ(WithCrc(Hex("07120401020304")), line->Exchange(BlockRead(7, 100, 2), 9));
    EXPECT_EQ(WithCrc(Hex("011200")), line->Exchange(BlockRead(1, 100, 0), 5));  // zero words: 5 bytes

    const Bytes w = BlockWrite(7, 300, Hex("aabbcc"));
    const Bytes echo = WithCrc(Bytes(w.begin(), w.begin() + 6));
    EXPECT_EQ(echo, line->Exchange(w, 8));
    EXPECT_EQ(Hex("aabbcc"), sim.Dump(300, 303, false, 7));
    EXPECT_EQ(Hex("000000"), sim.Dump(300, 303, false, 1));

    // Another address, a broken CRC, a wrong guard byte.
    EXPECT_TRUE(line->Exchange(BlockRead(9, 100, 2), 1, kSilenceMs).empty());
    Bytes bad = BlockRead(1, 100, 2);
    bad.back() ^= 0x01;
    EXPECT_TRUE(line->Exchange(bad, 1, kSilenceMs).empty());
    Bytes guard{1, 0x12, 0, 100, static_cast<std::uint8_t>(kF18Guard1 ^ 0x5A), kF18Guard2, 'R', 'R', 0, 1};
    // A wrong guard byte is answered with an exception: the function with its high bit set (0x92)
    // and code 03.
    EXPECT_EQ(WithCrc(Hex("019203")), line->Exchange(WithCrc(guard), 5));
}

TEST_F(SimulatorTest, ModbusFixStoresAfterItsPolls) {
    Start({"--fix-polls", "2", "--gap-ms", "10"});
    // The poll reads holding register 0, and the FIX writes 1 to it with function 6, which the
    // simulator echoes.
    const Bytes poll = WithCrc(Hex("010300000001"));
    EXPECT_EQ(WithCrc(Hex("0103020000")), line->Exchange(poll, 7));  // nothing running
    // The comma operator sends the write and throws its reply away before Dump is read.
    ASSERT_EQ(Hex("aabb"), (line->Exchange(BlockWrite(1, 500, Hex("aabb")), 8), sim.Dump(500, 502)));
    const Bytes fix = WithCrc(Hex("010600000001"));
    EXPECT_EQ(fix, line->Exchange(fix, 8));
    // With --fix-polls 2, the first two polls after the FIX report 1 (running), and the stored
    // copy is still the old one.
    EXPECT_EQ(WithCrc(Hex("0103020001")), line->Exchange(poll, 7));
    EXPECT_EQ(WithCrc(Hex("0103020001")), line->Exchange(poll, 7));
    EXPECT_EQ(Hex("0000"), sim.Dump(500, 502, true));
    EXPECT_EQ(WithCrc(Hex("0103020000")), line->Exchange(poll, 7));
    EXPECT_EQ(Hex("aabb"), sim.Dump(500, 502, true));
    // The six requests are the first poll, the write, the FIX and the three later polls.
    EXPECT_EQ("stats requests=6 fix=1 fixdone=1 fixing=0", sim.Command("stats"));

    ASSERT_EQ("ok", sim.Command("fault fix-never"));
    EXPECT_EQ(fix, line->Exchange(fix, 8));
    // After fix-never, every poll keeps reporting a FIX that is still running.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(WithCrc(Hex("0103020001")), line->Exchange(poll, 7));
}

TEST_F(SimulatorTest, ModbusFixWithNoPollsStoresAtTheCommand) {
    Start({"--fix-polls", "0", "--gap-ms", "10"});
    line->Exchange(BlockWrite(1, 500, Hex("aabb")), 8);
    const Bytes fix = WithCrc(Hex("010600000001"));
    EXPECT_EQ(fix, line->Exchange(fix, 8));
    EXPECT_EQ(Hex("aabb"), sim.Dump(500, 502, true));
    EXPECT_EQ("stats requests=2 fix=1 fixdone=1 fixing=0", sim.Command("stats"));
    EXPECT_EQ(WithCrc(Hex("0103020000")), line->Exchange(WithCrc(Hex("010300000001")), 7));
}

// The multi-station download sends the FIX and goes on without polling: the controller stores all
// the same, in its own time and within the 6 s the program waits after the last station. Polls that
// come later still find the FIX running as often as --fix-polls says.
TEST_F(SimulatorTest, ModbusFixNobodyPollsIsStoredInItsTime) {
    Start({"--gap-ms", "10"});  // by default two polls find a FIX running
    line->Exchange(BlockWrite(1, 500, Hex("aabb")), 8);
    const Bytes fix = WithCrc(Hex("010600000001"));
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_EQ(fix, line->Exchange(fix, 8));
    EXPECT_EQ(Hex("0000"), sim.Dump(500, 502, true)) << "a store takes its time";

    std::string stats;
    // The stats are asked for every 50 ms until the store appears, or until 6 s have passed since
    // the FIX was sent.
    while (std::chrono::steady_clock::now() - sent < std::chrono::seconds(6)) {
        stats = sim.Command("stats").toStdString();
        if (stats.find("fixdone=1") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ("stats requests=2 fix=1 fixdone=1 fixing=0", stats);
    EXPECT_EQ(Hex("aabb"), sim.Dump(500, 502, true));

    const Bytes poll = WithCrc(Hex("010300000001"));
    EXPECT_EQ(WithCrc(Hex("0103020001")), line->Exchange(poll, 7));
    EXPECT_EQ(WithCrc(Hex("0103020001")), line->Exchange(poll, 7));
    EXPECT_EQ(WithCrc(Hex("0103020000")), line->Exchange(poll, 7));
    // Three polls make five requests. fixdone stays at 1, so the polls that report "running" do
    // not store a second time.
    EXPECT_EQ("stats requests=5 fix=1 fixdone=1 fixing=0", sim.Command("stats")) << "stored once";
}

TEST_F(SimulatorTest, OwnFixAtTheTestCommandWord) {
    QTemporaryDir dir;
    const QString def = dir.filePath("VQMM512.dat");
    QFile f(def);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // ParaMax 2, region 300..320; TEST_CMD at 310, a word default at 300, a byte default at 302.
    f.write(
        "2,0,300,320,0,0\r\n"
        "\"SV1 \",\"SET_VALUE\",0,0,0,0,0,-1999,9999,300,0,1234\r\n"
        "\"IN  \",\"INPUT_TYPE\",3,0,0,0,0,0,19,302,0,7\r\n"
        "\"TEST\",\"TEST_CMD\",0,0,0,0,0,0,65535,310,0,0\r\n");
    f.close();
    Start({"--definition", def, "--fix-polls", "1", "--gap-ms", "10"});
    // The defaults go to both copies: 1234 as the word 04d2 at 300, and 7 as a single byte at 302.
    EXPECT_EQ(Hex("04d207"), sim.Dump(300, 303));
    EXPECT_EQ(Hex("04d207"), sim.Dump(300, 303, true));
    EXPECT_EQ(Hex("4d353132"), sim.Dump(66, 70));  // "M512"

    line->Exchange(OwnFrame(2, 300, 0x0064), 4);
    // Writing 0x4000 to the TEST_CMD word starts the FIX in the own protocol.
    const Bytes fix = OwnFrame(2, 310, 0x4000);
    EXPECT_EQ(4u, line->Exchange(fix, 4).size());
    const Bytes read = line->Exchange(OwnFrame(1, 310, 0), 4);
    ASSERT_EQ(4u, read.size());
    // read[2] is the data high byte. With --fix-polls 1, only the first read after the FIX still
    // shows 0x40.
    EXPECT_EQ(0x40, read[2]);  // still storing
    EXPECT_EQ(Hex("04d2"), sim.Dump(300, 302, true));
    const Bytes done = line->Exchange(OwnFrame(1, 310, 0), 4);
    ASSERT_EQ(4u, done.size());
    EXPECT_EQ(0, done[2]);
    EXPECT_EQ(Hex("0064"), sim.Dump(300, 302, true));
}

// Started on the definition file, each station holds its own MODBUS address in its station-number
// parameter, as controllers set up for one line do; the own protocol, which has no address, talks to
// the first station.
TEST_F(SimulatorTest, EachStationHoldsItsAddressAsItsStationNumber) {
    const DefReadResult def = ReadDefinitionFile(VQ_SOURCE_DIR "/data/VQMM512.dat");
    ASSERT_TRUE(def.ok());
    const auto stno = std::find_if(def.def.entries.begin(), def.def.entries.end(),
                                   [](const ParaRec& p) { return p.Code == "STNO"; });
    ASSERT_NE(def.def.entries.end(), stno);
    const int adr = stno->Adr;
    // Words are big-endian, so an odd byte address is the low byte of the word that starts one
    // byte earlier.
    ASSERT_EQ(1, adr % 2) << "the low byte of the word at adr - 1";
    Start({"--definition", VQ_SOURCE_DIR "/data/VQMM512.dat", "--stations", "1,2,3", "--gap-ms", "10"});
    for (std::uint8_t station : {1, 2, 3}) {
        SCOPED_TRACE(station);
        EXPECT_EQ(Bytes{station}, sim.Dump(adr, adr + 1, false, station));
        EXPECT_EQ(Bytes{station}, sim.Dump(adr, adr + 1, true, station)) << "as stored";
        const Bytes reply = line->Exchange(BlockRead(station, adr - 1, 1), 7);
        ASSERT_EQ(7u, reply.size());
        // A one-word block reply is station, function, count 2, high byte, low byte and CRC, so
        // the station number is at index 4.
        EXPECT_EQ(station, reply[4]);
    }
    const Bytes own = line->Exchange(OwnFrame(1, adr - 1, 0), 4);
    ASSERT_EQ(4u, own.size());
    EXPECT_EQ(1, own[3]) << "the first station's";
    // The own-protocol write reaches station 1 only. Station 2 keeps its own number.
    line->Exchange(OwnFrame(2, adr - 1, 0x0009), 4);
    EXPECT_EQ(Hex("09"), sim.Dump(adr, adr + 1, false, 1));
    EXPECT_EQ(Hex("02"), sim.Dump(adr, adr + 1, false, 2));
}

// Each fault spoils the model read's reply its own way.
TEST_F(SimulatorTest, ModbusFaultRows) {
    Start({"--gap-ms", "10", "--late-ms", "400"});
    struct Row {
        const char* fault;
        Bytes reply;  // empty: silence
    };
    Bytes badLow = kModelReply, badHigh = kModelReply;
    // Index 11 of the 13-byte reply is the CRC low byte, and index 12 is the high byte.
    badLow[11] ^= 0xFF;
    badHigh[12] ^= 0xFF;
    const std::vector<Row> rows{
        {"no-reply", {}},
        {"bad-crc-low", badLow},
        {"bad-crc-high", badHigh},
        {"exception", WithCrc(Hex("018404"))},
        {"wrong-length", WithCrc(Hex("010408004d00350031003200"))},
        {"other-address", WithCrc(Hex("020408004d003500310032"))},
    };
    for (const Row& row : rows) {
        ASSERT_EQ("ok", sim.Command(QString("fault %1 once").arg(row.fault)));
        // When a reply is expected, one extra byte is asked for within 250 ms, so an overlong
        // reply would be caught whole.
        const Bytes got = line->Exchange(kModelRead, row.reply.empty() ? 1 : row.reply.size() + 1,
                                         row.reply.empty() ? kSilenceMs : 250);
        EXPECT_EQ(row.reply, got) << row.fault;
        EXPECT_EQ(kModelReply, line->Exchange(kModelRead, 13)) << row.fault << ": only once";
    }

    ASSERT_EQ("ok", sim.Command("fault late once"));
    // With --late-ms 400 the reply misses a 200 ms wait. Read then collects it without the flush
    // that Exchange does first.
    EXPECT_TRUE(line->Exchange(kModelRead, 1, 200).empty());
    EXPECT_EQ(kModelReply, line->Read(13, 1500));

    // "at 2" silences only the second request after the command. "count 3" silences the next
    // three. "from 2" silences everything from the second request on, until "fault none".
    ASSERT_EQ("ok", sim.Command("fault no-reply at 2"));
    EXPECT_EQ(kModelReply, line->Exchange(kModelRead, 13));
    EXPECT_TRUE(line->Exchange(kModelRead, 1, kSilenceMs).empty());
    EXPECT_EQ(kModelReply, line->Exchange(kModelRead, 13));

    ASSERT_EQ("ok", sim.Command("fault no-reply count 3"));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(line->Exchange(kModelRead, 1, kSilenceMs).empty());
    EXPECT_EQ(kModelReply, line->Exchange(kModelRead, 13));

    // The line lost from the second request on.
    ASSERT_EQ("ok", sim.Command("fault no-reply from 2"));
    EXPECT_EQ(kModelReply, line->Exchange(kModelRead, 13));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(line->Exchange(kModelRead, 1, kSilenceMs).empty());
    ASSERT_EQ("ok", sim.Command("fault none"));
    EXPECT_EQ(kModelReply, line->Exchange(kModelRead, 13));

    // A write whose reply is lost has still been carried out.
    ASSERT_EQ("ok", sim.Command("fault no-reply once"));
    EXPECT_TRUE(line->Exchange(BlockWrite(1, 40, Hex("0102")), 1, kSilenceMs).empty());
    EXPECT_EQ(Hex("0102"), sim.Dump(40, 42));

    EXPECT_TRUE(sim.Command("fault sideways").startsWith("error"));
}

TEST_F(SimulatorTest, OwnFaultRowsAndFaultsOnOneStation) {
    Start({"--stations", "1,2", "--gap-ms", "10"});
    const Bytes read = OwnFrame(1, 66, 0);
    const Bytes good = Hex("83014d35");
    ASSERT_EQ("ok", sim.Command("fault bad-check once"));
    // A bad-check reply differs only in its check byte: 0x7c is 0x83 with every bit flipped.
    EXPECT_EQ(Hex("7c014d35"), line->Exchange(read, 5, 250));
    ASSERT_EQ("ok", sim.Command("fault wrong-length once"));
    // The wrong-length reply drops the last data byte. Asking for four bytes waits out the 250 ms
    // and gets three.
    EXPECT_EQ(Hex("83014d"), line->Exchange(read, 4, 250));
    ASSERT_EQ("ok", sim.Command("fault no-reply once"));
    EXPECT_TRUE(line->Exchange(read, 1, kSilenceMs).empty());
    EXPECT_EQ(good, line->Exchange(read, 4));

    ASSERT_EQ("ok", sim.Command("fault no-reply station 2"));
    EXPECT_EQ(kModelReply, line->Exchange(kModelRead, 13));
    // The model read of kModelRead, addressed to station 2 and given a fresh CRC. Only station 2
    // is silenced.
    Bytes two = Hex("020400100004");
    EXPECT_TRUE(line->Exchange(WithCrc(two), 1, kSilenceMs).empty());
}

// The program's own port class reaches the simulator, also after closing and reopening the line.
TEST_F(SimulatorTest, TheProgramsPortTalksToIt) {
    Start({"--gap-ms", "10"});
    // Port number 5 is matched to the simulator's device through VQ_COM5, which is unset again at
    // the end of the test.
    qputenv("VQ_COM5", sim.Device().toLocal8Bit());
    QtSerialPort port;
    QtClock clock;
    port.SetCommPort(5);
    port.SetSettings("9600,N,8,1");
    // The second round checks that the line works again after Close and a new Open.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(port.Open()) << port.ErrorText();
        ASSERT_TRUE(port.Write(kModelRead));
        const double deadline = clock.Now() + 2.0;
        while (port.BytesWaiting() < kModelReply.size() && clock.Now() < deadline) WaitSec(clock, 0.03);
        EXPECT_EQ(kModelReply, port.ReadAll());
        port.Close();
    }
    qunsetenv("VQ_COM5");
}

}  // namespace
}  // namespace vq
