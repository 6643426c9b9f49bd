/*
 * Builds the controller's MODBUS RTU requests as plain byte vectors and reads its replies back. A
 * request is built without its CRC and goes out through WithCrc. Whatever comes back is first
 * sorted by ClassifyReply. Only a reply judged OK has its fields taken by ModelFromReply,
 * BlockReadData or FixDone.
 */
#include "comm/ModbusFrames.h"


namespace vq {
namespace {

constexpr std::uint8_t kReadInputRegisters = 0x04;
constexpr std::uint8_t kReadHoldingRegisters = 0x03;
constexpr std::uint8_t kWriteSingleRegister = 0x06;
constexpr std::uint8_t kBlockFunction = 0x12;
constexpr std::uint8_t kSubRead = 'R';
constexpr std::uint8_t kSubWrite = 'W';

std::uint8_t Hi(std::uint16_t v) {
    return static_cast<std::uint8_t>(v >> 8);
}
std::uint8_t Lo(std::uint16_t v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

// The function-18 header is ten bytes: station, function, address high then low, the two guard
// bytes, the sub-command twice, 0, and the count. The count is in words for a read and in bytes
// for a write.
Bytes BlockHeader(std::uint8_t station, std::uint16_t adr, std::uint8_t sub, std::uint8_t count) {
    return {station, kBlockFunction, Hi(adr), Lo(adr), kF18Guard1, kF18Guard2, sub, sub, 0x00, count};
}

}  // namespace

// Each byte is XORed into the low end of the register, followed by eight right shifts that XOR in
// 0xA001 whenever the bit shifted out was 1; an empty span gives 0xFFFF.
std::uint16_t Crc16(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

Bytes WithCrc(std::span<const std::uint8_t> frame) {
    Bytes out(frame.begin(), frame.end());
    const std::uint16_t crc = Crc16(frame);
    // A CRC of 0x1234 goes out as 0x34 then 0x12.
    out.push_back(Lo(crc));
    out.push_back(Hi(crc));
    return out;
}

Bytes ModelReadRequest(std::uint8_t station) {
    // The expected reply is 13 bytes: station, function and byte count, then four registers of two
    // bytes each, then the CRC.
    return {station, kReadInputRegisters, 0x00, 0x10, 0x00, 0x04};
}

Bytes FixCommandRequest(std::uint8_t station) {
    return {station, kWriteSingleRegister, 0x00, 0x00, 0x00, 0x01};
}

Bytes FixPollRequest(std::uint8_t station) {
    return {station, kReadHoldingRegisters, 0x00, 0x00, 0x00, 0x01};
}

Bytes BlockReadRequest(std::uint8_t station, std::uint16_t adr, std::uint8_t words) {
    return BlockHeader(station, adr, kSubRead, words);
}

Bytes BlockWriteRequest(std::uint8_t station, std::uint16_t adr, std::span<const std::uint8_t> data) {
    // The count byte is only the data size up to 255; the header limits a write to 60 bytes.
    Bytes out = BlockHeader(station, adr, kSubWrite, static_cast<std::uint8_t>(data.size()));
    out.reserve(out.size() + data.size());
    for (std::uint8_t b : data) out.push_back(b);
    return out;
}

CommErr ClassifyReply(std::span<const std::uint8_t> reply, std::size_t rxLen) {
    const std::size_t n = reply.size();
    if (n == 0) return CommErr::NoReply;
    // One or two bytes cannot hold a CRC over at least one byte before it.
    if (n < 3) return CommErr::BadCheck;
    const std::uint16_t crc = Crc16(reply.first(n - 2));
    if (reply[n - 2] != Lo(crc) || reply[n - 1] != Hi(crc)) return CommErr::BadCheck;
    // This test comes after the CRC check, so a 5-byte reply with a bad CRC counts as BadCheck,
    // not as an exception.
    if (n == 5) return CommErr::Exception;
    // For example, a read of 60 words expects 2 * 60 + 5 = 125 bytes.
    if (n != rxLen) return CommErr::WrongLength;
    return CommErr::Ok;
}

std::string ModelFromReply(std::span<const std::uint8_t> reply) {
    std::string code;
    // Each register comes high byte first after the 3-byte head, so byte 4 is the low byte of
    // register 16. A shorter reply yields fewer characters.
    for (std::size_t i : {4u, 6u, 8u, 10u}) {
        if (i < reply.size()) code.push_back(static_cast<char>(reply[i]));
    }
    return code;
}

std::optional<std::span<const std::uint8_t>> BlockReadData(std::span<const std::uint8_t> reply, int words) {
    const std::size_t count = 2 * static_cast<std::size_t>(words);
    // Byte 2 is read only after the length test, so the reply has at least 5 bytes. For 60 words
    // the reply must be 125 bytes with byte 2 equal to 120, and the data is bytes 3 to 122.
    if (reply.size() != BlockReadReplyLen(words) || reply[2] != count) return std::nullopt;
    return reply.subspan(3, count);
}

bool FixDone(std::span<const std::uint8_t> reply) {
    // Byte 3 is the high byte and byte 4 the low byte of register 0.
    return reply.size() > 4 && reply[4] == 0;
}

}  // namespace vq
