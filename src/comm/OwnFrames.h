#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/Transfer.h"

namespace vq {

// The maker's own point-to-point protocol: no station address, one 16-bit word per exchange.
// Request: check, command, address high, address low, data high, data low.
// Reply: check, (unused), word high, word low; any further bytes are ignored.
using OwnFrame = std::array<std::uint8_t, 6>;

inline constexpr std::uint8_t kOwnRead = 1;
inline constexpr std::uint8_t kOwnWrite = 2;
inline constexpr std::size_t kOwnReplyMin = 4;

// The request with its check byte: the sum of bytes 1 to 5, mod 256.
[[nodiscard]] OwnFrame OwnRequest(std::uint8_t command, std::uint16_t adr, std::uint16_t data);
[[nodiscard]] OwnFrame OwnReadRequest(std::uint16_t adr);
[[nodiscard]] OwnFrame OwnWriteRequest(std::uint16_t adr, std::uint16_t word);

// Judges everything read for one attempt: nothing is NoReply; fewer than 4 bytes, or a check byte
// that is not the sum of bytes 1 to 3, is BadCheck. Byte 1 takes no part beyond the sum.
[[nodiscard]] CommErr CheckOwnReply(std::span<const std::uint8_t> reply);

// The word of a reply that CheckOwnReply accepted.
[[nodiscard]] std::uint16_t OwnReplyWord(std::span<const std::uint8_t> reply);

}  // namespace vq
