#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "EngineMessages.h"
#include "FakeClock.h"
#include "FakeModbusController.h"
#include "FakeOwnController.h"
#include "FakeSerialPort.h"
#include "Mutator.h"
#include "ScriptedPrompter.h"
#include "comm/AdjEngine.h"
#include "comm/ModbusEngine.h"
#include "comm/ModbusFrames.h"
#include "core/Messages.h"
#include "core/Program.h"
#include "loader/DefinitionFile.h"

// Rounds of uploads, downloads and model reads in which the controller's replies come damaged, late,
// byte by byte or not at all. Whatever comes, an engine ends within a bounded number of waits and
// either succeeds with the right bytes or tells of a communication error; a failed upload leaves in the image
// the words read up to the failure and zeros after them, a failed download never writes a byte the controller
// was not to get. A damage that no check of a protocol can see (other data under a right check byte or CRC)
// is not drawn: no receiver could tell it. Fixed seeds make every round the same on every run.

namespace vq {
namespace {

using test::FakeSerialPort;
using test::Mutator;
using Reply = FakeSerialPort::Reply;

constexpr int kModbusUploads = 3000;
constexpr int kOwnUploads = 3000;
constexpr int kDownloads = 3000;
constexpr int kModelReads = 3000;

// How often a request meets harm in one round: from now and then to every time.
constexpr std::array<int, 4> kOneIn = {50, 8, 3, 1};

// Thrown by the fake clock once an operation has waited more often than it ever may.
struct OutOfWaits {};

// The memory region of the program's own definition.
const Definition& OwnDefinition() {
    static const Definition def = [] {
        const DefReadResult r = ReadDefinitionFile(VQ_SOURCE_DIR "/data/VQMM512.dat");
        EXPECT_TRUE(r.ok());
        return r.def;
    }();
    return def;
}

// The controller's memory, the same in both fake controllers.
using Memory = std::array<std::uint8_t, 0x10000>;

// Random bytes, the same on every run.
void FillMemory(Memory& mem) {
    std::mt19937 rng(7);
    for (std::uint8_t& b : mem) b = static_cast<std::uint8_t>(rng() & 0xFF);
}

// Words (or blocks) at the addresses an operation asked for, in the order asked, each at most three
// times: the engines never ask again for a word they have, nor more than three times for one.
class Requests {
public:
    void Add(int adr) {
        if (order_.empty() || order_.back() != adr) order_.push_back(adr);
        ++count_[adr];
    }
    [[nodiscard]] int Distinct() const { return static_cast<int>(order_.size()); }
    void ExpectAscendingFrom(int start, int step) const {
        for (std::size_t i = 0; i < order_.size(); ++i)
            EXPECT_EQ(start + static_cast<int>(i) * step, order_[i]) << "request " << i;
        for (const auto& [adr, n] : count_) EXPECT_LE(n, 3) << "address " << adr;
    }

private:
    std::vector<int> order_;
    std::map<int, int> count_;
};

// After an upload: the first `cells` cells hold the controller's bytes from `start` on, every other
// cell is 0, and no cell is marked.
void ExpectImage(const MemoryImage& image, const Memory& mem, int start, int cells) {
    for (int j = 0; j < kImageSize; ++j) {
        const std::uint8_t want = j < cells ? mem[static_cast<std::size_t>(start + j)] : 0;
        if (image.EpDat[j].Dat != want || image.EpDat[j].Chg) {
            ADD_FAILURE() << "cell " << j << " holds " << int{image.EpDat[j].Dat} << ", not " << int{want}
                          << " (" << cells << " cells read)";
            return;
        }
    }
}

// The controller after a download of `want` into its region from `start`: from the first unit on,
// units hold what was to be written, and every unit after them what the controller `held`; all units
// were written when `all`. Nothing outside the region changes.
void ExpectWritten(const Memory& mem, const Memory& held, const std::vector<std::uint8_t>& want, int start,
                   int unitBytes, bool all) {
    const auto length = static_cast<std::ptrdiff_t>(want.size());
    const auto region = mem.begin() + start;
    EXPECT_TRUE(std::equal(mem.begin(), region, held.begin())) << "before the region";
    EXPECT_TRUE(std::equal(region + length, mem.end(), held.begin() + start + length)) << "after the region";
    std::ptrdiff_t written = 0;
    for (std::ptrdiff_t u = 0; u < length; u += unitBytes) {
        const std::ptrdiff_t n = std::min<std::ptrdiff_t>(unitBytes, length - u);
        const bool asWanted = std::equal(want.begin() + u, want.begin() + u + n, region + u);
        if (written == u && asWanted) {
            written = u + n;
        } else if (!std::equal(region + u, region + u + n, held.begin() + start + u)) {
            ADD_FAILURE() << "the unit at " << u << " of the region holds neither what was to be written nor "
                          << "what the controller held (" << written << " bytes written)";
            return;
        }
    }
    if (all) {
        EXPECT_EQ(length, written) << "bytes written";
    }
}

// The image after a download of `want`: from its first cell on, cells without a mark that hold what
// was written or what they held (the own protocol leaves the bytes), and every cell after them as it
// was `packed`; all cells of the region passed when `all`.
void ExpectPassed(const MemoryImage& image, const MemoryImage& packed, const std::vector<std::uint8_t>& want,
                  bool all) {
    const int length = static_cast<int>(want.size());
    int passed = 0;
    for (int j = 0; j < kImageSize; ++j) {
        const EpDatRec& c = image.EpDat[j];
        const bool kept = c.Dat == packed.EpDat[j].Dat;
        if (passed == j && j < length && !c.Chg && (kept || c.Dat == want[static_cast<std::size_t>(j)])) {
            ++passed;
        } else if (!kept || c.Chg != packed.EpDat[j].Chg) {
            ADD_FAILURE() << "cell " << j << " is changed, though the download came to cell " << passed;
            return;
        }
    }
    if (all) {
        EXPECT_EQ(length, passed) << "cells passed";
    }
}

// The rounds of one engine: the program with the region of its own definition, the fake line, and
// the box that tells a failure.
class BadReplies : public ::testing::Test {
protected:
    void SetUp() override {
        test::SetEngineMessages(prog);
        prog.Cur().STNO = 1;
        prog.Cur().StartAdr = OwnDefinition().StartAdr;
        prog.Cur().EndAdr = OwnDefinition().EndAdr;
        clock.onEvents = [this] {
            if (clock.waits > waitBudget) throw OutOfWaits{};
        };
    }

