#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "EngineMessages.h"
#include "ScriptedPrompter.h"
#include "SimProcess.h"
#include "comm/AdjEngine.h"
#include "core/Messages.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtSerialPort.h"

namespace vq {
namespace {

using test::ScriptedPrompter;
using test::SimProcess;

constexpr int kOwnStart = 300;
constexpr int kOwnEnd = 340;  // 20 words: two seconds of 0.1 s waits

// The real clock, except that a wait of a second or more passes at once: the FIX's 6 s pause
// becomes instant while every reply wait stays real.
class ShortPauseClock final : public Clock {
public:
    double Now() override { return real_.Now() + skipped_; }
    void WaitUntil(double deadline) override {
        const double left = deadline - Now();
        if (left >= 1.0) {
            skipped_ += left;
            ++skippedWaits;
            return;
        }
        real_.WaitUntil(deadline - skipped_);
    }
    void WaitForEvents() override { real_.WaitForEvents(); }
    int skippedWaits = 0;

private:
    QtClock real_;
    double skipped_ = 0;
};

std::vector<std::uint8_t> Pattern() {
    std::vector<std::uint8_t> b;
    for (int i = 0; i < kOwnEnd - kOwnStart; ++i) b.push_back(static_cast<std::uint8_t>(0x11 * (i % 15) + i));
    return b;
}

QString Hex(const std::vector<std::uint8_t>& b) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size())).toHex());
}

class OwnEngineSimTest : public ::testing::Test {
protected:
    void Start(const QStringList& args = {}) {
        ASSERT_TRUE(sim.Start(QStringList{"--gap-ms", "10", "--test-cmd-adr", "336"} + args));
        qputenv("VQ_COM1", sim.Device().toLocal8Bit());
        ASSERT_EQ("ok", sim.Command(QStringLiteral("set %1 %2").arg(kOwnStart).arg(Hex(memory))));
        port.SetCommPort(1);
        test::SetEngineMessages(prog);
        StationRec& st = prog.Cur();
        st.StartAdr = kOwnStart;
        st.EndAdr = kOwnEnd;
        st.ParaMax = 1;
        st.Para[1].Name.Set("TEST_CMD");
        st.Para[1].Adr = 336;
        engine = std::make_unique<AdjEngine>(prog, port, clock, prompts);
    }

    void TearDown() override { qunsetenv("VQ_COM1"); }

    void ExpectImageIsMemory() {
        for (int j = 0; j < prog.Cur().EndAdr - kOwnStart; ++j)
            EXPECT_EQ(memory[static_cast<std::size_t>(j)], prog.image.EpDat[j].Dat) << j;
    }

    std::vector<std::uint8_t> memory = Pattern();
    SimProcess sim;
    Program prog;
    QtSerialPort port;
    ShortPauseClock clock;
    ScriptedPrompter prompts;
    std::unique_ptr<AdjEngine> engine;
};

TEST_F(OwnEngineSimTest, ModelAndFullUpload) {
    Start();
    EXPECT_EQ("M512", engine->ReadModel());
    EXPECT_TRUE(engine->UpL());
    EXPECT_TRUE(prog.xfer.XferOK);
    ExpectImageIsMemory();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(OwnEngineSimTest, DownloadWritesOnlyTheMarkedBytes) {
    Start();
    ASSERT_TRUE(engine->UpL());
    auto mark = [&](int cell, std::uint8_t dat) { prog.image.EpDat[cell] = {dat, true}; };
    // Image bytes that are not marked differ from the controller's and must not reach it.
    for (int j = 0; j < kOwnEnd - kOwnStart; ++j) prog.image.EpDat[j].Dat = 0xEE;
    mark(0, 0xA0);  // high byte only
    mark(3, 0xA3);  // low byte only
    mark(6, 0xA6);  // both
    mark(7, 0xA7);
    mark(39, 0xB9);  // low byte of the last word

    EXPECT_EQ(0, engine->DwnL(true));
    EXPECT_TRUE(prog.xfer.XferOK);
    std::vector<std::uint8_t> expected = memory;
    expected[0] = 0xA0;
    expected[3] = 0xA3;
    expected[6] = 0xA6;
    expected[7] = 0xA7;
    expected[39] = 0xB9;
    EXPECT_EQ(expected, sim.Dump(kOwnStart, kOwnEnd));
    for (const EpDatRec& c : prog.image.EpDat) EXPECT_FALSE(c.Chg);
    // 2 + 2 reads and writes for the half-marked words, one write each for the others.
    EXPECT_EQ("stats requests=" + std::to_string(20 + 7) + " fix=0 fixdone=0 fixing=0",
              sim.Command("stats").toStdString());

    // Nothing marked: nothing sent.
    EXPECT_EQ(0, engine->DwnL(true));
    EXPECT_EQ("stats requests=27 fix=0 fixdone=0 fixing=0", sim.Command("stats").toStdString());
}

TEST_F(OwnEngineSimTest, RecoverableFaultsOnTheLine) {
    Start({"--late-ms", "200"});
    prog.Cur().EndAdr = kOwnStart + 12;
    // Each spoils the replies to the first attempts at a word; a retry gets it.
    for (const char* fault : {"no-reply at 2", "bad-check at 2", "wrong-length at 2", "late count 2"}) {
        SCOPED_TRACE(fault);
        ASSERT_EQ("ok", sim.Command(QStringLiteral("fault %1").arg(QLatin1String(fault))));
        EXPECT_TRUE(engine->UpL());
        ExpectImageIsMemory();
    }
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(OwnEngineSimTest, LateRepliesAreNotTakenForLaterWords) {
    // Three replies 0.25 s late: each arrives after its attempt was given up, the second one after
    // the next attempt has read the first. Kept, the second would be read as the next word's answer
    // and every word after it would shift by one; dropped, the word has had no answer in time.
    Start({"--late-ms", "250"});
    ASSERT_EQ("ok", sim.Command("fault late count 3"));
    prompts.Expect("Communication or file error", Answer::Ok);
    EXPECT_FALSE(engine->UpL());
    EXPECT_TRUE(prompts.AllConsumed());
}

TEST_F(OwnEngineSimTest, SilentControllerIsACommunicationError) {
    Start();
    ASSERT_EQ("ok", sim.Command("fault no-reply always"));
    prompts.Expect("Communication or file error", Answer::Ok);
    EXPECT_FALSE(engine->UpL());
    EXPECT_FALSE(prog.xfer.XferOK);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(prompts.AllConsumed());
}

TEST_F(OwnEngineSimTest, FixIsStoredByTheController) {
    Start({"--fix-polls", "2"});
    prog.image.EpDat[2] = {0x5A, true};
    prog.image.EpDat[3] = {0xA5, true};
    ASSERT_EQ(0, engine->DwnL(true));
    EXPECT_NE(sim.Dump(kOwnStart, kOwnEnd), sim.Dump(kOwnStart, kOwnEnd, true));

    engine->Fix();

    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(1, clock.skippedWaits);  // the 6 s pause, and nothing else that long
    EXPECT_EQ("stats requests=5 fix=1 fixdone=1 fixing=0", sim.Command("stats").toStdString());
    EXPECT_EQ(sim.Dump(kOwnStart, kOwnEnd), sim.Dump(kOwnStart, kOwnEnd, true));
    EXPECT_FALSE(port.IsOpen());
}

}  // namespace
}  // namespace vq
