/*
 * Tests ModbusEngine against a fake controller behind a fake serial port on a fake clock, so every
 * wait is measured in exact seconds. Trans sends one frame in up to three attempts. Each attempt
 * is a first wait, then settle steps while bytes keep coming, then a pause after a failure.
 * ReadModel, UpL, DwnL, Fix and MultiDwnOne build on Trans: they open the port, exchange frames
 * and close it again. Failures are reported in boxes that the scripted prompter must expect in
 * order. Upload and download move the station's region between the controller's memory and the
 * program's memory image in blocks.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FailureBoxes.h"
#include "FakeClock.h"
#include "FakeModbusController.h"
#include "FakeSerialPort.h"
#include "ScriptedPrompter.h"
#include "comm/ModbusEngine.h"
#include "comm/ModbusFrames.h"
#include "core/Messages.h"
#include "core/Program.h"

namespace vq {
namespace {

using test::FakeClock;
using test::FakeSerialPort;
using test::ScriptedPrompter;
using Reply = FakeSerialPort::Reply;

// Times are sums of floating-point steps of the fake clock, so they are compared within this
// margin.
constexpr double kTol = 1e-6;

class ModbusEngineTest : public ::testing::Test {
protected:
    // Each message text becomes msgN, so a box can be matched to its index. The controller's
    // memory gets the pattern i*7+3, so a byte read from a wrong address shows. Every frame
    // written to the port is answered by the controller.
    void SetUp() override {
        for (int i = 0; i < kMsgCount; ++i)
            prog.MsgText[static_cast<std::size_t>(i)] = "msg" + std::to_string(i);
        prog.settings.MsgTitle = "VQ Loader";
        prog.Cur().STNO = 1;
        ctl.clock = &clock;
        for (std::size_t i = 0; i < ctl.mem.size(); ++i) ctl.mem[i] = static_cast<std::uint8_t>(i * 7 + 3);
        port.respond = [this](const Bytes& req) { return ctl(req); };
    }
    void Region(int start, int end) {
        prog.Cur().StartAdr = start;
        prog.Cur().EndAdr = end;
    }
    std::string Msg(int i) const { return prog.Msg(i); }
    // Each open must be matched by one close, and the port must end closed. When opening fails, no
    // close is expected at all.
    void ExpectPortClosedAfterEveryOpen() const {
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(port.opens - (port.failOpen ? port.opens : 0), port.closes);
    }
    // Break pressed while the n-th request (from 0) is under way.
    void BreakDuringRequest(int n) {
        // k is the controller's count of requests so far, from 0. Setting BreakReq during request
        // n makes the engine meet Break once that exchange ends. Returning nullopt still lets the
        // request be answered normally.
        ctl.fault = [this, n](const Bytes&, int k) -> std::optional<Reply> {
            if (k == n) prog.xfer.BreakReq = true;
            return std::nullopt;
        };
    }
    // The first request is answered `delay` s late and by another model ("OLD!"); the others on time.
    void FirstAnswerLate(double delay) {
        // Request 0 is answered with the model OLD! after `delay` s, and M512 is restored at once.
        // The model in a reply then shows which attempt it came from.
        ctl.fault = [this, delay](const Bytes& req, int n) -> std::optional<Reply> {
            if (n != 0) return std::nullopt;
            ctl.model = "OLD!";
            Reply late = *ctl.Answer(req);
            ctl.model = "M512";
            late.delay = delay;
            return late;
        };
    }

    Program prog;
    FakeClock clock;
    FakeSerialPort port{clock};
    ScriptedPrompter prompts;
    test::FakeModbusController ctl;
    // The engine is built from the members above it, so it must stay declared after them: members
    // are initialized in declaration order.
    ModbusEngine engine{prog, port, clock, prompts};
};

// --- Transaction -------------------------------------------------------------------------------

TEST_F(ModbusEngineTest, GoodReplyCostsFirstWaitAndOneSettleStep) {
    // The model read waits 0.18 s first. A good reply then ends after one 0.03 s settle step, and
    // its 13 bytes are kept for Reply().
    ASSERT_TRUE(port.Open());
    const double t0 = clock.Now();
    EXPECT_EQ(CommErr::Ok, engine.Trans(ModelReadRequest(1), kModelReplyLen));
    EXPECT_NEAR(0.18 + 0.03, clock.Now() - t0, kTol);
    ASSERT_EQ(1u, port.written.size());
    EXPECT_EQ(WithCrc(ModelReadRequest(1)), port.written[0]);
    EXPECT_EQ(13u, engine.Reply().size());

    // A 60-word block read waits 0.22 s before its settle step.
    const double t1 = clock.Now();
    EXPECT_EQ(CommErr::Ok, engine.Trans(BlockReadRequest(1, 0, 60), BlockReadReplyLen(60)));
    EXPECT_NEAR(0.22 + 0.03, clock.Now() - t1, kTol);
}

TEST_F(ModbusEngineTest, EveryFailureClassTakesThreeAttemptsWithPauses) {
    // The CRC is corrupted once in each of the reply's last two bytes.
    const Bytes good = ctl.Answer(ModelReadRequest(1))->bytes;
    Bytes lowWrong = good;
    lowWrong[good.size() - 2] ^= 0x01;
    Bytes highWrong = good;
    highWrong[good.size() - 1] ^= 0x01;
    // Each attempt lasts its first wait, then a 0.03 s settle step only when bytes came, then a
    // 0.3 s pause. With no reply, the settle step is skipped.
    const struct {
        const char* name;
        Bytes reply;  // empty: no reply
        CommErr want;
        double attemptSec;
    } cases[] = {
        {"no reply", {}, CommErr::NoReply, 0.18 + 0.3},
        {"CRC low byte wrong", lowWrong, CommErr::BadCheck, 0.18 + 0.03 + 0.3},
        {"CRC high byte wrong", highWrong, CommErr::BadCheck, 0.18 + 0.03 + 0.3},
        {"too short for a CRC", {0x01, 0x04}, CommErr::BadCheck, 0.18 + 0.03 + 0.3},
        {"exception", WithCrc(Bytes{0x01, 0x84, 0x02}), CommErr::Exception, 0.18 + 0.03 + 0.3},
        {"wrong length", WithCrc(Bytes{0x01, 0x04, 0x06, 0, 'M', 0, '5', 0, '1'}), CommErr::WrongLength,
         0.18 + 0.03 + 0.3},
    };
    ASSERT_TRUE(port.Open());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port.written.clear();
        const Bytes reply = c.reply;
        // Every attempt gets the same reply, 0.01 s after the request.
        ctl.fault = [reply](const Bytes&, int) { return std::optional<Reply>(Reply{reply, 0.01}); };
        const double t0 = clock.Now();
        EXPECT_EQ(c.want, engine.Trans(ModelReadRequest(1), kModelReplyLen));
        EXPECT_EQ(c.want, prog.xfer.LastErr);
        EXPECT_EQ(3u, port.written.size());
        // The pause follows the third attempt too.
        EXPECT_NEAR(3 * c.attemptSec, clock.Now() - t0, kTol);
    }
}

TEST_F(ModbusEngineTest, SecondAttemptSucceedsAfterOneFailedAttemptAndItsPause) {
    // Only request 0 goes unanswered (an empty Reply). The total is one failed attempt with its
    // pause plus one good attempt.
    ctl.fault = [](const Bytes&, int n) { return n == 0 ? std::optional<Reply>(Reply{}) : std::nullopt; };
    ASSERT_TRUE(port.Open());
    const double t0 = clock.Now();
    EXPECT_EQ(CommErr::Ok, engine.Trans(ModelReadRequest(1), kModelReplyLen));
    EXPECT_NEAR(0.18 + 0.3 + 0.18 + 0.03, clock.Now() - t0, kTol);
    EXPECT_EQ(2u, port.written.size());
}

TEST_F(ModbusEngineTest, LateReplyIsDiscardedBeforeTheNextAttempt) {
    // The first answer comes after the first attempt gave up.
    FirstAnswerLate(0.4);
    // Trace: the first attempt gives up at 0.18 s and pauses until 0.48 s. The late reply lands at
    // 0.4 s and is thrown away before the second attempt writes, so M512 is read, not OLD!. The
    // input is discarded once per attempt.
    EXPECT_EQ("M512", engine.ReadModel());
    EXPECT_TRUE(prog.xfer.XferOK);
    EXPECT_EQ(2u, port.written.size());
    EXPECT_EQ(2, port.discards);
}

TEST_F(ModbusEngineTest, ReplyOvertakingALateOneIsTakenAndTheLateOneDroppedLater) {
    // The first attempt's answer is on its way for 0.75 s: the second attempt's answer comes first
    // and is read alone; the late bytes land afterwards and must not answer the next request.
    FirstAnswerLate(0.75);
    ASSERT_TRUE(port.Open());
    EXPECT_EQ(CommErr::Ok, engine.Trans(ModelReadRequest(1), kModelReplyLen));
    EXPECT_EQ("M512", ModelFromReply(engine.Reply()));
    EXPECT_EQ(2u, port.written.size());
    // The second attempt ended at 0.48 + 0.18 + 0.03 = 0.69 s. Advancing to 0.79 s leaves the late
    // bytes, landed at 0.75 s, waiting; the next Trans must discard them before it writes.
    clock.Advance(0.1);
    EXPECT_EQ(CommErr::Ok, engine.Trans(ModelReadRequest(1), kModelReplyLen));
    EXPECT_EQ("M512", ModelFromReply(engine.Reply()));
    EXPECT_EQ(3u, port.written.size());
}

TEST_F(ModbusEngineTest, ReplyFromAnotherStationIsAccepted) {
    // The reply is rebuilt for station 42 instead of the station asked, and ReadModel still takes
    // it. The written request's CRC is cut off first, since Answer is given frames without one.
    ctl.fault = [this](const Bytes& req, int) {
        Bytes other = req;
        other[0] = 42;
        return ctl.Answer(Bytes(other.begin(), other.end() - 2));
    };
    EXPECT_EQ("M512", engine.ReadModel());
}

// Bytes that keep coming every 0.02 s keep the settle loop going until 255 are waiting.
class StreamingPort final : public SerialPort {
public:
    explicit StreamingPort(FakeClock& clock) : clock_(clock) {}
    void SetCommPort(int) override {}
    int CommPort() const override { return 1; }
    void SetSettings(const std::string&) override {}
    std::string Settings() const override { return {}; }
    bool Open() override { return open_ = true; }
    bool IsOpen() const override { return open_; }
    void Close() override { open_ = false; }
    // Each write restarts the stream, so bytes are counted from this moment.
    bool Write(std::span<const std::uint8_t>) override {
        since_ = clock_.Now();
        taken_ = 0;
        return true;
    }
    std::size_t BytesWaiting() override {
        // One byte arrives every 0.02 s since the write, less those already read. The 1e-9 keeps
        // an exact multiple from rounding down.
        return static_cast<std::size_t>((clock_.Now() - since_) / 0.02 + 1e-9) - taken_;
    }
    // Hands over all waiting bytes as 0x55. The reply then fails its check as BadCheck.
    Bytes ReadAll() override {
        const std::size_t n = BytesWaiting();
        taken_ += n;
        return Bytes(n, 0x55);
    }
    void DiscardInput() override {}
    std::string ErrorText() const override { return {}; }

private:
    FakeClock& clock_;
    bool open_ = false;
    double since_ = 0;
    std::size_t taken_ = 0;
};

TEST(ModbusTransaction, SettleLoopStopsAt255Bytes) {
    Program prog;
    FakeClock clock;
    StreamingPort port(clock);
    ScriptedPrompter prompts;
    ModbusEngine engine(prog, port, clock, prompts);
    ASSERT_TRUE(port.Open());
    const double t0 = clock.Now();
    EXPECT_EQ(CommErr::BadCheck, engine.Trans(ModelReadRequest(1), kModelReplyLen));
    // 0.18 s brings 9 bytes; each 0.03 s step one or two more, until 255 are there (5.1 s).
    EXPECT_GE(engine.Reply().size(), 255u);
    EXPECT_LE(engine.Reply().size(), 256u);
    // This is only a lower bound covering one attempt and its pause. Any further attempts add to
    // it.
    EXPECT_GE(clock.Now() - t0, 5.1 + 0.3);
}

TEST_F(ModbusEngineTest, PortThatFailsUnderTheTransactionGivesNoReply) {
    // Not open: the writes fail, every attempt counts as one without a reply.
    EXPECT_EQ(CommErr::NoReply, engine.Trans(ModelReadRequest(1), kModelReplyLen));
    EXPECT_TRUE(engine.Reply().empty());
}

// --- Model read --------------------------------------------------------------------------------

TEST_F(ModbusEngineTest, ModelReadOpensAndClosesAroundOneExchange) {
    // ReadModel opens the port itself. Trans, by contrast, needs the port open already.
    EXPECT_EQ("M512", engine.ReadModel());
    EXPECT_TRUE(prog.xfer.XferOK);
    EXPECT_EQ(1, port.opens);
    ExpectPortClosedAfterEveryOpen();
}

TEST_F(ModbusEngineTest, FailedModelReadAnswersEmptyAndTellsUnlessQuiet) {
    // Every request goes unanswered. The box carries MsgTitle as its title.
    ctl.fault = [](const Bytes&, int) { return std::optional<Reply>(Reply{}); };
    prompts.Expect(Msg(msg::kCommError), Answer::Ok);
    EXPECT_EQ("", engine.ReadModel());
    EXPECT_FALSE(prog.xfer.XferOK);
    EXPECT_EQ(CommErr::NoReply, prog.xfer.LastErr);
    ASSERT_EQ(1u, prompts.shown.size());
    EXPECT_EQ("VQ Loader", prompts.shown[0].title);
    ExpectPortClosedAfterEveryOpen();

    // Quiet, or a multi-station request (ReqMulti), keeps the box from showing, so the count of
    // boxes stays at one.
    prog.settings.Quiet = true;
    EXPECT_EQ("", engine.ReadModel());
    prog.settings.Quiet = false;
    prog.xfer.ReqMulti = true;
    EXPECT_EQ("", engine.ReadModel());
    EXPECT_EQ(1u, prompts.shown.size());
}

TEST_F(ModbusEngineTest, PortThatCannotBeOpenedIsACommunicationErrorEverywhere) {
    port.failOpen = true;
    prog.Cur().ParaMax = 0;
    Region(0, 120);
    // The box also names the device and the system's reason, as the port gave them.
    const std::string box = Msg(msg::kCommError) + "\r\ncannot open";
    prompts.Expect(box, Answer::Ok);
    EXPECT_EQ("", engine.ReadModel());
    prompts.Expect(box, Answer::Ok);
    EXPECT_FALSE(engine.UpL());
    EXPECT_FALSE(prog.xfer.XferOK);
    prompts.Expect(box, Answer::Ok);
    EXPECT_EQ(1, engine.DwnL(true));
    // DwnL(false) fails the same way but shows no box.
    EXPECT_EQ(1, engine.DwnL(false));
    prompts.Expect(box + "\r\n" + kNotStored, Answer::Ok);
    engine.Fix();
    // MultiDwnOne shows nothing. It records CommError, and the port's own text goes into
    // PortError.
    engine.MultiDwnOne();
    EXPECT_EQ(MultiResult::CommError, prog.xfer.Result);
    EXPECT_EQ("cannot open", prog.xfer.PortError);
    EXPECT_TRUE(prompts.AllConsumed());
    EXPECT_TRUE(port.written.empty());
    // The port never opened, so nothing is closed.
    EXPECT_EQ(0, port.closes);
}

// Each station number is refused before anything is written. ReadModel, UpL and Fix show the
// communication-error box, while DwnL(false) only returns 1.
TEST_F(ModbusEngineTest, StationAddressOutside1To255IsNeverSent) {
    Region(0, 120);
    for (std::int16_t stno : {0, 256, -1}) {
        prog.Cur().STNO = stno;
        prompts.Expect(Msg(msg::kCommError), Answer::Ok);
        EXPECT_EQ("", engine.ReadModel());
        prompts.Expect(Msg(msg::kCommError), Answer::Ok);
        EXPECT_FALSE(engine.UpL());
        EXPECT_EQ(1, engine.DwnL(false));
        prompts.Expect(Msg(msg::kCommError) + "\r\n" + kNotStored, Answer::Ok);
        engine.Fix();
    }
    EXPECT_TRUE(port.written.empty());
    EXPECT_TRUE(prompts.AllConsumed());
}

// --- Upload ------------------------------------------------------------------------------------

TEST_F(ModbusEngineTest, UploadReadsTheRegionInBlocksOf60Words) {
    // words lists the word counts of the block reads in order: 60 per block, the rest in the last.
    // So 180 bytes are read as 60 then 30 words, and 4 bytes as 2 words.
    const struct {
        int start, end;
        std::vector<int> words;
    } cases[] = {
        {0x100, 0x100 + 120, {60}},
        {0x100, 0x100 + 180, {60, 30}},
        {0, 680, {60, 60, 60, 60, 60, 40}},
        {10, 14, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end - c.start);
        port.written.clear();
        // A changed byte left at the image's last cell must come back cleared. After UpL, every
        // cell past the region is 0 and no cell is marked changed.
        prog.image.EpDat[679] = {9, true};
        Region(c.start, c.end);
        const double t0 = clock.Now();
        EXPECT_TRUE(engine.UpL());
        EXPECT_TRUE(prog.xfer.XferOK);
        ASSERT_EQ(c.words.size(), port.written.size());
        int adr = c.start;
        for (std::size_t i = 0; i < c.words.size(); ++i) {
            EXPECT_EQ(WithCrc(BlockReadRequest(1, static_cast<std::uint16_t>(adr),
                                               static_cast<std::uint8_t>(c.words[i]))),
                      port.written[i]);
            // Each block starts two bytes per word after the one before.
            adr += 2 * c.words[i];
        }
        // Each block read costs its 0.22 s first wait and one 0.03 s settle step.
        EXPECT_NEAR(static_cast<double>(c.words.size()) * (0.22 + 0.03), clock.Now() - t0, kTol);
        for (int j = 0; j < kImageSize; ++j) {
            const std::uint8_t want =
                j < c.end - c.start ? ctl.mem[static_cast<std::size_t>(c.start + j)] : 0;
            ASSERT_EQ(want, prog.image.EpDat[j].Dat) << j;
            ASSERT_FALSE(prog.image.EpDat[j].Chg) << j;
        }
        ExpectPortClosedAfterEveryOpen();
    }
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ModbusEngineTest, OddRegionFailsAtItsZeroWordTail) {
    // 121 bytes are read as one 60-word block, then a tail of 121 - 120 = 1 byte, which is 0
    // words. That request fails as an exception in all three attempts, so 1 + 3 frames are
    // written.
    Region(0x100, 0x100 + 121);
    prompts.Expect(Msg(msg::kCommError), Answer::Ok);
    EXPECT_FALSE(engine.UpL());
    EXPECT_EQ(CommErr::Exception, prog.xfer.LastErr);
    ASSERT_EQ(1u + 3u, port.written.size());
    EXPECT_EQ(WithCrc(BlockReadRequest(1, 0x100 + 120, 0)), port.written[1]);
    // What was read stays.
    EXPECT_EQ(ctl.mem[0x100 + 119], prog.image.EpDat[119].Dat);
    ExpectPortClosedAfterEveryOpen();

    // Any reply to the tail fails: even one of the length a 0-word read implies is an exception.
    ctl.fault = [](const Bytes& req, int) -> std::optional<Reply> {
        // Requests with a nonzero byte 9, the 60-word block here, go to the controller as usual;
        // only the tail gets this reply.
        if (req[9] != 0) return std::nullopt;
        return Reply{WithCrc(Bytes{req[0], 0x12, 0x00}), 0.01};
    };
    prompts.Expect(Msg(msg::kCommError), Answer::Ok);
    EXPECT_FALSE(engine.UpL());
    EXPECT_EQ(CommErr::Exception, prog.xfer.LastErr);
}

// Region 0 to 240 is two 60-word blocks. From request 1 up to request `lies`, the reply's byte
// count is replaced and its CRC rebuilt, so only the length disagrees.
TEST_F(ModbusEngineTest, BlockReadWithALyingByteCountIsAWrongLengthReply) {
    Region(0, 240);
    int lies = 0;  // replies from the second request on that lie about their count
    std::uint8_t count = 0;
    ctl.fault = [this, &lies, &count](const Bytes& req, int n) -> std::optional<Reply> {
        if (n == 0 || n > lies) return std::nullopt;
        Reply r = *ctl.Answer(req);
        r.bytes[2] = count;
        r.bytes = WithCrc(Bytes(r.bytes.begin(), r.bytes.end() - 2));
        return r;
    };
    // None of these four counts matches the reply to a 60-word block.
    for (std::uint8_t c : {0x00, 0x77, 0x79, 0xff}) {
        SCOPED_TRACE(int(c));
        count = c;
        // Every retry lies, so there are three attempts and the result is WrongLength. The first
        // block alone is kept, and cell 120 stays 0.
        lies = 100;
        ctl.requests = 0;
        port.written.clear();
        prompts.Expect(Msg(msg::kCommError), Answer::Ok);
        EXPECT_FALSE(engine.UpL());
        EXPECT_EQ(CommErr::WrongLength, prog.xfer.LastErr);
        EXPECT_EQ(1u + 3u, port.written.size());  // retried like any reply of wrong length
        EXPECT_EQ(ctl.mem[119], prog.image.EpDat[119].Dat);
        EXPECT_EQ(0, prog.image.EpDat[120].Dat);
        ExpectPortClosedAfterEveryOpen();

        // Only request 1 lies. Its retry, request 2, is answered truly, so UpL succeeds with three
        // frames written.
        lies = 1;
        ctl.requests = 0;
        port.written.clear();
        EXPECT_TRUE(engine.UpL());
        EXPECT_EQ(3u, port.written.size());
        EXPECT_EQ(ctl.mem[239], prog.image.EpDat[239].Dat);
    }
}

TEST_F(ModbusEngineTest, RegionOutsideTheImageIsRefusedBeforeAnyExchange) {
    // 681 bytes is one past the 680 the image takes, -2 lies below address 0, and 0xFFF0 to
    // 0x10010 runs past the last 16-bit address. Each is refused with a box and a result of 1, and
    // the port is never opened.
    const struct { int start, end; } cases[] = {{0, 681}, {-2, 100}, {0xFFF0, 0x10010}};
    for (const auto& c : cases) {
        Region(c.start, c.end);
        prompts.Expect(Msg(msg::kCommError), Answer::Ok);
        EXPECT_FALSE(engine.UpL());
        prompts.Expect(Msg(msg::kCommError), Answer::Ok);
        EXPECT_EQ(1, engine.DwnL(true));
    }
    EXPECT_TRUE(port.written.empty());
    EXPECT_FALSE(port.IsOpen());
    // An empty region is nothing to do.
    Region(100, 100);
    EXPECT_TRUE(engine.UpL());
    EXPECT_EQ(0, engine.DwnL(true));
    EXPECT_TRUE(port.written.empty());
}

TEST_F(ModbusEngineTest, BreakAfterAnUploadBlockAsksAndStopsOnOk) {
    // Region 0 to 360 is three blocks. Break during request 0 is asked about once that block ends.
    // Cancel goes on through all three blocks and clears BreakReq.
    Region(0, 360);
    BreakDuringRequest(0);
    prompts.Expect(Msg(msg::kBreakQuestion), Answer::Cancel);  // goes on
    EXPECT_TRUE(engine.UpL());
    EXPECT_EQ(3u, port.written.size());
    EXPECT_FALSE(prog.xfer.BreakReq);
    EXPECT_EQ(Buttons::OkCancel, prompts.shown[0].buttons);

    port.written.clear();
    ctl.requests = 0;
    // Break during request 1 is answered Ok: upload stops after two blocks, and a second box says
    // it stopped.
    BreakDuringRequest(1);
    prompts.Expect(Msg(msg::kBreakQuestion), Answer::Ok);
    prompts.Expect(Msg(msg::kStopped), Answer::Ok);
    EXPECT_FALSE(engine.UpL());
    EXPECT_FALSE(prog.xfer.XferOK);
    EXPECT_EQ(2u, port.written.size());
    EXPECT_TRUE(prompts.AllConsumed());
    ExpectPortClosedAfterEveryOpen();
}

// --- Download ----------------------------------------------------------------------------------

class ModbusDownloadTest : public ModbusEngineTest {
protected:
    // Sets a cell's byte and marks it changed, as MakeDwnImage does when it packs.
    void Pack(int cell, std::uint8_t b) { prog.image.EpDat[static_cast<std::size_t>(cell)] = {b, true}; }
    // Counts the block-write frames among those written, told apart by bytes 1 and 6.
    std::size_t Writes() const {
        std::size_t n = 0;
        for (const Bytes& w : port.written) n += w[1] == 0x12 && w[6] == 'W' ? 1 : 0;
        return n;
    }
};

// DwnL first reads the whole region back into the image, keeping cells marked changed. It then
// writes the whole region in 60-byte chunks, and afterwards no cell is marked changed.
TEST_F(ModbusDownloadTest, ReadsBackThenRewritesTheWholeRegionIn60ByteChunks) {
    Region(0x200, 0x200 + 180);
    const auto before = ctl.mem;
    prog.image.EpDat[5] = {0xEE, false};  // stale, unpacked: the controller's byte wins
    Pack(6, 0xA1);
    Pack(179, 0xA2);
    const double t0 = clock.Now();
    EXPECT_EQ(0, engine.DwnL(true));
    EXPECT_TRUE(prog.xfer.XferOK);
    ASSERT_EQ(2u + 3u, port.written.size());
    EXPECT_EQ(WithCrc(BlockReadRequest(1, 0x200, 60)), port.written[0]);
    EXPECT_EQ(WithCrc(BlockReadRequest(1, 0x200 + 120, 30)), port.written[1]);
    // Each write frame is 72 bytes: 60 of data and 12 others. The frames go to 0x200, 0x23C and
    // 0x278, with the address high byte first.
    for (int i = 0; i < 3; ++i) {
        const Bytes& w = port.written[static_cast<std::size_t>(2 + i)];
        EXPECT_EQ(72u, w.size());
        EXPECT_EQ(0x200 + 60 * i, w[2] << 8 | w[3]);
    }
    // Reads: 0.22 + 0.03 each; writes of 72 bytes: 0.82 + 0.03 each.
    EXPECT_NEAR(2 * 0.25 + 3 * 0.85, clock.Now() - t0, 1e-5);
    // Only the two packed cells differ from the controller's former memory, across all of its 64
    // KiB.
    for (int a = 0; a < 0x10000; ++a) {
        const int cell = a - 0x200;
        const std::uint8_t want = cell == 6 ? 0xA1 : cell == 179 ? 0xA2 : before[static_cast<std::size_t>(a)];
        ASSERT_EQ(want, ctl.mem[static_cast<std::size_t>(a)]) << a;
    }
    for (int j = 0; j < 180; ++j) EXPECT_FALSE(prog.image.EpDat[j].Chg) << j;
    EXPECT_EQ(before[0x205], prog.image.EpDat[5].Dat);
    EXPECT_TRUE(prompts.shown.empty());
    ExpectPortClosedAfterEveryOpen();
}

TEST_F(ModbusDownloadTest, PartialLastChunk) {
    // 130 bytes are read as 60 and 5 words and written as 60, 60 and 10 bytes. The last frame is
    // 10 + 12 bytes and starts at address 120, whose low byte is frame byte 3.
    Region(0, 130);
    EXPECT_EQ(0, engine.DwnL(true));
    ASSERT_EQ(2u + 3u, port.written.size());
    EXPECT_EQ(10u + 12u, port.written[4].size());
    EXPECT_EQ(120, port.written[4][3]);
}

TEST_F(ModbusDownloadTest, OddRegionFailsInTheReadBackBeforeAnythingIsWritten) {
    // 121 bytes fail at the zero-word tail of the read-back, so DwnL never reaches the write
    // phase.
    Region(0, 121);
    Pack(0, 1);
    prompts.Expect(Msg(msg::kCommError), Answer::Ok);
    EXPECT_EQ(1, engine.DwnL(true));
    EXPECT_FALSE(prog.xfer.XferOK);
    EXPECT_EQ(0u, Writes());
    EXPECT_EQ(1, engine.DwnL(false));  // the same without the message
    EXPECT_EQ(0u, Writes());
}

TEST_F(ModbusDownloadTest, FailureInEitherPhaseIsResultOne) {
    Region(0, 180);
    // Region 0 to 180 means requests 0 and 1 read back and requests 2 to 4 write. Failing from
    // request 1 breaks the read-back; failing from request 3 breaks the second write.
    for (int failing : {1, 3}) {  // second read-back, second write
        SCOPED_TRACE(failing);
        port.written.clear();
        ctl.requests = 0;
        ctl.fault = [failing](const Bytes&, int n) -> std::optional<Reply> {
            if (n >= failing) return Reply{};
            return std::nullopt;
        };
        // Once a block has been written, the box says what the controller may now hold.
        prompts.Expect(Msg(msg::kCommError) + (failing == 3 ? std::string("\r\n") + kPartWritten : ""),
                       Answer::Ok);
        EXPECT_EQ(1, engine.DwnL(true));
        // DwnL(false) fails the same way and shows no box.
        EXPECT_EQ(1, engine.DwnL(false));
        EXPECT_FALSE(prog.xfer.XferOK);
        ExpectPortClosedAfterEveryOpen();
    }
    EXPECT_TRUE(prompts.AllConsumed());
}

TEST_F(ModbusDownloadTest, BreakInEachPhase) {
    Region(0, 240);  // two read-backs, four writes
    // Request 0 is the first read-back, so nothing is written. Request 3 is the second write, so
    // two writes are done when Break stops it.
    const struct {
        const char* name;
        int duringRequest;
        std::size_t writes;
    } cases[] = {{"read-back", 0, 0}, {"write", 3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port.written.clear();
        ctl.requests = 0;
        Pack(200, 0x5A);
        BreakDuringRequest(c.duringRequest);
        prompts.Expect(Msg(msg::kBreakQuestion), Answer::Ok);
        prompts.Expect(Msg(msg::kStopped) + (c.writes > 0 ? std::string("\r\n") + kPartWritten : ""),
                       Answer::Ok);
        // Break answered Ok gives a result of 2. Once a block is written, the stopped box adds
        // kPartWritten.
        EXPECT_EQ(2, engine.DwnL(true));
        EXPECT_FALSE(prog.xfer.XferOK);
        EXPECT_EQ(c.writes, Writes());
        // Without messages only the question remains.
        port.written.clear();
        ctl.requests = 0;
        BreakDuringRequest(c.duringRequest);
        prompts.Expect(Msg(msg::kBreakQuestion), Answer::Ok);
        EXPECT_EQ(2, engine.DwnL(false));
        ExpectPortClosedAfterEveryOpen();
    }
    EXPECT_TRUE(prompts.AllConsumed());
}

// --- FIX ---------------------------------------------------------------------------------------

TEST_F(ModbusEngineTest, FixDoneAtOnceAtPoll51OrNever) {
    // A FIX done at poll 1 or 51 ends there. Done at poll 52, or never (0), it stops after 51
    // polls and shows the not-done box.
    const struct {
        int doneAt;
        int polls;
        bool notDoneMsg;
    } cases[] = {{1, 1, false}, {51, 51, false}, {52, 51, true}, {0, 51, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doneAt);
        port.written.clear();
        port.opens = port.closes = 0;
        ctl.fixDoneAtPoll = c.doneAt;
        std::vector<double> closedAt;
        // Records each clock event that finds the port closed. There must be exactly one, at the
        // end of the 6 s.
        clock.onEvents = [&] {
            if (!port.IsOpen()) closedAt.push_back(clock.Now());
        };
        // Written but not stored: the box says so.
        if (c.notDoneMsg) prompts.Expect(Msg(msg::kFixNotDone) + "\r\n" + kNotStored, Answer::Ok);
        const double t0 = clock.Now();
        engine.Fix();
        clock.onEvents = nullptr;
        ASSERT_EQ(1u + static_cast<std::size_t>(c.polls), port.written.size());
        EXPECT_EQ(WithCrc(FixCommandRequest(1)), port.written[0]);
        EXPECT_EQ(WithCrc(FixPollRequest(1)), port.written.back());
        // Command, 6 s with the port closed, then the polls back to back.
        EXPECT_NEAR(0.21 + 6.0 + c.polls * 0.21, clock.Now() - t0, 1e-5);
        ASSERT_EQ(1u, closedAt.size());
        EXPECT_NEAR(t0 + 0.21 + 6.0, closedAt[0], 1e-5);
        EXPECT_EQ(2, port.opens);
        ExpectPortClosedAfterEveryOpen();
        EXPECT_TRUE(prompts.AllConsumed());
    }
}

TEST_F(ModbusEngineTest, FixCommunicationErrorInCommandOrPoll) {
    // Failing from request 0 breaks the command in three attempts. Failing from request 3, the
    // command and two polls pass and the third poll fails three times: 3 + 3 = 6 frames.
    for (int failing : {0, 3}) {
        SCOPED_TRACE(failing);
        port.written.clear();
        ctl.requests = 0;
        ctl.fixDoneAtPoll = 0;
        ctl.fault = [failing](const Bytes&, int n) -> std::optional<Reply> {
            if (n >= failing) return Reply{};
            return std::nullopt;
        };
        prompts.Expect(Msg(msg::kCommError) + "\r\n" + kNotStored, Answer::Ok);
        engine.Fix();
        EXPECT_EQ(static_cast<std::size_t>(failing + 3), port.written.size());
        ExpectPortClosedAfterEveryOpen();
    }
}

// --- Multi-station step ------------------------------------------------------------------------

TEST_F(ModbusDownloadTest, MultiStationStepWritesThenSendsTheFixCommandOnly) {
    // Station 7 gets one 30-word read-back and one write, then the FIX command with no polls.
    // Download and FIX each open the port.
    Region(0, 60);
    prog.Cur().STNO = 7;
    prog.xfer.FixAfterMulti = true;
    Pack(3, 0x33);
    engine.MultiDwnOne();
    EXPECT_EQ(MultiResult::Done, prog.xfer.Result);
    EXPECT_TRUE(prog.xfer.XferOK);
    ASSERT_EQ(3u, port.written.size());
    EXPECT_EQ(7, port.written[0][0]);
    EXPECT_EQ(WithCrc(FixCommandRequest(7)), port.written[2]);
    EXPECT_EQ(0x33, ctl.mem[3]);
    EXPECT_EQ(2, port.opens);
    ExpectPortClosedAfterEveryOpen();

    // Without the FIX: the download alone.
    port.written.clear();
    prog.xfer.FixAfterMulti = false;
    engine.MultiDwnOne();
    EXPECT_EQ(2u, port.written.size());

    // A FIX frame that fails after a good download: result 1, XferOK stays.
    prog.xfer.FixAfterMulti = true;
    // Only frames with byte 1 equal to 0x06 go unanswered, so the download passes and the FIX
    // fails.
    ctl.fault = [](const Bytes& req, int) {
        return req[1] == 0x06 ? std::optional<Reply>(Reply{}) : std::nullopt;
    };
    engine.MultiDwnOne();
    EXPECT_EQ(MultiResult::CommError, prog.xfer.Result);
    EXPECT_TRUE(prog.xfer.XferOK);

    // A failed download sends no FIX and shows nothing; Break shows only its question.
    ctl.fault = [](const Bytes&, int) { return std::optional<Reply>(Reply{}); };
    port.written.clear();
    // The read-back fails in all three attempts, and no FIX follows.
    engine.MultiDwnOne();
    EXPECT_EQ(MultiResult::CommError, prog.xfer.Result);
    EXPECT_EQ(3u, port.written.size());
    ctl.fault = nullptr;
    BreakDuringRequest(0);
    ctl.requests = 0;
    prompts.Expect(Msg(msg::kBreakQuestion), Answer::Ok);
    engine.MultiDwnOne();
    EXPECT_EQ(MultiResult::Stopped, prog.xfer.Result);
    EXPECT_TRUE(prompts.AllConsumed());
    ExpectPortClosedAfterEveryOpen();
}

// The time the multi-station bar is sized by is the time a step answered at once really spends in
// its waits: a whole region of the model (6 reads, 12 writes), a partial last chunk, an odd tail.
TEST_F(ModbusDownloadTest, MultiStepSecondsIsTheTimeOfAStepAnsweredAtOnce) {
    prog.xfer.FixAfterMulti = true;
    // For 72 to 744: 672 bytes are read in 6 blocks (five of 60 words and one of 36) and written
    // in 12 chunks (eleven of 60 bytes and one of 12).
    const struct { int start, end; } regions[] = {{72, 744}, {0, 130}, {98, 118}};
    for (const auto& r : regions) {
        SCOPED_TRACE(std::to_string(r.start) + " to " + std::to_string(r.end));
        Region(r.start, r.end);
        const double t0 = clock.Now();
        engine.MultiDwnOne();
        ASSERT_EQ(MultiResult::Done, prog.xfer.Result);
        EXPECT_NEAR(clock.Now() - t0, MultiStepSeconds(r.start, r.end), kTol);
    }
    // Reads of 12 bytes: 0.22 + 0.03; writes of 72 bytes: 0.82 + 0.03; the FIX frame 0.18 + 0.03.
    EXPECT_NEAR(2 * 0.25 + 3 * 0.85 + 0.21, MultiStepSeconds(0x200, 0x200 + 180), kTol);
}

// --- Failure messages ----------------------------------------------------------------------------

TEST_F(ModbusEngineTest, EveryFailureMessageIsShownWithThePortClosed) {
    // The shared list of failure runs, plus a failed second write in the download. Each run sets
    // the request from which replies stop, and whether Break is pressed first.
    std::vector<test::FailureRun> runs = test::EngineFailureRuns(engine, false);
    const auto download = [&] { EXPECT_EQ(1, engine.DwnL(true)); };
    runs.push_back({"download write without reply", 3, false, download, {msg::kCommError}, kPartWritten});
    Region(0, 240);  // two block reads, four block writes
    // The prompter checks that the port is closed whenever a box is shown.
    prompts.WatchPort(port);
    for (const test::FailureRun& r : runs) {
        SCOPED_TRACE(r.name);
        ctl.requests = 0;
        // With fixDoneAtPoll 0, a FIX never reports done.
        ctl.fixDoneAtPoll = 0;
        ctl.fault = [&r](const Bytes&, int n) -> std::optional<Reply> {
            if (r.failFrom >= 0 && n >= r.failFrom) return Reply{};
            return std::nullopt;
        };
        prog.xfer.BreakReq = r.breakFirst;
        test::ExpectBoxesWithThePortClosedAtTheEnd(r, prog, prompts);
    }
}

}  // namespace
}  // namespace vq
