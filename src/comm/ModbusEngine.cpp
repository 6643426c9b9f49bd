/*
 * Runs the MODBUS operations on the current station in blocks. Trans appends the CRC, waits the
 * first wait, then waits in steps until the byte count settles, and classifies the reply by its
 * expected length and, when asked, its byte-count field. ReadRegion and WriteRegion walk
 * [StartAdr, EndAdr) block by block and check for a break after each block. UpL reads the region
 * into the image. DwnL first merges the controller's bytes into every unmarked cell, then writes
 * the whole region back. Fix sends the fix command, pauses with the port closed, then polls.
 * MultiStepSeconds estimates how long an upload, download and fix take together.
 */
#include "comm/ModbusEngine.h"

#include <algorithm>

#include "core/Messages.h"
#include "comm/ModbusFrames.h"
#include "comm/PortSession.h"
#include "comm/Waits.h"

namespace vq {
namespace {

// The settle loop stops once this many bytes are waiting, whether or not more are still coming.
constexpr std::size_t kSettleLimit = 255;
constexpr double kSettleStepSec = 0.03;

// The first wait after sending, taken in single precision: 0.18 s for 8 bytes, 0.22 s for 12.
double FirstWaitSec(std::size_t txLen) {
    // For 8 bytes, 8 / 100 + 0.1 gives 0.18 s.
    return static_cast<double>(static_cast<float>(txLen) / 100.0f + 0.1f);
}

// The words of the read block at adr: whole words only, so an odd tail asks for 0 words, which no
// reply can satisfy.
int ReadBlockWords(std::int32_t adr, std::int32_t end) {
    // A remainder of 1 byte gives (1) / 2 = 0 words.
    return adr + 2 * kMaxBlockWords <= end ? kMaxBlockWords : (end - adr) / 2;
}

int WriteBlockBytes(std::int32_t adr, std::int32_t end) {
    // Unlike a read, a write block may end on an odd byte.
    return std::min(kMaxBlockWriteBytes, end - adr);
}

// An exchange answered within its first wait: that wait and the settle step that finds the reply
// complete.
double AnsweredExchangeSec(std::span<const std::uint8_t> frame) {
    // The 2 added bytes are the CRC, which Trans appends to the frame before sending, so the wait
    // matches the one Trans uses.
    return FirstWaitSec(frame.size() + 2) + kSettleStepSec;
}

}  // namespace

// Station 1 serves only to build frames of the right sizes. The break on 0 words ends the read
// loop at an odd tail, which would otherwise never advance adr.
double MultiStepSeconds(std::int32_t startAdr, std::int32_t endAdr) {
    double sec = 0;
    for (std::int32_t adr = startAdr; adr < endAdr;) {
        const int words = ReadBlockWords(adr, endAdr);
        if (words == 0) break;
        sec += AnsweredExchangeSec(
            BlockReadRequest(1, static_cast<std::uint16_t>(adr), static_cast<std::uint8_t>(words)));
        adr += 2 * words;
    }
    for (std::int32_t adr = startAdr; adr < endAdr;) {
        const int n = WriteBlockBytes(adr, endAdr);
        sec += AnsweredExchangeSec(
            BlockWriteRequest(1, static_cast<std::uint16_t>(adr), Bytes(static_cast<std::size_t>(n))));
        adr += n;
    }
    return sec + AnsweredExchangeSec(FixCommandRequest(1));
}

ModbusEngine::ModbusEngine(Program& prog, SerialPort& port, Clock& clock, Prompter& prompter,
                           ModbusFixTiming fix)
    : prog_(prog),
      port_(port),
      clock_(clock),
      prompter_(prompter),
      fix_(fix),
      trans_(port, clock, prog.xfer) {}

CommErr ModbusEngine::Trans(std::span<const std::uint8_t> frame, std::size_t rxLen, int byteCount) {
    const Bytes tx = WithCrc(frame);
    // The reply is complete once a settle step brings no new byte.
    const auto settle = [this, &tx] {
        WaitSec(clock_, FirstWaitSec(tx.size()));
        std::size_t last = 0;
        for (;;) {
            const std::size_t c = port_.BytesWaiting();
            // On the first pass, last is 0, so a reply with no bytes yet ends the wait at once.
            if (c >= kSettleLimit || c == last) break;
            last = c;
            WaitSec(clock_, kSettleStepSec);
        }
    };
    const auto classify = [rxLen, byteCount](std::span<const std::uint8_t> rx) {
        const CommErr err = ClassifyReply(rx, rxLen);
        // A negative byteCount skips the check on the reply's byte-count field, rx[2].
        if (err == CommErr::Ok && byteCount >= 0 && rx[2] != byteCount) return CommErr::WrongLength;
        return err;
    };
    return trans_.Run(tx, settle, classify);
}

bool ModbusEngine::TransOnce(std::span<const std::uint8_t> frame, std::size_t rxLen) {
    PortSession session(port_);
    bool ok = false;
    if (OpenPort()) {
        ok = Trans(frame, rxLen) == CommErr::Ok;
    } else {
        trans_.NotSent();
    }
    // The port is closed on every path, and XferOK reflects only this exchange.
    port_.Close();
    prog_.xfer.XferOK = ok;
    return ok;
}

std::string ModbusEngine::ReadModel() {
    if (TransOnce(ModelReadRequest(Station()), kModelReplyLen)) return ModelFromReply(trans_.Reply());
    // No message is shown while Quiet or ReqMulti is set, and failure returns an empty string.
    if (!prog_.settings.Quiet && !prog_.xfer.ReqMulti) ShowFailure(prog_, prompter_, msg::kCommError);
    return {};
}

bool ModbusEngine::UpL() {
    PortSession session(port_);
    prog_.image.Clear();
    // Starting from CommError means a region that does not fit, or a port that does not open,
    // reports a communication error.
    Stop stop = Stop::CommError;
    if (RegionFits() && OpenPort()) {
        MemoryImage& image = prog_.image;
        stop = ReadRegion([&image](int cell, std::uint8_t b) { image.EpDat[cell].Dat = b; });
    }
    port_.Close();
    prog_.xfer.XferOK = stop == Stop::None;
    if (stop == Stop::CommError) ShowFailure(prog_, prompter_, msg::kCommError);
    if (stop == Stop::Break) ShowFailure(prog_, prompter_, msg::kStopped);
    return stop == Stop::None;
}

int ModbusEngine::DwnL(bool showMsg) {
    PortSession session(port_);
    prog_.xfer.Written = false;
    Stop stop = Stop::CommError;
    if (RegionFits() && OpenPort()) {
        MemoryImage& image = prog_.image;
        // Packed bytes stay and lose their mark; every other byte becomes the controller's own, so
        // the whole-region write gives back what no parameter covers.
        stop = ReadRegion([&image](int cell, std::uint8_t b) {
            EpDatRec& rec = image.EpDat[cell];
            if (rec.Chg) {
                rec.Chg = false;
            } else {
                rec.Dat = b;
            }
        });
        // The write starts only after the whole region has been read, so a failed read leaves
        // Written false.
        if (stop == Stop::None) stop = WriteRegion();
    }
    port_.Close();
    prog_.xfer.XferOK = stop == Stop::None;
    const char* part = prog_.xfer.Written ? kPartWritten : nullptr;
    if (showMsg && stop == Stop::CommError) ShowFailure(prog_, prompter_, msg::kCommError, part);
    if (showMsg && stop == Stop::Break) ShowFailure(prog_, prompter_, msg::kStopped, part);
    // None maps to 0, CommError to 1 and Break to 2.
    switch (stop) {
        case Stop::None:
            return 0;
        case Stop::CommError:
            return 1;
        case Stop::Break:
            break;
    }
    return 2;
}

void ModbusEngine::Fix() {
    PortSession session(port_);
    const std::uint8_t station = Station();
    // When the port does not open, the fix command is not sent.
    bool failed = !OpenPort() || Trans(FixCommandRequest(station), kFixCommandReplyLen) != CommErr::Ok;
    bool done = false;
    if (!failed) {
        port_.Close();
        WaitSec(clock_, fix_.pauseSec);
        failed = !OpenPort();
        // Stops at the first failure, the first done reply, or after fix_.polls polls. With
        // fix_.polls of 0 or less, no poll runs and the not-done message follows.
        for (int poll = 1; !failed && !done && poll <= fix_.polls; ++poll) {
            failed = Trans(FixPollRequest(station), kFixPollReplyLen) != CommErr::Ok;
            done = !failed && FixDone(trans_.Reply());
        }
    }
    port_.Close();
    // A communication failure is reported in place of not-done.
    if (failed) {
        ShowFailure(prog_, prompter_, msg::kCommError, kNotStored);
    } else if (!done) {
        ShowFailure(prog_, prompter_, msg::kFixNotDone, kNotStored);
    }
}

void ModbusEngine::MultiDwnOne() {
    int result = DwnL(false);
    // The fix command goes out only after a complete download with FixAfterMulti set. Only its
    // reply is checked, with no pause and no polls.
    if (result == 0 && prog_.xfer.FixAfterMulti) {
        PortSession session(port_);
        const bool sent =
            OpenPort() && Trans(FixCommandRequest(Station()), kFixCommandReplyLen) == CommErr::Ok;
        port_.Close();
        if (!sent) result = 1;
    }
    // The result 0, 1 or 2 is cast straight to MultiResult.
    prog_.xfer.Result = static_cast<MultiResult>(result);
}

bool ModbusEngine::RegionFits() const {
    const StationRec& st = prog_.Cur();
    // An empty or reversed region counts as fitting: both region loops then do nothing.
    if (st.EndAdr <= st.StartAdr) return true;
    // EndAdr is exclusive, so 0x10000 still ends at address 0xFFFF.
    return st.StartAdr >= 0 && st.EndAdr <= 0x10000 &&
           static_cast<std::int64_t>(st.EndAdr) - st.StartAdr <= kImageSize;
}

bool ModbusEngine::OpenPort() {
    // Address 0 would be a broadcast that every controller on the line obeys.
    const std::int16_t stno = prog_.Cur().STNO;
    prog_.xfer.PortError.clear();
    // A station number outside 1 to kMaxStationNo is refused without opening the port, and
    // PortError stays empty.
    if (stno < 1 || stno > kMaxStationNo) return false;
    if (port_.Open()) return true;
    prog_.xfer.PortError = port_.ErrorText();
    return false;
}

std::uint8_t ModbusEngine::Station() const {
    // Every caller sends its frame only after OpenPort has accepted STNO, so no frame carrying a
    // truncated station number is sent.
    return static_cast<std::uint8_t>(prog_.Cur().STNO);
}

template <typename Store>
ModbusEngine::Stop ModbusEngine::ReadRegion(Store store) {
    const StationRec& st = prog_.Cur();
    const std::uint8_t station = Station();
    std::int32_t adr = st.StartAdr;
    while (adr < st.EndAdr) {
        const int words = ReadBlockWords(adr, st.EndAdr);
        // The reply's own byte count must agree with the words asked, or it would steer the copy.
        if (Trans(
                BlockReadRequest(station, static_cast<std::uint16_t>(adr), static_cast<std::uint8_t>(words)),
                BlockReadReplyLen(words), 2 * words) != CommErr::Ok) {
            return Stop::CommError;
        }
        const auto data = BlockReadData(trans_.Reply(), words);
        // A 0-word block from an odd tail ends here as a length error.
        if (!data || data->empty()) {
            prog_.xfer.LastErr = CommErr::WrongLength;
            return Stop::CommError;
        }
        for (std::uint8_t b : *data) {
            // The cell is counted from StartAdr, and adr moves on one byte at a time.
            store(adr - st.StartAdr, b);
            ++adr;
        }
        if (BreakConfirmed()) return Stop::Break;
    }
    return Stop::None;
}

ModbusEngine::Stop ModbusEngine::WriteRegion() {
    const StationRec& st = prog_.Cur();
    const std::uint8_t station = Station();
    std::int32_t adr = st.StartAdr;
    while (adr < st.EndAdr) {
        const int n = WriteBlockBytes(adr, st.EndAdr);
        // RegionFits has kept the region within the image, so these cells exist.
        const auto first = prog_.image.EpDat.begin() + (adr - st.StartAdr);
        Bytes data;
        data.reserve(static_cast<std::size_t>(n));
        std::transform(first, first + n, std::back_inserter(data), [](const EpDatRec& r) { return r.Dat; });
        // Set before the attempt, so a write that fails still counts toward the part-written note.
        prog_.xfer.Written = true;
        if (Trans(BlockWriteRequest(station, static_cast<std::uint16_t>(adr), data), kBlockWriteReplyLen) !=
            CommErr::Ok) {
            return Stop::CommError;
        }
        adr += n;
        if (BreakConfirmed()) return Stop::Break;
    }
    return Stop::None;
}

bool ModbusEngine::BreakConfirmed() {
    // Returns true only when the break question is confirmed; the caller then ends with
    // Stop::Break.
    return ChkBreak(prog_, prompter_, prog_.Msg(msg::kBreakQuestion));
}

}  // namespace vq
