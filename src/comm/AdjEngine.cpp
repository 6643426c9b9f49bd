/*
 * Runs the own-protocol operations on the current station, one 16-bit word per transaction. Each
 * operation opens the port with fixed line settings inside a PortSession, sends its words through
 * Transaction with a fixed reply wait and CheckOwnReply, and closes the port. UpL fills the memory
 * image from the station's region. DwnL writes back only the words holding a marked byte. Fix
 * writes the FIX word to the TEST_CMD address, pauses with the line closed, then polls. Failures
 * clear XferOK and show a message through ShowFailure.
 */
#include "comm/AdjEngine.h"

#include "core/Messages.h"
#include "comm/PortSession.h"
#include "comm/Waits.h"
#include "params/Lookups.h"

namespace vq {
namespace {

// The model name is held in two words, two characters each.
inline constexpr int kModelAdr1 = 66;
inline constexpr int kModelAdr2 = 68;
// The highest 16-bit address; addresses outside 0 to this value are refused before any frame is
// built.
inline constexpr int kMaxAdr = 0xFFFF;

}  // namespace

AdjEngine::AdjEngine(Program& prog, SerialPort& port, Clock& clock, Prompter& prompter)
    : prog_(prog), port_(port), clock_(clock), prompter_(prompter), trans_(port, clock, prog.xfer) {}

bool AdjEngine::OpenPort() {
    port_.SetSettings(kLineSettings);
    const bool open = port_.Open();
    // A successful open empties PortError, so text from an earlier failure does not remain.
    prog_.xfer.PortError = open ? "" : port_.ErrorText();
    return open;
}

void AdjEngine::ClosePort() {
    if (port_.IsOpen()) port_.Close();
}

CommErr AdjEngine::Trans(const OwnFrame& request) {
    // The wait is always kReplyWait seconds, and the reply is judged by CheckOwnReply.
    return trans_.Run(request, [this] { WaitSec(clock_, kReplyWait); }, CheckOwnReply);
}

std::optional<std::uint16_t> AdjEngine::ReadWord(int adr) {
    // The check comes before the cast, so 65536 is refused instead of wrapping to address 0.
    if (adr < 0 || adr > kMaxAdr) return std::nullopt;
    if (Trans(OwnReadRequest(static_cast<std::uint16_t>(adr))) != CommErr::Ok) return std::nullopt;
    return OwnReplyWord(trans_.Reply());
}

bool AdjEngine::WriteWord(int adr, std::uint16_t word) {
    if (adr < 0 || adr > kMaxAdr) return false;
    return Trans(OwnWriteRequest(static_cast<std::uint16_t>(adr), word)) == CommErr::Ok;
}

std::optional<int> AdjEngine::RegionWords() const {
    const StationRec& st = prog_.stations.Cur();
    // 64-bit arithmetic keeps the subtraction from overflowing. A region with fewer than 2 bytes,
    // or with EndAdr before StartAdr, gives 0 words rather than an error.
    const std::int64_t len = static_cast<std::int64_t>(st.EndAdr) - st.StartAdr;
    if (len < 2) return 0;
    const std::int64_t words = len / 2;
    // An odd last byte lies in no whole word and is left alone.
    if (st.StartAdr < 0 || st.StartAdr + 2 * words > kMaxAdr + 1 || 2 * words > kImageSize)
        return std::nullopt;
    // StartAdr 100 and EndAdr 111 give len 11 and 5 words, covering bytes 100 to 109.
    return static_cast<int>(words);
}

std::string AdjEngine::ReadModel() {
    std::string model;
    {
        // The session's scope closes before any failure message is shown below.
        PortSession session(port_);
        if (OpenPort()) {
            const std::optional<std::uint16_t> w1 = ReadWord(kModelAdr1);
            // The second word is asked for only when the first was read.
            const std::optional<std::uint16_t> w2 = w1 ? ReadWord(kModelAdr2) : std::nullopt;
            if (w1 && w2) {
                // High byte first, then low, so each word adds two characters in that order.
                for (std::uint16_t w : {*w1, *w2}) {
                    model.push_back(static_cast<char>(w >> 8));
                    model.push_back(static_cast<char>(w & 0xFF));
                }
            }
        }
    }
    // The model is non-empty only when both reads succeeded, since success always pushes four
    // characters.
    if (!model.empty()) return model;
    if (!prog_.settings.Quiet) ShowFailure(prog_, prompter_, msg::kCommError);
    return "    ";
}

bool AdjEngine::UpL() {
    MemoryImage& image = prog_.image;
    image.Clear();
    // Shared by every failure path: it closes the port, clears XferOK, shows the message and
    // returns false.
    const auto stop = [&](int message) {
        ClosePort();
        prog_.xfer.XferOK = false;
        ShowFailure(prog_, prompter_, message);
        return false;
    };

    PortSession session(port_);
    const std::optional<int> words = RegionWords();
    // With a region of 0 words, the loop does nothing and the cleared image counts as a successful
    // upload.
    if (!words || !OpenPort()) return stop(msg::kCommError);
    const int start = prog_.stations.Cur().StartAdr;
    for (int w = 0; w < *words; ++w) {
        const int j = 2 * w;
        const std::optional<std::uint16_t> word = ReadWord(start + j);
        if (!word) return stop(msg::kCommError);
        // The word's high byte goes to the even cell and its low byte to the next, counted from
        // StartAdr.
        image.EpDat[j].Dat = static_cast<std::uint8_t>(*word >> 8);
        image.EpDat[j + 1].Dat = static_cast<std::uint8_t>(*word & 0xFF);
        // On a confirmed break, the cells read so far keep their data and the rest stay cleared.
        if (ChkBreak(prog_, prompter_, prog_.Msg(msg::kBreakQuestion))) return stop(msg::kStopped);
    }
    ClosePort();
    prog_.xfer.XferOK = true;
    return true;
}

int AdjEngine::DwnL(bool showMsg) {
    MemoryImage& image = prog_.image;
    bool& written = prog_.xfer.Written;
    // Set true just before the first write attempt, so the part-written note appears once any
    // write has been tried.
    written = false;
    const auto stop = [&](int result, int message) {
        ClosePort();
        prog_.xfer.XferOK = false;
        if (showMsg) ShowFailure(prog_, prompter_, message, written ? kPartWritten : nullptr);
        return result;
    };

    PortSession session(port_);
    const std::optional<int> words = RegionWords();
    if (!words || !OpenPort()) return stop(1, msg::kCommError);
    const int start = prog_.stations.Cur().StartAdr;
    for (int w = 0; w < *words; ++w) {
        const int j = 2 * w;
        EpDatRec& hi = image.EpDat[j];
        EpDatRec& lo = image.EpDat[j + 1];
        // A word with neither byte marked is not sent at all.
        if (hi.Chg || lo.Chg) {
            std::uint8_t h = hi.Dat;
            std::uint8_t l = lo.Dat;
            // For example, with hi marked as 0x12, lo unmarked, and 0x3456 in the controller, the
            // word written is 0x1256.
            if (!hi.Chg || !lo.Chg) {
                // Only one byte is ours: the other goes back as the controller holds it.
                const std::optional<std::uint16_t> current = ReadWord(start + j);
                if (!current) return stop(1, msg::kCommError);
                if (!hi.Chg) h = static_cast<std::uint8_t>(*current >> 8);
                if (!lo.Chg) l = static_cast<std::uint8_t>(*current & 0xFF);
            }
            written = true;
            if (!WriteWord(start + j, static_cast<std::uint16_t>((h << 8) | l)))
                return stop(1, msg::kCommError);
        }
        // Marks are cleared on each word passed, sent or not. On a stop, the words after it keep
        // their marks.
        hi.Chg = false;
        lo.Chg = false;
        if (ChkBreak(prog_, prompter_, prog_.Msg(msg::kBreakQuestion))) return stop(2, msg::kStopped);
    }
    ClosePort();
    prog_.xfer.XferOK = true;
    return 0;
}

void AdjEngine::Fix() {
    // The FIX word goes to the address of the TEST_CMD parameter.
    const ParaRec* testCmd = ParaByName(prog_.stations.Cur(), "TEST_CMD");
    // Without the parameter there is no address for the FIX word; it goes nowhere.
    if (testCmd == nullptr || testCmd->Adr < 0 || testCmd->Adr > kMaxAdr) {
        ShowFailure(prog_, prompter_, msg::kCommError, kNotStored);
        return;
    }
    const int adr = testCmd->Adr;
    const auto fail = [&](int message) {
        ClosePort();
        ShowFailure(prog_, prompter_, message, kNotStored);
    };

    PortSession session(port_);
    if (!OpenPort() || !WriteWord(adr, kFixWord)) return fail(msg::kCommError);
    // The controller stores its memory meanwhile; the line stays closed.
    ClosePort();
    WaitSec(clock_, kFixPauseSec);
    if (!OpenPort()) return fail(msg::kCommError);
    // Up to kFixPolls reads, paced only by each transaction's reply wait. The store is done once
    // the high byte reads 0.
    for (int poll = 0; poll < kFixPolls; ++poll) {
        const std::optional<std::uint16_t> word = ReadWord(adr);
        if (!word) return fail(msg::kCommError);
        if ((*word >> 8) == 0) {
            ClosePort();
            return;
        }
    }
    // Every poll still showed a non-zero high byte.
    fail(msg::kFixNotDone);
}

}  // namespace vq
