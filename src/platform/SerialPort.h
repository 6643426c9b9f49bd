#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vq {

using Bytes = std::vector<std::uint8_t>;

// The polled serial port both protocol engines use: no receive events, the engines ask how many
// bytes are waiting and take them all. Choosing the port or the settings neither opens nor closes it.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    virtual void SetCommPort(int port) = 0;  // 1 .. 5, "COM1" .. "COM5"
    [[nodiscard]] virtual int CommPort() const = 0;
    // The chosen port as the user may look for it: "COM1", with the device it stands for where the
    // platform names one ("COM1 (/dev/ttyS0)").
    [[nodiscard]] virtual std::string PortName() const { return "COM" + std::to_string(CommPort()); }
    virtual void SetSettings(const std::string& settings) = 0;  // "9600,N,8,1"
    [[nodiscard]] virtual std::string Settings() const = 0;

    // False when the port cannot be opened; ErrorText() then says why. Never throws.
    virtual bool Open() = 0;
    [[nodiscard]] virtual bool IsOpen() const = 0;
    virtual void Close() = 0;

    // False when the port is not open or the bytes could not be handed to the device.
    virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
    [[nodiscard]] virtual std::size_t BytesWaiting() = 0;
    virtual Bytes ReadAll() = 0;
    // Drops whatever is waiting, so a late reply is not taken for the next one.
    virtual void DiscardInput() = 0;

    [[nodiscard]] virtual std::string ErrorText() const = 0;
};

}  // namespace vq
