#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include "platform/qt/QtClock.h"
#include "platform/qt/QtSerialPort.h"

namespace vq {
namespace {

// A pty pair: the port under test opens the slave by name through VQ_COMn; the test plays the
// device on the master.
class Pty {
public:
    Pty() {
        char name[256] = {};
        ok_ = ::openpty(&master_, &slave_, name, nullptr, nullptr) == 0;
        name_ = name;
    }
    ~Pty() {
        if (ok_) {
            ::close(master_);
            ::close(slave_);
        }
    }
    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] const std::string& name() const { return name_; }

    void Send(const Bytes& b) const {
        ASSERT_EQ(::write(master_, b.data(), b.size()), static_cast<ssize_t>(b.size()));
    }

    // What has reached the device within a second.
    Bytes Receive(std::size_t n) const {
        Bytes out;
        while (out.size() < n) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0) break;
            std::uint8_t buf[256];
            const ssize_t got = ::read(master_, buf, sizeof buf);
            if (got <= 0) break;
            out.insert(out.end(), buf, buf + got);
        }
        return out;
    }

private:
    bool ok_ = false;
    int master_ = -1;
    int slave_ = -1;
    std::string name_;
};

// Polls like the engines do, on the real clock, until n bytes wait or a second has passed.
std::size_t WaitForBytes(QtSerialPort& port, QtClock& clock, std::size_t n) {
    const double deadline = clock.Now() + 1.0;
    while (port.BytesWaiting() < n && clock.Now() < deadline) clock.WaitUntil(clock.Now() + 0.01);
    return port.BytesWaiting();
}

TEST(QtSerialPort, TalksToADeviceOnAPty) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    qputenv("VQ_COM1", QByteArray::fromStdString(pty.name()));
    QtClock clock;
    QtSerialPort port;
    port.SetCommPort(1);
    port.SetSettings("19200,E,8,1");
    ASSERT_TRUE(port.Open()) << port.ErrorText();
    EXPECT_TRUE(port.IsOpen());

    const Bytes request{0x01, 0x04, 0x00, 0x10, 0x0D, 0x0A, 0xFF, 0x00};
    EXPECT_TRUE(port.Write(request));
    EXPECT_EQ(pty.Receive(request.size()), request);  // raw: no byte changed on the way

    const Bytes reply{0x01, 0x04, 0x08, 0x0D, 0x11, 0x13, 0x00, 0xFF};
    pty.Send(reply);
    EXPECT_EQ(WaitForBytes(port, clock, reply.size()), reply.size());
    EXPECT_EQ(port.ReadAll(), reply);
    EXPECT_EQ(port.BytesWaiting(), 0u);

    // A late reply is dropped before the next request.
    pty.Send({0xAA, 0xBB, 0xCC});
    EXPECT_EQ(WaitForBytes(port, clock, 3), 3u);
    port.DiscardInput();
    EXPECT_EQ(port.BytesWaiting(), 0u);
    EXPECT_TRUE(port.ReadAll().empty());

    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.Write(request));
    qunsetenv("VQ_COM1");
}

TEST(QtSerialPort, ChoosingAnotherPortWhileOpenMovesTheNextExchange) {
    Pty first;
    Pty second;
    ASSERT_TRUE(first.ok() && second.ok());
    qputenv("VQ_COM1", QByteArray::fromStdString(first.name()));
    qputenv("VQ_COM2", QByteArray::fromStdString(second.name()));
    QtSerialPort port;
    ASSERT_TRUE(port.Open()) << port.ErrorText();
    port.SetCommPort(2);
    ASSERT_TRUE(port.Open()) << port.ErrorText();
    EXPECT_TRUE(port.Write(Bytes{0x42}));
    EXPECT_EQ(second.Receive(1), Bytes{0x42});
    port.Close();
    qunsetenv("VQ_COM1");
    qunsetenv("VQ_COM2");
}

// A port that cannot be opened is a failure with a reason, and every call on it stays harmless.
TEST(QtSerialPort, PortThatCannotBeOpenedFailsClearly) {
    qputenv("VQ_COM5", "/nonexistent/ttyVQ");
    QtSerialPort port;
    port.SetCommPort(5);
    EXPECT_FALSE(port.Open());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_NE(port.ErrorText().find("COM5"), std::string::npos) << port.ErrorText();
    EXPECT_NE(port.ErrorText().find("/nonexistent/ttyVQ"), std::string::npos) << port.ErrorText();
    EXPECT_FALSE(port.Write(Bytes{0x01}));
    EXPECT_EQ(port.BytesWaiting(), 0u);
    EXPECT_TRUE(port.ReadAll().empty());
    port.DiscardInput();
    port.Close();
    qunsetenv("VQ_COM5");

    Pty pty;
    ASSERT_TRUE(pty.ok());
    qputenv("VQ_COM1", QByteArray::fromStdString(pty.name()));
    QtSerialPort holder;
    ASSERT_TRUE(holder.Open()) << holder.ErrorText();
    port.SetCommPort(1);
    EXPECT_FALSE(port.Open());  // held by another
    EXPECT_NE(port.ErrorText().find(pty.name()), std::string::npos) << port.ErrorText();
    holder.Close();
    port.SetSettings("9600,X,8,1");
    EXPECT_FALSE(port.Open());
    EXPECT_FALSE(port.ErrorText().empty());
    qunsetenv("VQ_COM1");
}

TEST(QtSerialPort, DeviceNames) {
    qunsetenv("VQ_COM3");
    EXPECT_EQ(QtSerialPort::DeviceFor(3), "/dev/ttyS2");
    qputenv("VQ_COM3", "/dev/ttyUSB0");
    EXPECT_EQ(QtSerialPort::DeviceFor(3), "/dev/ttyUSB0");
    qunsetenv("VQ_COM3");
}

}  // namespace
}  // namespace vq
