#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "FakeClock.h"
#include "platform/SerialPort.h"

namespace vq::test {

// An in-memory serial port on the fake clock. Each request written is handed to `respond`, whose
// reply bytes become readable `delay` seconds later (on the fake clock), one every `gap` seconds
// from there when a gap is given; no reply: nullopt.
class FakeSerialPort final : public SerialPort {
public:
    struct Reply {
        Bytes bytes;
        double delay = 0.01;
        double gap = 0;
    };

    explicit FakeSerialPort(FakeClock& clock) : clock_(clock) {}

    void SetCommPort(int port) override { port_ = port; }
    int CommPort() const override { return port_; }
    void SetSettings(const std::string& s) override { settings_ = s; }
    std::string Settings() const override { return settings_; }

    bool Open() override {
        ++opens;
        if (failOpen) return false;
        open_ = true;
        return true;
    }
    bool IsOpen() const override { return open_; }
    void Close() override {
        if (open_) ++closes;
        open_ = false;
    }

    bool Write(std::span<const std::uint8_t> bytes) override {
        if (!open_) return false;
        if (onWrite) onWrite();
        written.emplace_back(bytes.begin(), bytes.end());
        if (respond) {
            if (std::optional<Reply> r = respond(written.back())) {
                // Bytes arrive in the order of their time on the line: a prompt reply overtakes a
                // late one still on its way.
                double at = clock_.Now() + r->delay;
                for (std::uint8_t b : r->bytes) {
                    const auto pos = std::upper_bound(pending_.begin(), pending_.end(), at,
                                                      [](double t, const Pending& p) { return t < p.at; });
                    pending_.insert(pos, {at, b});
                    at += r->gap;
                }
            }
        }
        return true;
    }

    std::size_t BytesWaiting() override {
        std::size_t n = 0;
        for (const auto& p : pending_) n += p.at <= clock_.Now() ? 1 : 0;
        return n;
    }

    Bytes ReadAll() override {
        Bytes out;
        while (!pending_.empty() && pending_.front().at <= clock_.Now()) {
            out.push_back(pending_.front().byte);
            pending_.pop_front();
        }
        return out;
    }

    void DiscardInput() override {
        ++discards;
        while (!pending_.empty() && pending_.front().at <= clock_.Now()) pending_.pop_front();
    }

    std::string ErrorText() const override { return failOpen ? "cannot open" : ""; }

    std::function<std::optional<Reply>(const Bytes& request)> respond;
    std::function<void()> onWrite;  // before each write on the open port; may throw, as a driver might
    std::vector<Bytes> written;
    bool failOpen = false;
    int opens = 0;
    int closes = 0;
    int discards = 0;

private:
    struct Pending {
        double at;
        std::uint8_t byte;
    };
    FakeClock& clock_;
    int port_ = 1;
    std::string settings_ = "9600,N,8,1";
    bool open_ = false;
    std::deque<Pending> pending_;
};

}  // namespace vq::test
