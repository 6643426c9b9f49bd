/*
 * Runs the Modbus engine against a pymodbus server script over a socat pty pair, and skips when
 * python3, pymodbus or socat is absent. PtyPair starts socat and collects the two pty device names
 * from its stderr. StartServer then launches the server on end 0 and points comm port 2 at end 1
 * through VQ_COM2, and it must run before any engine call. Each test checks the frames
 * RecordingPort logged, and TearDown and PtyPair's destructor stop both processes.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <memory>

#include "ScriptedPrompter.h"
#include "core/Messages.h"
#include "core/Program.h"
#include "comm/ModbusEngine.h"
#include "comm/ModbusFrames.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtSerialPort.h"
#include "test_modbus_support.h"

namespace vq {
namespace {

using test::RecordingPort;
using test::ScriptedPrompter;

constexpr const char* kPython = "/usr/bin/python3";  // Debian's pymodbus belongs to this interpreter

// Reads lines from one channel of a process until `done` says so or the deadline passes.
bool ReadLinesUntil(QProcess& p, QProcess::ProcessChannel channel, int ms,
                    const std::function<bool(const QString&)>& done) {
    // Selecting the channel first makes canReadLine and readLine below work on the chosen stream,
    // not on whichever one is current.
    p.setReadChannel(channel);
    QDeadlineTimer deadline(ms);
    for (;;) {
        while (p.canReadLine()) {
            // Each line is trimmed before `done` sees it, so the trailing newline never affects a
            // match.
            if (done(QString::fromLocal8Bit(p.readLine()).trimmed())) return true;
        }
        // Buffered lines are drained before this check, so output written just before the process
        // exited is still seen.
        if (deadline.hasExpired() || p.state() == QProcess::NotRunning) return false;
        // Waits at most the time left, so the whole loop keeps to the single deadline and not to
        // `ms` per wait.
        p.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
}

void Stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();  // its own PID only
    // A process that ignores the terminate request gets 3 s, then is killed and given 3 s more.
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

// A pty pair from socat: the server on one end, the engine on the other.
class PtyPair {
public:
    ~PtyPair() { Stop(socat_); }
    bool Start(QString& why) {
        // With -d -d socat reports each pty it creates as "PTY is <device>" on stderr, and only
        // then starts relaying.
        socat_.start(QStringLiteral("socat"),
                     {QStringLiteral("-d"), QStringLiteral("-d"), QStringLiteral("pty,raw,echo=0"),
                      QStringLiteral("pty,raw,echo=0")});
        const QRegularExpression pty(QStringLiteral("PTY is (\\S+)"));
        const bool ok = ReadLinesUntil(socat_, QProcess::StandardError, 5000, [&](const QString& line) {
            const auto m = pty.match(line);
            if (m.hasMatch()) ends_ << m.captured(1);
            // The relay-loop line comes after both PTY lines, so reading stops only once both
            // names are collected.
            return line.contains(QStringLiteral("starting data transfer loop"));
        });
        // A timeout and a pty count other than two fail the same way, with one reason.
        if (!ok || ends_.size() != 2) why = QStringLiteral("socat gave no pty pair");
        return ok && ends_.size() == 2;
    }
    // QStringList::value gives an empty string for an index outside the two ends.
    QString End(int i) const { return ends_.value(i); }

private:
    QProcess socat_;
    QStringList ends_;
};

bool PymodbusMissing(QString& why) {
    if (!QFileInfo::exists(QString::fromLatin1(kPython))) {
        why = QStringLiteral("no /usr/bin/python3");
        return true;
    }
    // QProcess::execute returns the exit code, or a negative value if the interpreter cannot
    // start, and either one counts as missing.
    if (QProcess::execute(QString::fromLatin1(kPython),
                          {QStringLiteral("-c"), QStringLiteral("import pymodbus")}) != 0) {
        why = QStringLiteral("python3-pymodbus is not installed");
        return true;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) {
        why = QStringLiteral("socat is not installed");
        return true;
    }
    return false;
}

// The engine against pymodbus, a MODBUS server we did not write, for the standard function codes.
class ModbusPymodbusTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString why;
        // A skip from SetUp still runs TearDown, where Stop returns at once because the server
        // never started.
        if (PymodbusMissing(why)) GTEST_SKIP() << why.toStdString();
        test::NumberedMessages(prog);
        prog.Cur().STNO = 1;
    }
    void TearDown() override { Stop(server_); }

    // fixDoneAfter goes to the script: 3 lets the FIX command and three polls finish, while 0
    // leaves every poll unfinished.
    void StartServer(int fixDoneAfter) {
        QString why;
        ASSERT_TRUE(pty_.Start(why)) << why.toStdString();
        server_.start(QString::fromLatin1(kPython),
                      {QStringLiteral(VQ_SOURCE_DIR "/tests/peers/pymodbus_controller.py"), pty_.End(0),
                       QStringLiteral("--fix-done-after"), QString::number(fixDoneAfter)});
        const bool ready = ReadLinesUntil(server_, QProcess::StandardOutput, 20000, [](const QString& line) {
            return line == QStringLiteral("ready");
        });
        // If "ready" never appears, the server's stderr is printed with the failure.
        ASSERT_TRUE(ready) << server_.readAllStandardError().toStdString();
        // The variable is set before SetCommPort(2), so the real port takes the engine's pty end
        // as comm port 2.
        qputenv("VQ_COM2", pty_.End(1).toLocal8Bit());
        real_.SetCommPort(2);
        real_.SetSettings("9600,N,8,1");
    }

    Program prog;
    QtClock clock;
    QtSerialPort real_;
    // Declared after real_, so the wrapped port exists before RecordingPort is constructed around
    // it.
    RecordingPort port{real_};
    ScriptedPrompter prompts;
    PtyPair pty_;
    QProcess server_;
};

TEST_F(ModbusPymodbusTest, ModelRead) {
    StartServer(1);
    ModbusEngine engine(prog, port, clock, prompts);
    EXPECT_EQ("M512", engine.ReadModel());
    EXPECT_TRUE(prog.xfer.XferOK);
    EXPECT_EQ(CommErr::Ok, prog.xfer.LastErr);
    // The engine closes the port at the end of each transfer.
    EXPECT_FALSE(port.IsOpen());
    // Another station address: the server answers for every unit, the engine takes the reply.
    prog.Cur().STNO = 17;
    EXPECT_EQ("M512", engine.ReadModel());
    // The first byte of the last frame written is the station address.
    EXPECT_EQ(17, port.written.back()[0]);
}

TEST_F(ModbusPymodbusTest, FixCommandThenPollsUntilDone) {
    StartServer(3);
    ModbusEngine engine(prog, port, clock, prompts, ModbusFixTiming{0.2, 51});
    engine.Fix();
    EXPECT_TRUE(prompts.shown.empty());
    // One FIX command followed by three polls, the count the server was started with.
    ASSERT_EQ(4u, port.written.size());
    EXPECT_EQ(WithCrc(FixCommandRequest(1)), port.written[0]);
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(WithCrc(FixPollRequest(1)), port.written[i]);
    EXPECT_EQ(CommErr::Ok, prog.xfer.LastErr);
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(ModbusPymodbusTest, FixNeverDoneAfterAllPolls) {
    StartServer(0);
    ModbusEngine engine(prog, port, clock, prompts, ModbusFixTiming{0.2, 4});
    prompts.Expect(prog.Msg(msg::kFixNotDone) + "\r\n" + kNotStored, Answer::Ok);
    engine.Fix();
    EXPECT_TRUE(prompts.AllConsumed());
    // The FIX command plus four polls, exactly the engine's poll limit, then the not-done message.
    EXPECT_EQ(1u + 4u, port.written.size());
    EXPECT_FALSE(port.IsOpen());
}

}  // namespace
}  // namespace vq
