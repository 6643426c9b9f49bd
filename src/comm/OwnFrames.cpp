/*
 * Builds the six-byte own-protocol requests, each with its additive check byte, and judges replies
 * by the matching sum. CheckOwnReply must accept a reply before OwnReplyWord reads its word.
 */
#include "comm/OwnFrames.h"

namespace vq {

OwnFrame OwnRequest(std::uint8_t command, std::uint16_t adr, std::uint16_t data) {
    OwnFrame f{0,
               command,
               static_cast<std::uint8_t>(adr >> 8),
               static_cast<std::uint8_t>(adr & 0xFF),
               static_cast<std::uint8_t>(data >> 8),
               static_cast<std::uint8_t>(data & 0xFF)};
    unsigned sum = 0;
    // A read of address 0x0102 sums 1 + 1 + 2 + 0 + 0 = 4, so byte 0 is 4.
    for (std::size_t i = 1; i < f.size(); ++i) sum += f[i];
    f[0] = static_cast<std::uint8_t>(sum & 0xFF);
    return f;
}

OwnFrame OwnReadRequest(std::uint16_t adr) {
    return OwnRequest(kOwnRead, adr, 0);
}

OwnFrame OwnWriteRequest(std::uint16_t adr, std::uint16_t word) {
    return OwnRequest(kOwnWrite, adr, word);
}

CommErr CheckOwnReply(std::span<const std::uint8_t> reply) {
    if (reply.empty()) return CommErr::NoReply;
    if (reply.size() < kOwnReplyMin) return CommErr::BadCheck;
    const unsigned sum = static_cast<unsigned>(reply[1]) + reply[2] + reply[3];
    // The sum is taken in unsigned; only its low 8 bits are compared.
    return (sum & 0xFF) == reply[0] ? CommErr::Ok : CommErr::BadCheck;
}

std::uint16_t OwnReplyWord(std::span<const std::uint8_t> reply) {
    // A short reply gives 0, which looks the same as a real word of 0.
    if (reply.size() < kOwnReplyMin) return 0;
    return static_cast<std::uint16_t>((reply[2] << 8) | reply[3]);
}

}  // namespace vq
