/*
 * Tests AdjEngine's upload (UpL), download (DwnL), single transaction (Trans), model read and FIX,
 * with no hardware involved. Each frame the engine writes to a FakeSerialPort goes to a
 * FakeOwnController, which answers from its mem array unless a test's fault hook replaces, delays
 * or drops the reply. Waits are counted on a FakeClock, so the checked seconds are exact sums. The
 * fixture sets a station region of 100..120, and the tests check the frames sent, the image cells
 * and marks, the port state, the elapsed time and the boxes the ScriptedPrompter was told to
 * expect.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "EngineMessages.h"
#include "FailureBoxes.h"
#include "FakeOwnController.h"
#include "FakeSerialPort.h"
#include "ScriptedPrompter.h"
#include "comm/AdjEngine.h"
#include "comm/OwnFrames.h"
#include "core/Messages.h"

namespace vq {
namespace {

using test::FakeClock;
using test::FakeSerialPort;
using test::ScriptedPrompter;
using Reply = FakeSerialPort::Reply;

// One request decoded from a written frame: its command byte, its address and its 16-bit data
// word. The defaulted == lets whole vectors of them be compared with EXPECT_EQ.
struct Sent {
    std::uint8_t cmd;
    int adr;
    std::uint16_t data;
    bool operator==(const Sent&) const = default;
};

// Lets gtest print a Sent in a failure: the data is shown in hex, and std::dec is restored
// afterwards so that later numbers on the same stream are not printed in hex.
std::ostream& operator<<(std::ostream& os, const Sent& s) {
    return os << (s.cmd == kOwnRead ? "read " : "write ") << s.adr << " " << std::hex << s.data << std::dec;
}

// Gives each test a fresh Program, clock, port, prompter, controller and engine, so no state
// carries over between TEST_F cases.
class OwnEngineTest : public ::testing::Test {
protected:
    // The engine receives references to prog, port, clock and prompts. The port starts at
    // 19200,E,8,1 so that the tests can see the engine switch it to its own 9600,N,8,1.
    OwnEngineTest() : port(clock), engine(prog, port, clock, prompts) {
        test::SetEngineMessages(prog);
        StationRec& st = prog.Cur();
        st.StartAdr = 100;
        st.EndAdr = 120;
        st.ParaMax = 3;
        // Fills the controller with varying bytes, so that a word landing in the wrong cell shows
        // up: for example a = 100 gives 703, which is stored as 703 - 512 = 191 (0xBF).
        for (int a = 0; a < 400; ++a) ctrl.mem[a] = static_cast<std::uint8_t>(a * 7 + 3);
        port.SetSettings("19200,E,8,1");
        // Every frame the engine writes is answered by the fake controller. Setting respond to
        // nullptr later leaves the port with no one answering.
        port.respond = [this](const Bytes& req) { return ctrl.Respond(req); };
        // The clock's hook forwards to the test's own onEvents, which may be empty or may be set
        // only after construction; the check keeps an empty std::function from being called.
        clock.onEvents = [this] {
            if (onEvents) onEvents();
        };
    }

    // Queues one expected box and the answer the prompter will give to it. Tests that queue boxes
    // then check prompts.AllConsumed().
    void ExpectBox(const std::string& text, Answer answer = Answer::Ok) { prompts.Expect(text, answer); }

    // Decodes each written frame, which must be 6 bytes: byte 1 is the command, bytes 2-3 are the
    // big-endian address and bytes 4-5 the big-endian data. Byte 0 is not checked. For example,
    // bytes {x, cmd, 0x00, 0x64, 0x12, 0x34} decode to address 100 with data 0x1234.
    std::vector<Sent> SentFrames() const {
        std::vector<Sent> out;
        for (const Bytes& f : port.written) {
            EXPECT_EQ(6u, f.size());
            out.push_back({f[1], f[2] << 8 | f[3], static_cast<std::uint16_t>(f[4] << 8 | f[5])});
        }
        return out;
    }

    // Checks that every successful open was matched by a close. When failOpen is set, the sum
    // reduces to closes == 0, because an open that failed must not be closed.
    void ExpectPortClosedAfterEachOpen() {
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(port.opens, port.closes + (port.failOpen ? port.opens : 0));
    }

    // Sets a cell's byte and its Chg mark; DwnL chooses which words to send from these marks.
    void Mark(int cell, std::uint8_t dat) { prog.image.EpDat[cell] = {dat, true}; }

    // Para[2] becomes the TEST_CMD parameter that Fix looks up, and ctrl.fixAdr points the fake
    // controller's FIX handling at the same address.
    void SetTestCmd(int adr) {
        ParaRec& p = prog.Cur().Para[2];
        p.Name.Set("TEST_CMD");
        p.Adr = adr;
        ctrl.fixAdr = adr;
    }

    // Members are constructed in the order they are declared, so engine comes last and its
    // constructor receives references to objects that already exist.
    Program prog;
    FakeClock clock;
    FakeSerialPort port;
    ScriptedPrompter prompts;
    test::FakeOwnController ctrl;
    AdjEngine engine;
    std::function<void()> onEvents;
};

// --- Upload -------------------------------------------------------------------------------------

TEST_F(OwnEngineTest, UploadReadsTheRegionWordByWordAtTheOwnLineSettings) {
    // Cells 0 and 300 hold marked bytes before the upload. Afterwards cell 0 holds the
    // controller's byte and cell 300 holds 0, with every mark cleared, so the upload replaces the
    // whole image.
    prog.image.EpDat[0] = {0xAA, true};
    prog.image.EpDat[300] = {0xBB, true};
    const double t0 = clock.Now();

    EXPECT_TRUE(engine.UpL());

    EXPECT_TRUE(prog.xfer.XferOK);
    EXPECT_EQ("9600,N,8,1", port.Settings());
    std::vector<Sent> expected;
    // The region 100..120 holds 20 bytes, which the engine reads as 10 words at the even addresses
    // 100 to 118.
    for (int a = 100; a < 120; a += 2) expected.push_back({kOwnRead, a, 0});
    EXPECT_EQ(expected, SentFrames());
    // Cell j holds the controller's byte at address StartAdr + j.
    for (int j = 0; j < 20; ++j) EXPECT_EQ(ctrl.mem[100 + j], prog.image.EpDat[j].Dat) << j;
    for (int j = 20; j < kImageSize; ++j) EXPECT_EQ(0, prog.image.EpDat[j].Dat) << j;
    for (const EpDatRec& c : prog.image.EpDat) EXPECT_FALSE(c.Chg);
    EXPECT_NEAR(10 * 0.1, clock.Now() - t0, 1e-9);  // one 0.1 s wait per word, nothing more
    EXPECT_EQ(1, port.opens);
    ExpectPortClosedAfterEachOpen();
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(OwnEngineTest, OddRegionLeavesTheLastByteAlone) {
    // A region of 100..105 holds 5 bytes. Only the 2 whole words are read, so cell 3 is filled
    // from address 103 and cell 4 (address 104) stays 0.
    prog.Cur().EndAdr = 105;
    EXPECT_TRUE(engine.UpL());
    EXPECT_EQ((std::vector<Sent>{{kOwnRead, 100, 0}, {kOwnRead, 102, 0}}), SentFrames());
    EXPECT_EQ(ctrl.mem[103], prog.image.EpDat[3].Dat);
    EXPECT_EQ(0, prog.image.EpDat[4].Dat);

    // A byte packed at EndAdr - 1 of an odd region is not written either, and keeps its mark.
    port.written.clear();
    Mark(4, 0x55);
    // Only the word at 104 would hold the marked cell 4, and it lies outside the whole words, so
    // DwnL succeeds (returns 0) without sending anything.
    EXPECT_EQ(0, engine.DwnL(true));
    EXPECT_TRUE(port.written.empty());
    EXPECT_TRUE(prog.image.EpDat[4].Chg);
}

TEST_F(OwnEngineTest, RegionTheImageCannotHoldIsRefusedBeforeAnythingIsSent) {
    struct Case {
        std::int32_t start, end;
        bool ok;
        int words;
    };
    const Case cases[] = {
        {0, 681, true, 340},       // odd: 680 bytes in whole words fill the image exactly
        {0, 682, false, 0},        // a 341st word would lie past the image
        {65530, 65536, true, 3},   // up to the top of the address space
        {65534, 65538, false, 0},  // past it: the address no longer fits the frame
        {-2, 10, false, 0},       {100, 100, true, 0},  // empty region: nothing to read
    };
    // Each region is tried with both an upload and a download. A refused region shows one box and
    // sends no frame at all, and the port is closed afterwards either way.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        prog.Cur().StartAdr = c.start;
        prog.Cur().EndAdr = c.end;
        port.written.clear();
        if (!c.ok) ExpectBox("Communication or file error");
        EXPECT_EQ(c.ok, engine.UpL());
        EXPECT_EQ(c.ok, prog.xfer.XferOK);
        EXPECT_EQ(static_cast<std::size_t>(c.words), port.written.size());

        port.written.clear();
        // With every cell marked, each whole word of the region has both bytes marked and is
        // written with a single frame. The download's frame count therefore equals the upload's
        // word count.
        for (int j = 0; j < kImageSize; ++j) prog.image.EpDat[j].Chg = true;
        if (!c.ok) ExpectBox("Communication or file error");
        EXPECT_EQ(c.ok ? 0 : 1, engine.DwnL(true));
        EXPECT_EQ(static_cast<std::size_t>(c.words), port.written.size());
        EXPECT_FALSE(port.IsOpen());
    }
    EXPECT_TRUE(prompts.AllConsumed());
}

// --- One transaction: attempts, waits, reply rules ----------------------------------------------

TEST_F(OwnEngineTest, TransactionFaults) {
    struct Case {
        const char* name;
        std::vector<std::optional<Bytes>> attempts;  // nullopt: no reply; empty Bytes: the normal reply
        CommErr expected;
        int sends;
        double seconds;
    };
    const Bytes badCheck{0x00, 0x01, 0x12, 0x34};
    const Bytes shortReply{0x47, 0x01, 0x12};
    const std::optional<Bytes> none;
    const Case cases[] = {
        {"answer at once", {Bytes{}}, CommErr::Ok, 1, 0.1},
        {"no reply, then answer", {none, Bytes{}}, CommErr::Ok, 2, 0.1 + 0.3 + 0.1},
        {"bad check twice, then answer", {badCheck, badCheck, Bytes{}}, CommErr::Ok, 3, 0.9},
        {"short reply, then answer", {shortReply, Bytes{}}, CommErr::Ok, 2, 0.5},
        {"never a reply", {none, none, none}, CommErr::NoReply, 3, 1.2},
        {"the third attempt's code stays", {none, none, badCheck}, CommErr::BadCheck, 3, 1.2},
        {"short last reply counts as a bad check", {badCheck, none, shortReply}, CommErr::BadCheck, 3, 1.2},
        {"bad check, then silence", {badCheck, badCheck, none}, CommErr::NoReply, 3, 1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctrl.requests = 0;
        // n counts requests since ctrl.requests was reset. Requests past the case's list get the
        // normal reply, a nullopt entry gets no reply, an empty entry gets the normal reply, and
        // any other entry is sent back as those bytes after 0.01 s.
        ctrl.fault = [&](int n, const Bytes&, const Reply& normal) -> std::optional<Reply> {
            if (n >= static_cast<int>(c.attempts.size())) return normal;
            const std::optional<Bytes>& a = c.attempts[static_cast<std::size_t>(n)];
            if (!a) return std::nullopt;
            return a->empty() ? normal : Reply{*a, 0.01};
        };
        // Words 66-67 hold 0x12 and 0x34, so a good reply decodes to 0x1234.
        ctrl.mem[66] = 0x12;
        ctrl.mem[67] = 0x34;
        port.written.clear();
        // Trans does not open the port itself, unlike UpL, so the test opens and closes it around
        // each case.
        ASSERT_TRUE(port.Open());
        const double t0 = clock.Now();
        EXPECT_EQ(c.expected, engine.Trans(OwnReadRequest(66)));
        EXPECT_EQ(c.expected, prog.xfer.LastErr);
        // An answered attempt costs 0.1 s and a failed one 0.4 s. For example, bad check, bad
        // check, answer gives 0.4 + 0.4 + 0.1 = 0.9, and three failures give 1.2.
        EXPECT_NEAR(c.seconds, clock.Now() - t0, 1e-9);
        EXPECT_EQ(static_cast<std::size_t>(c.sends), port.written.size());
        // Each retry resends the same frame.
        for (const Bytes& f : port.written) EXPECT_EQ(port.written.front(), f);
        if (c.expected == CommErr::Ok) {
            EXPECT_EQ(0x1234, OwnReplyWord(engine.Reply()));
        }
        port.Close();
    }
}

TEST_F(OwnEngineTest, WriteFailureOfThePortIsAnAttemptWithoutReply) {
    // Port not open: every write is refused by the port.
    EXPECT_EQ(CommErr::NoReply, engine.Trans(OwnReadRequest(66)));
    // The subtraction takes the fake clock's starting time as 1000.0. Each of the three refused
    // writes costs 0.3 s, 0.1 s less than a failed attempt whose write succeeded.
    EXPECT_NEAR(3 * 0.3, clock.Now() - 1000.0, 1e-9);
}

TEST_F(OwnEngineTest, LateRepliesAreDroppedSoWordsDoNotShift) {
    // The first word is answered late twice: 0.12 s after each of its first two requests. Had the
    // late bytes been kept, the second attempt would take the first late reply, the second late
    // reply would then be read as the next word, and every word after it would be off by one.
    ctrl.fault = [](int n, const Bytes&, const Reply& normal) -> std::optional<Reply> {
        if (n < 2) return Reply{normal.bytes, 0.12};
        return normal;
    };
    EXPECT_TRUE(engine.UpL());
    for (int j = 0; j < 20; ++j) EXPECT_EQ(ctrl.mem[100 + j], prog.image.EpDat[j].Dat) << j;
    // The first word takes 3 frames and the other 9 words take 1 each, which makes 12.
    EXPECT_EQ(12u, port.written.size());  // three attempts for the first word
    // At least one discard is expected for each of the 12 frames sent, which is how the late bytes
    // are kept from being read as replies.
    EXPECT_GE(port.discards, 12);
}

TEST_F(OwnEngineTest, UploadStopsOnACommunicationErrorWithTheWordsReadSoFar) {
    ctrl.fault = [](int n, const Bytes&, const Reply& normal) -> std::optional<Reply> {
        // Requests 0 to 2 are answered and all later ones are not: three words are read, then the
        // fourth word fails three attempts, which makes 6 frames.
        return n >= 3 ? std::nullopt : std::optional<Reply>(normal);
    };
    ExpectBox("Communication or file error");
    EXPECT_FALSE(engine.UpL());
    EXPECT_FALSE(prog.xfer.XferOK);
    EXPECT_EQ(3u + 3u, port.written.size());
    for (int j = 0; j < 6; ++j) EXPECT_EQ(ctrl.mem[100 + j], prog.image.EpDat[j].Dat);
    for (int j = 6; j < 20; ++j) EXPECT_EQ(0, prog.image.EpDat[j].Dat);
    // The box text comes from the program's kCommError message, and its title is "VQ Loader".
    EXPECT_EQ(prog.Msg(msg::kCommError), prompts.shown.at(0).text);
    EXPECT_EQ("VQ Loader", prompts.shown.at(0).title);
    ExpectPortClosedAfterEachOpen();
}

TEST_F(OwnEngineTest, BreakDuringUpload) {
    for (const Answer answer : {Answer::Ok, Answer::Cancel}) {
        SCOPED_TRACE(answer == Answer::Ok ? "confirmed" : "cancelled");
        port.written.clear();
        bool pressed = false;
        // Break is pressed once, after the second frame has been written. With Ok the engine stops
        // there; with Cancel it goes on to all 10 words and the upload succeeds.
        onEvents = [&] {
            if (!pressed && port.written.size() == 2) {
                prog.xfer.BreakReq = true;
                pressed = true;
            }
        };
        ExpectBox("Stop?", answer);
        if (answer == Answer::Ok) ExpectBox("Stopped");
        const bool ok = engine.UpL();
        EXPECT_EQ(answer == Answer::Cancel, ok);
        EXPECT_EQ(ok, prog.xfer.XferOK);
        // In both cases BreakReq is cleared, so the next run does not ask again.
        EXPECT_FALSE(prog.xfer.BreakReq);
        EXPECT_EQ(answer == Answer::Ok ? 2u : 10u, port.written.size());
        EXPECT_FALSE(port.IsOpen());
    }
    EXPECT_TRUE(prompts.AllConsumed());
}

// The box also names the device and the system's reason, as the port gave them.
TEST_F(OwnEngineTest, PortThatCannotBeOpenedIsACommunicationError) {
    port.failOpen = true;
    const std::string box = "Communication or file error\r\ncannot open";
    ExpectBox(box);
    EXPECT_FALSE(engine.UpL());
    EXPECT_FALSE(prog.xfer.XferOK);
    // The port's reason is kept in PortError and added to the box after a CRLF.
    EXPECT_EQ("cannot open", prog.xfer.PortError);

    // XferOK is set beforehand so the test can see the failed download clear it.
    prog.xfer.XferOK = true;
    Mark(0, 1);
    EXPECT_EQ(1, engine.DwnL(false));  // no message without ShowMsg
    EXPECT_FALSE(prog.xfer.XferOK);
    EXPECT_TRUE(prog.image.EpDat[0].Chg);

    ExpectBox(box);
    EXPECT_EQ(1, engine.DwnL(true));

    ExpectBox(box);
    // A failed model read gives four blanks.
    EXPECT_EQ("    ", engine.ReadModel());

    SetTestCmd(200);
    ExpectBox(box + "\r\n" + kNotStored);
    engine.Fix();

    EXPECT_TRUE(port.written.empty());
    EXPECT_FALSE(port.IsOpen());

    // A port that opens and a controller that does not answer: the communication error alone.
    port.failOpen = false;
    // Now the port opens but nothing answers. PortError is cleared, so the box shows only the
    // communication error.
    port.respond = nullptr;
    ExpectBox("Communication or file error");
    EXPECT_FALSE(engine.UpL());
    EXPECT_EQ("", prog.xfer.PortError);
    EXPECT_TRUE(prompts.AllConsumed());
}

// --- Model ---------------------------------------------------------------------------------------

TEST_F(OwnEngineTest, ModelIsTheFourBytesOfWords66And68) {
    const std::uint8_t code[] = {'M', '5', '1', '2'};
    // Addresses 66 to 69 hold the code, read as the two words 66 and 68.
    std::copy(std::begin(code), std::end(code), ctrl.mem.begin() + 66);
    prog.xfer.XferOK = false;
    EXPECT_EQ("M512", engine.ReadModel());
    EXPECT_EQ((std::vector<Sent>{{kOwnRead, 66, 0}, {kOwnRead, 68, 0}}), SentFrames());
    EXPECT_FALSE(prog.xfer.XferOK);  // untouched
    EXPECT_EQ("9600,N,8,1", port.Settings());
    ExpectPortClosedAfterEachOpen();

    ctrl.mem[67] = 0x00;
    ctrl.mem[68] = 0xFF;
    // The literal is split so that "\xFF" does not absorb the following '2' into the same hex
    // escape. The length 4 keeps the embedded zero byte in the string.
    EXPECT_EQ(std::string("M\0\xFF"
                          "2",
                          4),
              engine.ReadModel());  // bytes as they are
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(OwnEngineTest, FailedModelReadGivesBlanksAndMessageUnlessQuiet) {
    for (const int failingRequest : {0, 1}) {  // the first word, or the second
        for (const bool quiet : {false, true}) {
            SCOPED_TRACE(testing::Message() << failingRequest << (quiet ? " quiet" : ""));
            ctrl.requests = 0;
            // failingRequest 0 fails the first word; 1 lets word 66 succeed and fails word 68.
            // Either way the result is blanks, and Quiet only suppresses the box.
            ctrl.fault = [&](int n, const Bytes&, const Reply& normal) -> std::optional<Reply> {
                return n >= failingRequest ? std::nullopt : std::optional<Reply>(normal);
            };
            prog.settings.Quiet = quiet;
            if (!quiet) ExpectBox("Communication or file error");
            EXPECT_EQ("    ", engine.ReadModel());
            EXPECT_FALSE(port.IsOpen());
        }
    }
    EXPECT_TRUE(prompts.AllConsumed());
}

// --- Download ------------------------------------------------------------------------------------

TEST_F(OwnEngineTest, DownloadSendsOnlyWordsWithAMarkedByte) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::uint8_t>> marks;  // image cell, byte
        std::vector<Sent> expected;
    };
    // Controller word at 104 is (mem[104], mem[105]); at 110 (mem[110], mem[111]).
    auto word = [&](int a, int hi, int lo) {
        // A -1 takes the controller's current byte. For example, word(104, 0xA1, -1) is 0xA1 << 8
        // | mem[105]: a word with only one marked byte is read first, and the marked byte is
        // merged into what was read.
        return static_cast<std::uint16_t>((hi < 0 ? ctrl.mem[a] : hi) << 8 | (lo < 0 ? ctrl.mem[a + 1] : lo));
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"high bytes only",
         {{4, 0xA1}, {10, 0xA2}},
         {{kOwnRead, 104, 0},
          {kOwnWrite, 104, word(104, 0xA1, -1)},
          {kOwnRead, 110, 0},
          {kOwnWrite, 110, word(110, 0xA2, -1)}}},
        {"low bytes only",
         {{5, 0xB1}, {19, 0xB2}},
         {{kOwnRead, 104, 0},
          {kOwnWrite, 104, word(104, -1, 0xB1)},
          {kOwnRead, 118, 0},
          {kOwnWrite, 118, word(118, -1, 0xB2)}}},
        {"both bytes",
         {{0, 0xC1}, {1, 0xC2}, {18, 0x00}, {19, 0xFF}},
         {{kOwnWrite, 100, 0xC1C2}, {kOwnWrite, 118, 0x00FF}}},
        {"mixed",
         {{2, 0xD1}, {3, 0xD2}, {7, 0xD3}},
         {{kOwnWrite, 102, 0xD1D2}, {kOwnRead, 106, 0}, {kOwnWrite, 106, word(106, -1, 0xD3)}}},
    };
    const auto original = ctrl.mem;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctrl.mem = original;
        prog.image.Clear();
        // The unmarked cells hold bytes that differ from the controller's, so a written word that
        // took an unmarked image byte instead of the byte just read would fail the memory check.
        for (int j = 0; j < 20; ++j) prog.image.EpDat[j].Dat = static_cast<std::uint8_t>(0xE0 + j);
        for (const auto& [cell, dat] : c.marks) Mark(cell, dat);
        const auto imageBefore = prog.image.EpDat;
        port.written.clear();
        prog.xfer.XferOK = false;

        EXPECT_EQ(0, engine.DwnL(true));

        EXPECT_TRUE(prog.xfer.XferOK);
        EXPECT_EQ(c.expected, SentFrames());
        for (int j = 0; j < kImageSize; ++j) {
            EXPECT_FALSE(prog.image.EpDat[j].Chg) << j;
            // The read done before a partial write does not copy controller bytes into the image.
            EXPECT_EQ(imageBefore[j].Dat, prog.image.EpDat[j].Dat) << j;  // the image keeps its bytes
        }
        // The controller holds the marked bytes, and its own bytes everywhere else.
        auto expectedMem = original;
        for (const auto& [cell, dat] : c.marks) expectedMem[100 + cell] = dat;
        EXPECT_TRUE(expectedMem == ctrl.mem);
        EXPECT_EQ("9600,N,8,1", port.Settings());
        ExpectPortClosedAfterEachOpen();
    }
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(OwnEngineTest, DownloadStopsAtAFailedWriteOrReadKeepingTheMarksNotPassed) {
    struct Case {
        const char* name;
        int failFrom;  // requests from this one on get no reply
        bool showMsg;
        std::size_t sends;
        int firstMarkedCell;  // marks from this image cell on stay
    };
    // Marks: word 100 both bytes, word 104 high byte only (read + write), word 110 both bytes.
    const Case cases[] = {
        {"write of the first word", 0, true, 3, 0},
        {"read before the second word", 1, true, 1 + 3, 4},
        {"write of the second word", 2, false, 2 + 3, 4},
        {"write of the third word", 3, true, 3 + 3, 10},
    };
    // The requests run in this order: write 100 (n = 0), read 104 (1), write 104 (2), write 110
    // (3). failFrom picks the first of these to get no reply, and that request's three attempts
    // end the run, for example 2 + 3 = 5 frames for the write of the second word.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctrl.requests = 0;
        ctrl.fault = [&](int n, const Bytes&, const Reply& normal) -> std::optional<Reply> {
            return n >= c.failFrom ? std::nullopt : std::optional<Reply>(normal);
        };
        prog.image.Clear();
        Mark(0, 1);
        Mark(1, 2);
        Mark(4, 3);
        Mark(10, 4);
        Mark(11, 5);
        port.written.clear();
        // Each stops after a word was written.
        if (c.showMsg) ExpectBox(std::string("Communication or file error\r\n") + kPartWritten);
        EXPECT_EQ(1, engine.DwnL(c.showMsg));
        EXPECT_FALSE(prog.xfer.XferOK);
        EXPECT_EQ(c.sends, port.written.size());
        for (int cell : {0, 1, 4, 10, 11})
            EXPECT_EQ(cell >= c.firstMarkedCell, prog.image.EpDat[cell].Chg) << cell;
        EXPECT_FALSE(port.IsOpen());
    }
    EXPECT_TRUE(prompts.AllConsumed());
}

TEST_F(OwnEngineTest, BreakIsAskedAfterEveryWordOfADownloadEvenWithNothingMarked) {
    // Nothing marked, so no waits happen: Break pressed before the run is heard after the first word.
    prog.xfer.BreakReq = true;
    ExpectBox("Stop?", Answer::Cancel);
    // With Cancel the download goes on and, with nothing marked, succeeds with 0 and sends no
    // frame.
    EXPECT_EQ(0, engine.DwnL(true));
    EXPECT_TRUE(port.written.empty());

    Mark(0, 9);
    Mark(1, 9);
    Mark(8, 7);
    Mark(9, 7);
    prog.xfer.BreakReq = true;
    ExpectBox("Stop?", Answer::Ok);
    ExpectBox(std::string("Stopped\r\n") + kPartWritten);
    // Confirming the stop returns 2. Word 100 is written and loses its marks, while word 108 keeps
    // them.
    EXPECT_EQ(2, engine.DwnL(true));
    EXPECT_FALSE(prog.xfer.XferOK);
    EXPECT_EQ(1u, port.written.size());  // the first word was written before the question
    EXPECT_FALSE(prog.image.EpDat[0].Chg);
    EXPECT_TRUE(prog.image.EpDat[8].Chg);

    prog.xfer.BreakReq = true;
    ExpectBox("Stop?", Answer::Ok);  // stopped again, silently this time
    // Without ShowMsg the question is still asked, but the "Stopped" box is not shown.
    EXPECT_EQ(2, engine.DwnL(false));
    EXPECT_TRUE(prompts.AllConsumed());
    EXPECT_FALSE(port.IsOpen());
}

// --- FIX -----------------------------------------------------------------------------------------

TEST_F(OwnEngineTest, FixWritesTheFixWordPausesWithThePortClosedAndPolls) {
    struct Case {
        const char* name;
        // busyReads is how many polls the controller answers as busy, so the polls needed are
        // busyReads + 1. The cap of 51 polls is reached by "never done".
        int busyReads;  // -1: never done
        std::size_t polls;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {"done at the first poll", 0, 1, std::nullopt},
        {"done at the fourth poll", 3, 4, std::nullopt},
        {"done at the last poll", 50, 51, std::nullopt},
        {"never done", -1, 51, std::string("FIX not completed\r\n") + kNotStored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTestCmd(240);
        ctrl.mem[240] = 0;
        ctrl.fixBusyReads = c.busyReads;
        port.written.clear();
        port.opens = port.closes = 0;
        std::vector<double> closedWaits;
        // Records the time of each wait that happens while the port is closed.
        onEvents = [&] {
            if (!port.IsOpen()) closedWaits.push_back(clock.Now());
        };
        if (c.message) ExpectBox(*c.message);
        const double t0 = clock.Now();

        engine.Fix();

        // The FIX word writes 0x4000 to the TEST_CMD address, and each poll reads that same
        // address back.
        std::vector<Sent> expected{{kOwnWrite, 240, 0x4000}};
        for (std::size_t i = 0; i < c.polls; ++i) expected.push_back({kOwnRead, 240, 0});
        EXPECT_EQ(expected, SentFrames());
        // The only wait with the line closed is the 6 s pause right after the FIX word.
        EXPECT_EQ((std::vector<double>{t0 + 0.1 + 6.0}), closedWaits);
        // The time is 0.1 s for the FIX word, 6 s of pause and 0.1 s per poll; for example, 4
        // polls give 6.5 s.
        EXPECT_NEAR(0.1 + 6.0 + 0.1 * static_cast<double>(c.polls), clock.Now() - t0, 1e-9);
        // The port is opened once for the FIX word and again after the pause.
        EXPECT_EQ(2, port.opens);
        ExpectPortClosedAfterEachOpen();
        EXPECT_EQ("9600,N,8,1", port.Settings());
    }
    EXPECT_TRUE(prompts.AllConsumed());
}

TEST_F(OwnEngineTest, FixFailures) {
    SetTestCmd(240);
    struct Case {
        const char* name;
        int failFrom;
        std::size_t sends;
    };
    const Case cases[] = {
        {"the FIX word gets no reply", 0, 3},
        {"the third poll gets no reply", 3, 3 + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctrl.requests = 0;
        ctrl.fixBusyReads = -1;
        ctrl.fault = [&](int n, const Bytes&, const Reply& normal) -> std::optional<Reply> {
            // failFrom 0 fails the FIX word's three attempts. failFrom 3 lets the word and two
            // polls through, then fails the third poll three times, which makes 6 frames.
            return n >= c.failFrom ? std::nullopt : std::optional<Reply>(normal);
        };
        port.written.clear();
        ExpectBox(std::string("Communication or file error\r\n") + kNotStored);
        engine.Fix();
        EXPECT_EQ(c.sends, port.written.size());
        EXPECT_FALSE(port.IsOpen());
    }
    EXPECT_TRUE(prompts.AllConsumed());
}

TEST_F(OwnEngineTest, FixWithoutATestCmdParameterSendsNothing) {
    // Para(ParaMax + 1) is an unused entry with Adr 0: the FIX word must not go there.
    prog.Cur().Para[2].Name.Set("TEST_CM");
    ExpectBox(std::string("Communication or file error\r\n") + kNotStored);
    engine.Fix();
    EXPECT_TRUE(port.written.empty());
    EXPECT_EQ(0, port.opens);
    EXPECT_TRUE(prompts.AllConsumed());
}

// --- Failure messages ----------------------------------------------------------------------------

TEST_F(OwnEngineTest, EveryFailureMessageIsShownWithThePortClosed) {
    // The prompter is given the port so that each box's check can see whether the port is open.
    prompts.WatchPort(port);
    SetTestCmd(240);
    for (const test::FailureRun& r : test::EngineFailureRuns(engine, true)) {
        SCOPED_TRACE(r.name);
        ctrl.requests = 0;
        ctrl.fixBusyReads = -1;
        ctrl.fault = [&r](int n, const Bytes&, const Reply& normal) -> std::optional<Reply> {
            // A negative failFrom leaves every request answered.
            return r.failFrom >= 0 && n >= r.failFrom ? std::nullopt : std::optional<Reply>(normal);
        };
        prog.image.Clear();
        Mark(0, 1);  // the download's first exchange writes the first word
        Mark(1, 2);
        // Runs that begin with Break pressed take the stop path instead of a communication
        // failure.
        prog.xfer.BreakReq = r.breakFirst;
        test::ExpectBoxesWithThePortClosedAtTheEnd(r, prog, prompts);
    }
}

}  // namespace
}  // namespace vq
