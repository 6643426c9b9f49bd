#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/Program.h"
#include "comm/ProtocolEngine.h"
#include "comm/Transaction.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/SerialPort.h"

namespace vq {

// The FIX pause and poll count. Only tests that run over a real line in real time shorten them.
struct ModbusFixTiming {
    double pauseSec = kFixPauseSec;
    int polls = kFixPolls;
};

// The time one multi-station step over the region [startAdr, endAdr) spends in its waits when every
// frame is answered at once: the read-back, the write and the FIX frame. The line and the controller
// add little to it: each wait is longer than its frame and reply take at 9600 baud.
[[nodiscard]] double MultiStepSeconds(std::int32_t startAdr, std::int32_t endAdr);

// The MODBUS RTU engine: model read, upload and download of the parameter region with function 18,
// the FIX (store) and one station of a multi-station download, all on the current station. Every
// operation opens the port at its start and leaves it closed, on failure too.
class ModbusEngine final : public ProtocolEngine {
public:
    ModbusEngine(Program& prog, SerialPort& port, Clock& clock, Prompter& prompter,
                 ModbusFixTiming fix = ModbusFixTiming{});

    // The model code (4 characters); "" on failure, with the communication-error message unless
    // Quiet or ReqMulti is set.
    std::string ReadModel() override;
    // Reads [StartAdr, EndAdr) into the cleared image; sets XferOK. The communication-error or
    // stopped message on failure.
    bool UpL() override;
    // Read-back of the region (unpacked bytes from the controller), then a write of the whole region.
    // 0 done, 1 communication error, 2 stopped; the communication-error and stopped messages only
    // when showMsg.
    int DwnL(bool showMsg) override;
    // FIX command, the pause with the port closed, then polls until done. The communication-error or
    // FIX-not-done message on failure, which says that the values are not stored.
    void Fix() override;
    // DwnL without messages, then the FIX command alone when FixAfterMulti; sets the multi result.
    void MultiDwnOne() override;

    // One transaction on the open port. `frame` comes without its CRC; `rxLen` is the expected reply
    // length with it; a `byteCount` of 0 or more is what reply byte 2 must hold, else the reply
    // counts as one of wrong length. The result also goes to xfer.LastErr; the bytes read in the last
    // attempt stay in Reply().
    CommErr Trans(std::span<const std::uint8_t> frame, std::size_t rxLen, int byteCount = -1);
    // Opens the port, runs Trans, closes the port. True (and XferOK) exactly when the reply was good.
    bool TransOnce(std::span<const std::uint8_t> frame, std::size_t rxLen);

    [[nodiscard]] const Bytes& Reply() const { return trans_.Reply(); }

private:
    enum class Stop { None, CommError, Break };

    // The region of the current station when it lies within the image and 16-bit addresses; an empty
    // region (EndAdr <= StartAdr) fits.
    [[nodiscard]] bool RegionFits() const;
    [[nodiscard]] std::uint8_t Station() const;
    // Opens the port for the current station; false (a communication error) also when its address
    // is not 1 to 255.
    [[nodiscard]] bool OpenPort();
    // Reads the region block by block; each byte goes to `store`(cell, byte).
    template <typename Store>
    Stop ReadRegion(Store store);
    Stop WriteRegion();
    [[nodiscard]] bool BreakConfirmed();

    Program& prog_;
    SerialPort& port_;
    Clock& clock_;
    Prompter& prompter_;
    ModbusFixTiming fix_;
    Transaction trans_;
};

}  // namespace vq
