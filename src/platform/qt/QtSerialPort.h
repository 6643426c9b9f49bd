#pragma once

#include <QSerialPort>
#include <QString>

#include "platform/SerialPort.h"

namespace vq {

// The serial port on QSerialPort. "COMn" is the device named by the environment variable VQ_COMn
// when it is set (a pty, a USB adapter), else /dev/ttyS<n-1> on Linux and COMn on Windows.
class QtSerialPort final : public SerialPort {
public:
    void SetCommPort(int port) override { commPort_ = port; }
    int CommPort() const override { return commPort_; }
    std::string PortName() const override;
    void SetSettings(const std::string& settings) override;
    std::string Settings() const override { return settings_; }

    bool Open() override;
    bool IsOpen() const override { return port_.isOpen(); }
    void Close() override;
    bool Write(std::span<const std::uint8_t> bytes) override;
    std::size_t BytesWaiting() override;
    Bytes ReadAll() override;
    void DiscardInput() override;
    std::string ErrorText() const override { return error_; }

    [[nodiscard]] static QString DeviceFor(int commPort);
    [[nodiscard]] static bool IsPseudoTerminal(const QString& device);

private:
    bool ApplySettings();
    [[nodiscard]] std::string Describe(const QString& reason) const;

    int commPort_ = 1;
    std::string settings_ = "9600,N,8,1";
    std::string error_;
    QString device_;  // the device the port was last opened on
    QSerialPort port_;
};

// "19200,E,8,1" into its parts; false when the text is not of that form.
struct LineSettings {
    qint32 baud = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};
[[nodiscard]] bool ParseLineSettings(const std::string& text, LineSettings& out);

}  // namespace vq