    // From now on the controller's replies meet harm one in `oneIn` times, and its requests are
    // recorded by address.
    virtual void DamageOneIn(Mutator& m, int oneIn) = 0;

    // Runs op with the replies damaged one in `oneIn` times; the communication error (`told`, or any text)
    // may be shown once. False when op waited more often than it ever may.
    template <class Op>
    bool Round(Mutator& m, int oneIn, const std::optional<std::string>& told, Op op) {
        requests = {};
        writeSent = false;
        DamageOneIn(m, oneIn);
        prompts = test::ScriptedPrompter{{told, Answer::Ok}};
        clock.waits = 0;
        try {
            op();
        } catch (const OutOfWaits&) {
            ADD_FAILURE() << "more than " << waitBudget << " waits";
            return false;
        }
        EXPECT_FALSE(port.IsOpen());
        port.written.clear();
        return true;
    }

    // Uploads of the region in requests of `unitBytes`, each request harmed now and then up to every
    // time (`thin` times less often for an upload of many requests). Each ends with the region's bytes,
    // or with the communication error and the bytes of the requests answered before the failing one.
    template <class Upload>
    void UploadRounds(std::uint32_t seed, int rounds, int thin, int unitBytes, const Memory& mem,
                      Upload upload) {
        const int start = prog.Cur().StartAdr, length = prog.Cur().EndAdr - start;
        const int units = (length + unitBytes - 1) / unitBytes;
        Mutator m(seed);
        int failed = 0;
        for (int round = 0; round < rounds && !HasFailure(); ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            prog.image.EpDat.fill({0xEE, true});
            bool ok = false;
            if (!Round(m, thin * kOneIn[static_cast<std::size_t>(m.Below(4))], prog.Msg(msg::kCommError),
                       [&] { ok = upload(); }))
                break;

            EXPECT_EQ(ok, prog.xfer.XferOK);
            EXPECT_EQ(!ok, prompts.AllConsumed()) << "the communication error, for a failure only";
            requests.ExpectAscendingFrom(start, unitBytes);
            if (ok) {
                EXPECT_EQ(units, requests.Distinct());
            }
            failed += ok ? 0 : 1;
            ExpectImage(prog.image, mem, start, ok ? length : (requests.Distinct() - 1) * unitBytes);
        }
        test::ExpectBothOutcomes(failed, rounds);
    }

