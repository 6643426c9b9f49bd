#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/Transfer.h"
#include "platform/SerialPort.h"

namespace vq {

// MODBUS RTU frames of the controller, as pure functions over bytes. The request builders return the
// frame without its CRC; WithCrc() appends it.

// CRC-16/MODBUS (reflected 0xA001, initial 0xFFFF, no final XOR).
[[nodiscard]] std::uint16_t Crc16(std::span<const std::uint8_t> bytes);

// The frame followed by its CRC; the low CRC byte goes first on the line.
[[nodiscard]] Bytes WithCrc(std::span<const std::uint8_t> frame);

// Bytes 4 and 5 of every function-18 request, as the controller in use requires: the build options
// VQ_F18_GUARD1 and VQ_F18_GUARD2.
inline constexpr std::uint8_t kF18Guard1 = VQ_F18_GUARD1;
inline constexpr std::uint8_t kF18Guard2 = VQ_F18_GUARD2;

// Function 18 carries at most 60 words per read and 60 bytes per write.
inline constexpr int kMaxBlockWords = 60;
inline constexpr int kMaxBlockWriteBytes = 60;

// Expected reply lengths, CRC included.
inline constexpr std::size_t kModelReplyLen = 13;
inline constexpr std::size_t kFixCommandReplyLen = 8;
inline constexpr std::size_t kFixPollReplyLen = 7;
inline constexpr std::size_t kBlockWriteReplyLen = 8;
[[nodiscard]] constexpr std::size_t BlockReadReplyLen(int words) {
    return 2 * static_cast<std::size_t>(words) + 5;
}

// Read input registers 16 to 19: the model code in their low bytes.
[[nodiscard]] Bytes ModelReadRequest(std::uint8_t station);
// Write holding register 0 := 1: store the written parameters.
[[nodiscard]] Bytes FixCommandRequest(std::uint8_t station);
// Read holding register 0: its low byte falls to 0 when the store is done.
[[nodiscard]] Bytes FixPollRequest(std::uint8_t station);
// Function 18 read of `words` words from controller byte address `adr`.
[[nodiscard]] Bytes BlockReadRequest(std::uint8_t station, std::uint16_t adr, std::uint8_t words);
// Function 18 write of `data` (at most 60 bytes) to controller byte address `adr`.
[[nodiscard]] Bytes BlockWriteRequest(std::uint8_t station, std::uint16_t adr,
                                      std::span<const std::uint8_t> data);

// Classifies everything read in one attempt against the expected length. First match wins: nothing,
// a CRC that differs in either byte or a reply under 3 bytes, any 5-byte reply (an exception, whatever
// its function code), another length. The station address and function code are not compared.
[[nodiscard]] CommErr ClassifyReply(std::span<const std::uint8_t> reply, std::size_t rxLen);

// The four characters of a model-read reply (bytes 4, 6, 8, 10); the reply has been classified OK.
[[nodiscard]] std::string ModelFromReply(std::span<const std::uint8_t> reply);

// The data bytes of a block-read reply of the expected length for `words` words, or nullopt when its
// byte count (byte 2) is not 2 * words: the count would otherwise steer where the bytes go.
[[nodiscard]] std::optional<std::span<const std::uint8_t>> BlockReadData(std::span<const std::uint8_t> reply,
                                                                         int words);

// True when a FIX-poll reply says the store is done: the low byte of register 0 (byte 4) is 0.
[[nodiscard]] bool FixDone(std::span<const std::uint8_t> reply);

}  // namespace vq
