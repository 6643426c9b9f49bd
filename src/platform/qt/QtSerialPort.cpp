#include "platform/qt/QtSerialPort.h"

#include <QFileInfo>
#include <QStringList>
#include <QtGlobal>

namespace vq {

bool ParseLineSettings(const std::string& text, LineSettings& out) {
    const QStringList parts = QString::fromStdString(text).split(QLatin1Char(','));
    if (parts.size() != 4) return false;
    bool ok = false;
    out.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || out.baud <= 0) return false;
    const QString parity = parts[1].trimmed().toUpper();
    if (parity == QLatin1String("N"))
        out.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("E"))
        out.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("O"))
        out.parity = QSerialPort::OddParity;
    else
        return false;
    const int data = parts[2].trimmed().toInt(&ok);
    if (!ok || data < 5 || data > 8) return false;
    out.dataBits = static_cast<QSerialPort::DataBits>(data);
    const int stop = parts[3].trimmed().toInt(&ok);
    if (!ok || (stop != 1 && stop != 2)) return false;
    out.stopBits = stop == 1 ? QSerialPort::OneStop : QSerialPort::TwoStop;
    return true;
}

bool QtSerialPort::IsPseudoTerminal(const QString& device) {
    return QFileInfo(device).canonicalFilePath().startsWith(QStringLiteral("/dev/pts/"));
}

QString QtSerialPort::DeviceFor(int commPort) {
    const QByteArray fromEnv = qgetenv(("VQ_COM" + std::to_string(commPort)).c_str());
    if (!fromEnv.isEmpty()) return QString::fromLocal8Bit(fromEnv);
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(commPort);
#else
    return QStringLiteral("/dev/ttyS%1").arg(commPort - 1);
#endif
}

void QtSerialPort::SetSettings(const std::string& settings) {
    settings_ = settings;
    // An open line takes new settings at once, as the choice in the menu promises.
    if (port_.isOpen() && !ApplySettings()) port_.close();
}

bool QtSerialPort::ApplySettings() {
    LineSettings line;
    if (!ParseLineSettings(settings_, line)) {
        error_ = "Invalid line settings \"" + settings_ + "\"";
        return false;
    }
    bool set = port_.setBaudRate(line.baud) && port_.setDataBits(line.dataBits) &&
               port_.setStopBits(line.stopBits) && port_.setFlowControl(QSerialPort::NoFlowControl);
    // A pseudo-terminal carries no parity bits and refuses the setting; the line works all the same.
    if (set && !port_.setParity(line.parity))
        set = line.parity != QSerialPort::NoParity && IsPseudoTerminal(device_);
    if (!set) error_ = Describe(port_.errorString());
    return set;
}

std::string QtSerialPort::PortName() const {
    return "COM" + std::to_string(commPort_) + " (" + DeviceFor(commPort_).toStdString() + ")";
}

std::string QtSerialPort::Describe(const QString& reason) const {
    return "COM" + std::to_string(commPort_) + " (" + device_.toStdString() + "): " + reason.toStdString();
}

bool QtSerialPort::Open() {
    error_.clear();
    const QString device = DeviceFor(commPort_);
    if (port_.isOpen()) {
        if (device_ == device) return true;
        // Another port was chosen while this one was open: the next exchange belongs on the new one.
        port_.close();
    }
    LineSettings line;
    if (!ParseLineSettings(settings_, line)) {
        error_ = "Invalid line settings \"" + settings_ + "\"";
        return false;
    }
    device_ = device;
    port_.setPortName(device);
    if (!port_.open(QIODevice::ReadWrite)) {
        error_ = Describe(port_.errorString());
        return false;
    }
    if (!ApplySettings()) {
        port_.close();
        return false;
    }
    port_.clear();
    return true;
}

void QtSerialPort::Close() {
    if (port_.isOpen()) port_.close();
}

bool QtSerialPort::Write(std::span<const std::uint8_t> bytes) {
    if (!port_.isOpen()) return false;
    const auto n =
        port_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    if (n != static_cast<qint64>(bytes.size())) {
        error_ = port_.errorString().toStdString();
        return false;
    }
    // Hand the bytes to the device now; the engines wait for the reply, not for the event loop.
    port_.flush();
    return true;
}

std::size_t QtSerialPort::BytesWaiting() {
    if (!port_.isOpen()) return 0;
    // Pull what the device holds into the buffer without waiting: the count is current even when no
    // event has been handled since the bytes arrived.
    port_.waitForReadyRead(0);
    return static_cast<std::size_t>(port_.bytesAvailable());
}

Bytes QtSerialPort::ReadAll() {
    if (!port_.isOpen()) return {};
    port_.waitForReadyRead(0);
    const QByteArray data = port_.readAll();
    return Bytes(data.begin(), data.end());
}

void QtSerialPort::DiscardInput() {
    if (!port_.isOpen()) return;
    port_.waitForReadyRead(0);
    port_.readAll();
    port_.clear(QSerialPort::Input);
}

}  // namespace vq