    // Downloads of an image in which one cell in eight is marked with a new byte; a unit is what one
    // request writes. Each ends with the controller holding the marked bytes and its own elsewhere,
    // or with the communication error, the units from the first on written as they were to be and every unit
    // after them as the controller held it. The image's cells up to where the download came have lost their
    // marks; the others are as they were.
    template <class Download>
    void DownloadRounds(std::uint32_t seed, int rounds, int thin, int unitBytes, Memory& mem,
                        Download download) {
        const int start = prog.Cur().StartAdr, length = prog.Cur().EndAdr - start;
        const Memory held = mem;
        Mutator m(seed);
        int failed = 0;
        for (int round = 0; round < rounds && !HasFailure(); ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            mem = held;
            std::vector<std::uint8_t> want(held.begin() + start, held.begin() + start + length);
            prog.image.EpDat.fill({0xEE, true});
            for (int j = 0; j < length; ++j) {
                // An unmarked cell holds a byte of its own, as after loading a parameter file.
                const bool marked = m.OneIn(8);
                const auto b = static_cast<std::uint8_t>(m.Below(256));
                if (marked) want[static_cast<std::size_t>(j)] = b;
                prog.image.EpDat[j] = {b, marked};
            }
            const MemoryImage packed = prog.image;
            int result = -1;
            if (!Round(m, thin * kOneIn[static_cast<std::size_t>(m.Below(4))], std::nullopt,
                       [&] { result = download(); }))
                break;

            EXPECT_EQ(result == 0, prog.xfer.XferOK);
            EXPECT_EQ(result != 0, prompts.AllConsumed()) << "the communication error, for a failure only";
            if (result != 0) {
                EXPECT_EQ(1, result);
                ++failed;
                // Once a write has gone out, the controller may hold a part of the new bytes, and the
                // box says so; a failure before any write has no such line.
                const std::string told = prog.Msg(msg::kCommError);
                EXPECT_EQ(writeSent ? told + "\r\n" + kPartWritten : told, prompts.shown[0].text);
                EXPECT_TRUE(writeSent || mem == held) << "written without a write request";
            }
            ExpectWritten(mem, held, want, start, unitBytes, result == 0);
            ExpectPassed(prog.image, packed, want, result == 0);
        }
        test::ExpectBothOutcomes(failed, rounds);
    }

    // Model reads: the controller's "M512", or the communication error and the answer `failure`.
    template <class Read>
    void ModelReadRounds(std::uint32_t seed, const std::string& failure, Read read) {
        Mutator m(seed);
        int failed = 0;
        for (int round = 0; round < kModelReads && !HasFailure(); ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            std::string model = "?";
            if (!Round(m, kOneIn[static_cast<std::size_t>(m.Below(4))], prog.Msg(msg::kCommError),
                       [&] { model = read(); }))
                break;
            EXPECT_EQ(model == failure, prompts.AllConsumed())
                << "the communication error, for a failure only";
            if (model == failure) {
                ++failed;
            } else {
                EXPECT_EQ("M512", model);
            }
        }
        EXPECT_GT(failed, kModelReads / 20);
    }

