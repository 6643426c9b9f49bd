#include "platform/qt/QtSerialPort.h"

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
    if (parity == QLatin1String("N")) out.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("E")) out.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("O")) out.parity = QSerialPort::OddParity;
    else return false;
    const int data = parts[2].trimmed().toInt(&ok);
    if (!ok || data < 5 || data > 8) return false;
    out.dataBits = static_cast<QSerialPort::DataBits>(data);
    const int stop = parts[3].trimmed().toInt(&ok);
    if (!ok || (stop != 1 && stop != 2)) return false;
    out.stopBits = stop == 1 ? QSerialPort::OneStop : QSerialPort::TwoStop;
    return true;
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

bool QtSerialPort::Open() {
    error_.clear();
    if (port_.isOpen()) return true;
    const QString device = DeviceFor(commPort_);
    LineSettings line;
    if (!ParseLineSettings(settings_, line)) {
        error_ = "Invalid line settings \"" + settings_ + "\"";
        return false;
    }
    port_.setPortName(device);
    if (!port_.open(QIODevice::ReadWrite)) {
        error_ = "COM" + std::to_string(commPort_) + " (" + device.toStdString() +
                 "): " + port_.errorString().toStdString();
        return false;
    }
    const bool set = port_.setBaudRate(line.baud) && port_.setParity(line.parity) &&
                     port_.setDataBits(line.dataBits) && port_.setStopBits(line.stopBits) &&
                     port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!set) {
        error_ = "COM" + std::to_string(commPort_) + " (" + device.toStdString() +
                 "): " + port_.errorString().toStdString();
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
    const auto n = port_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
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
