#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/Program.h"
#include "comm/OwnFrames.h"
#include "comm/ProtocolEngine.h"
#include "comm/Transaction.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/SerialPort.h"

namespace vq {

// The engine of the maker's own protocol: one word per transaction, on the current station and the
// program's memory image. Every operation opens the port at its start and closes it at its end,
// whatever the outcome, and shows its own messages.
class AdjEngine final : public ProtocolEngine {
public:
    // This protocol always runs at 9600 baud, no parity, 8 data bits, 1 stop bit.
    static constexpr const char* kLineSettings = "9600,N,8,1";
    // The controller answers within this time; the whole reply is then waiting.
    static constexpr double kReplyWait = 0.1;
    static constexpr std::uint16_t kFixWord = 0x4000;

    AdjEngine(Program& prog, SerialPort& port, Clock& clock, Prompter& prompter);

    // The four characters of the words at 66 and 68; four blanks on failure, with the
    // communication-error message unless Quiet.
    std::string ReadModel() override;
    // Reads [StartAdr, EndAdr) word by word into the cleared image; sets XferOK.
    bool UpL() override;
    // Writes every word holding a marked byte; 0 done, 1 communication error, 2 stopped. Sets XferOK.
    int DwnL(bool showMsg) override;
    // Stores the written values in the controller: the FIX word, the pause, then the polls.
    void Fix() override;

    // One transaction on the open port. The result also goes to LastErr; the bytes of the last
    // attempt stay in Reply().
    CommErr Trans(const OwnFrame& request);
    [[nodiscard]] const Bytes& Reply() const { return trans_.Reply(); }

private:
    bool OpenPort();
    void ClosePort();
    std::optional<std::uint16_t> ReadWord(int adr);
    bool WriteWord(int adr, std::uint16_t word);
    // Number of whole words of the region, or nullopt when the region does not fit the image or
    // the protocol's 16-bit addresses.
    [[nodiscard]] std::optional<int> RegionWords() const;

    Program& prog_;
    SerialPort& port_;
    Clock& clock_;
    Prompter& prompter_;
    Transaction trans_;
};

}  // namespace vq