    Program prog;
    test::FakeClock clock;
    FakeSerialPort port{clock};
    test::ScriptedPrompter prompts;
    Requests requests;
    bool writeSent = false;  // a write request reached the controller in this round
    int waitBudget = 0;
};

// --- MODBUS --------------------------------------------------------------------------------------

// A frame under a CRC that is right for it.
bool CrcRight(const Bytes& frame) {
    return frame.size() >= 3 && WithCrc(std::span(frame).first(frame.size() - 2)) == frame;
}

// A harm to a MODBUS reply: none at all, the mutator's damage, a header field or the length changed
// under a new CRC, late, arriving byte by byte, or buried in a flood.
Reply DamageModbus(Mutator& m, const Bytes& good) {
    const Bytes body(good.begin(), good.end() - 2);
    for (;;) {
        Reply r{good, 0.01};
        switch (m.Below(7)) {
            case 0:
                return Reply{};
            case 1:
                r.bytes = m.Mutate(good);
                break;
            case 2: {
                // Station, function or byte count: the engine compares the byte count only.
                Bytes b = body;
                b[static_cast<std::size_t>(m.Below(3))] ^= static_cast<std::uint8_t>(1 + m.Below(255));
                r.bytes = WithCrc(b);
                break;
            }
            case 3: {
                Bytes b = body;
                if (m.OneIn(2)) {
                    b.resize(static_cast<std::size_t>(m.Below(static_cast<int>(b.size()))));
                } else {
                    m.Noise(b, 1 + m.Below(8));
                }
                r.bytes = WithCrc(b);
                break;
            }
            case 4:
                // Too late for its attempt, there before the next attempt clears the line. A reply
                // later still can outlive its request and answer the next one, which neither length
                // nor CRC can show.
                r.delay = 0.25 + 0.05 * m.Below(5);
                break;
            case 5:
                r.gap = 0.001 * (1 + m.Below(50));
                break;
            default:
                m.Noise(r.bytes, 256 + m.Below(300));
                r.gap = 0.0005;
                break;
        }
        const bool invisible = r.bytes.size() == good.size() && r.bytes != good && CrcRight(r.bytes) &&
                               !std::equal(good.begin() + 3, good.end() - 2, r.bytes.begin() + 3);
        if (!invisible) return r;
    }
}

class BadModbusReplies : public BadReplies {
protected:
    void SetUp() override {
        BadReplies::SetUp();
        FillMemory(ctl.mem);
        port.respond = [this](const Bytes& req) { return ctl(req); };
    }

    void DamageOneIn(Mutator& m, int oneIn) override {
        ctl.fault = [this, &m, oneIn](const Bytes& req, int) -> std::optional<Reply> {
            if (req[1] == 0x12) requests.Add(req[2] << 8 | req[3]);
            // A block write carries its data after the header that a read is made of.
            if (req[1] == 0x12 && req.size() > WithCrc(BlockReadRequest(req[0], 0, 1)).size())
                writeSent = true;
            if (!m.OneIn(oneIn)) return std::nullopt;
            return DamageModbus(m, ctl.Answer(req)->bytes);
        };
    }

    // Per attempt: the first wait, a settle step for each change of the bytes waiting (at most 255),
    // the pause.
    static constexpr int kAttemptWaits = 1 + 255 + 1;

