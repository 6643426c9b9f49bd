#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace vq::test {

// The controller simulator (tools/vqsim) as a child process: started with its arguments, ready once
// it has printed its device, driven through its command channel, stopped by its own process id.
// Nothing here sleeps: every read waits for the simulator's answer line.
class SimProcess {
public:
    SimProcess() = default;
    ~SimProcess() { Stop(); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

#ifdef VQ_SIMULATOR
    static QString DefaultProgram() {
        return QStringLiteral(VQ_SIMULATOR);
    }
#else
    static QString DefaultProgram() {
        return QStringLiteral("vqsim");
    }
#endif

    // False when the simulator did not start or did not name its device in time.
    bool Start(const QStringList& args = {}, const QString& program = DefaultProgram()) {
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_.start(program, args);
        if (!proc_.waitForStarted(kTimeoutMs)) return false;
        device_ = ReadLine();
        return !device_.isEmpty();
    }

    // The pty device the program opens (its VQ_COMn).
    [[nodiscard]] QString Device() const {
        return device_;
    }
    [[nodiscard]] qint64 Pid() const {
        return proc_.processId();
    }

    // One control command; its answer line ("ok", "error ...", "dump ...", ...), or "" on time-out.
    QString Command(const QString& line) {
        proc_.write((line + QLatin1Char('\n')).toUtf8());
        if (!proc_.waitForBytesWritten(kTimeoutMs)) return {};
        return ReadLine();
    }

    // Bytes [from, to) of a station's working memory, or of its stored copy (what a FIX kept).
    // Station 0: the first.
    std::vector<std::uint8_t> Dump(int from, int to, bool stored = false, int station = 0) {
        QString cmd = QStringLiteral("dump %1 %2").arg(from).arg(to);
        if (stored) cmd += QStringLiteral(" stored");
        if (station != 0) cmd += QStringLiteral(" station %1").arg(station);
        const QString line = Command(cmd);
        std::vector<std::uint8_t> out;
        if (!line.startsWith(QLatin1String("dump"))) return out;
        const QByteArray hex = QByteArray::fromHex(line.mid(5).toLatin1());
        out.assign(hex.begin(), hex.end());
        return out;
    }

    void Stop() {
        if (proc_.state() == QProcess::NotRunning) return;
        proc_.write("quit\n");
        proc_.closeWriteChannel();
        if (!proc_.waitForFinished(kTimeoutMs)) {
            proc_.kill();  // by the child's own pid
            proc_.waitForFinished(kTimeoutMs);
        }
    }

private:
    static constexpr int kTimeoutMs = 5000;

    QString ReadLine() {
        while (!proc_.canReadLine()) {
            if (!proc_.waitForReadyRead(kTimeoutMs)) return {};
        }
        return QString::fromUtf8(proc_.readLine()).trimmed();
    }

    QProcess proc_;
    QString device_;
};

}  // namespace vq::test
