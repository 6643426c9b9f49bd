#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/SerialPort.h"

namespace vq::test {

// Forwards to the real port and keeps every frame written.
class RecordingPort final : public SerialPort {
public:
    explicit RecordingPort(SerialPort& inner) : inner_(inner) {}
    void SetCommPort(int port) override { inner_.SetCommPort(port); }
    int CommPort() const override { return inner_.CommPort(); }
    void SetSettings(const std::string& s) override { inner_.SetSettings(s); }
    std::string Settings() const override { return inner_.Settings(); }
    bool Open() override { return inner_.Open(); }
    bool IsOpen() const override { return inner_.IsOpen(); }
    void Close() override { inner_.Close(); }
    bool Write(std::span<const std::uint8_t> bytes) override {
        written.emplace_back(bytes.begin(), bytes.end());
        const bool ok = inner_.Write(bytes);
        if (onWrite) onWrite(written.size());
        return ok;
    }
    std::size_t BytesWaiting() override { return inner_.BytesWaiting(); }
    Bytes ReadAll() override { return inner_.ReadAll(); }
    void DiscardInput() override { inner_.DiscardInput(); }
    std::string ErrorText() const override { return inner_.ErrorText(); }

    std::vector<Bytes> written;
    // Runs after each frame has gone out, with the number of frames so far.
    std::function<void(std::size_t)> onWrite;

private:
    SerialPort& inner_;
};

}  // namespace vq::test