    test::FakeModbusController ctl;
    ModbusEngine engine{prog, port, clock, prompts};
};

TEST_F(BadModbusReplies, UploadGetsTheControllersBytesOrTellsACommError) {
    const int blockBytes = 2 * kMaxBlockWords;
    waitBudget = (kImageSize / blockBytes + 1) * 3 * kAttemptWaits;
    UploadRounds(11, kModbusUploads, 1, blockBytes, ctl.mem, [this] { return engine.UpL(); });
}

TEST_F(BadModbusReplies, DownloadWritesWhatWasPackedOrTellsACommError) {
    waitBudget =
        (kImageSize / (2 * kMaxBlockWords) + 1 + kImageSize / kMaxBlockWriteBytes + 1) * 3 * kAttemptWaits;
    DownloadRounds(15, kDownloads, 1, kMaxBlockWriteBytes, ctl.mem, [this] { return engine.DwnL(true); });
}

TEST_F(BadModbusReplies, ModelReadGetsTheCodeOrTellsACommError) {
    waitBudget = 3 * kAttemptWaits;
    ModelReadRounds(12, "", [this] { return engine.ReadModel(); });
}

// --- Own protocol --------------------------------------------------------------------------------

// The check of the own protocol over the first four bytes of a reply.
bool CheckByteRight(const Bytes& r) {
    return r.size() >= 4 && static_cast<std::uint8_t>(r[1] + r[2] + r[3]) == r[0];
}

// A harm to an own-protocol reply: none at all, cut short, one byte wrong, the unexamined byte
// changed under a new check byte, bytes after the four, the mutator's damage, late, or arriving
// byte by byte.
Reply DamageOwn(Mutator& m, const Reply& normal) {
    const Bytes& good = normal.bytes;
    for (;;) {
        Reply r = normal;
        switch (m.Below(8)) {
            case 0:
                return Reply{};
            case 1:
                r.bytes.resize(static_cast<std::size_t>(m.Below(4)));
                break;
            case 2:
                r.bytes[static_cast<std::size_t>(m.Below(4))] ^= static_cast<std::uint8_t>(1 + m.Below(255));
                break;
            case 3:
                r.bytes[1] ^= static_cast<std::uint8_t>(1 + m.Below(255));
                r.bytes[0] = static_cast<std::uint8_t>(r.bytes[1] + r.bytes[2] + r.bytes[3]);
                break;
            case 4: {
                Bytes tail;
                m.Noise(tail, 1 + m.Below(8));
                r.bytes.insert(r.bytes.end(), tail.begin(), tail.end());
                break;
            }
            case 5:
                r.bytes = m.Mutate(good);
                break;
            case 6:
                // After the reply has been read, before the next attempt clears the line.
                r.delay = 0.15 + 0.05 * m.Below(5);
                break;
            default:
                // Over by the time the next attempt clears the line.
                r.gap = 0.01 * (1 + m.Below(8));
                break;
        }
        const bool invisible =
            CheckByteRight(r.bytes) && !std::equal(good.begin() + 2, good.begin() + 4, r.bytes.begin() + 2);
        if (!invisible) return r;
    }
}

class BadOwnReplies : public BadReplies {
protected:
    void SetUp() override {
        BadReplies::SetUp();
        FillMemory(ctl.mem);
        port.respond = [this](const Bytes& req) { return ctl.Respond(req); };
    }

    void DamageOneIn(Mutator& m, int oneIn) override {
        ctl.fault = [this, &m, oneIn](int, const Bytes& req, const Reply& normal) -> std::optional<Reply> {
            requests.Add(req[2] << 8 | req[3]);
            if (req[1] == kOwnWrite) writeSent = true;
            if (!m.OneIn(oneIn)) return normal;
            Reply r = DamageOwn(m, normal);
            if (r.bytes.empty()) return std::nullopt;
            return r;
        };
    }

    static constexpr int kAttemptWaits = 2;  // the reply wait and the pause

    test::FakeOwnController ctl;
    AdjEngine engine{prog, port, clock, prompts};
};

TEST_F(BadOwnReplies, UploadGetsTheControllersWordsOrTellsACommError) {
    waitBudget = kImageSize / 2 * 3 * kAttemptWaits;
    // An upload is a few hundred requests here: most of them come through whole.
    UploadRounds(13, kOwnUploads, 4, 2, ctl.mem, [this] { return engine.UpL(); });
}

TEST_F(BadOwnReplies, DownloadWritesWhatWasPackedOrTellsACommError) {
    // A word of which one byte only is marked is read before it is written.
    waitBudget = kImageSize / 2 * 2 * 3 * kAttemptWaits;
    DownloadRounds(16, kDownloads, 4, 2, ctl.mem, [this] { return engine.DwnL(true); });
}

TEST_F(BadOwnReplies, ModelReadGetsTheCodeOrTellsACommError) {
    waitBudget = 2 * 3 * kAttemptWaits;
    const char* model = "M512";
    std::copy(model, model + 4, ctl.mem.begin() + 66);
    ModelReadRounds(14, "    ", [this] { return engine.ReadModel(); });
}

}  // namespace
}  // namespace vq
