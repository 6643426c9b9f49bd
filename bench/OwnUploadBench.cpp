/*
 * Times one upload of the whole image through the own-protocol engine against the simulator, and
 * compares it with the reply waits that upload must spend. The engine gets the plain serial port
 * with no recording wrapper. So the number of exchanges is read from the simulator's stats reply,
 * and the floor is that count times AdjEngine::kReplyWait.
 */
#include "OwnUploadBench.h"

#include <QRegularExpression>
#include <chrono>
#include <cstdio>

#include "BenchSupport.h"
#include "SimProcess.h"
#include "comm/AdjEngine.h"
#include "core/Messages.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtSerialPort.h"

void BenchOwnUpload() {
    vq::test::SimProcess sim;
    if (!sim.Start({QStringLiteral("--gap-ms"), QStringLiteral("10")})) {
        // A start failure still prints the figure's line, with -1.
        std::printf("own_upload_floor_ratio -1\n");
        return;
    }
    qputenv("VQ_COM1", sim.Device().toLocal8Bit());

    vq::Program prog;
    prog.Cur().StartAdr = 0;
    prog.Cur().EndAdr = vq::kImageSize;
    vq::QtSerialPort port;
    port.SetCommPort(1);
    vq::QtClock clock;
    vq::bench::CountingPrompter prompter;
    vq::AdjEngine engine(prog, port, clock, prompter);

    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = engine.UpL();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("requests=(\\d+)")).match(sim.Command(QStringLiteral("stats")));
    // When the reply has no requests= field, the count is 0, the floor is 0, and the ratio prints
    // -1 rather than dividing by zero.
    const int exchanges = m.hasMatch() ? m.captured(1).toInt() : 0;
    const double floor = exchanges * vq::AdjEngine::kReplyWait;
    // After the run, VQ_COM1 no longer names this simulator's device.
    qunsetenv("VQ_COM1");

    std::printf("own_upload_floor_ratio %.4f\n", ok && floor > 0 ? wall / floor : -1.0);
    std::printf("own_upload_wall_s %.3f\n", wall);
    std::printf("own_upload_exchanges %d\n", exchanges);
}
