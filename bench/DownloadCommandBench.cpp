#include "DownloadCommandBench.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "RecordingPort.h"
#include "SimProcess.h"
#include "app/ui/AppHost.h"
#include "app/ui/MainWindow.h"
#include "comm/Waits.h"
#include "loader/DefLoader.h"
#include "params/ui/ParamForm.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtSerialPort.h"

namespace {

// As the MODBUS bench counts it: the first wait after a frame of n bytes and one settle step.
double FloorSeconds(std::size_t n) {
    return static_cast<double>(static_cast<float>(n) / 100.0f + 0.1f) + 0.03;
}

constexpr double kFixPause = 6.0;

}  // namespace

void BenchDownloadCommand() {
    using namespace vq;
    test::SimProcess sim;
    if (!sim.Start({QStringLiteral("--definition"), QStringLiteral(VQ_SOURCE_DIR "/data/VQMM512.dat"),
                    QStringLiteral("--gap-ms"), QStringLiteral("10"), QStringLiteral("--fix-polls"),
                    QStringLiteral("0")})) {
        std::fprintf(stderr, "vq_bench: the simulator did not start\n");
        return;
    }
    qputenv("VQ_COM1", sim.Device().toLocal8Bit());
    QTemporaryDir dir;
    Program prog;
    prog.settings.ModbusMode = true;
    prog.settings.StartDir = VQ_SOURCE_DIR "/data";
    prog.settings.DefFileName = kDefFileName;
    bench::CountingPrompter prompter;
    QtClock clock;
    QtSerialPort real;
    test::RecordingPort port(real);
    AppHostOptions options;
    options.lockPath = dir.filePath(QStringLiteral("lock"));
    AppHost host(prog, prompter, clock, port, options);
    host.LoadMainWindow();
    host.StartProtocolTimer(true);
    host.SetPortSettings("9600,N,8,1");
    host.ShowMainWindow();
    if (!LoadDefAll(prog, prompter, kDefFileName)) {
        std::printf("download_command_floor_ratio failed: the definition did not load\n");
        return;
    }
    prog.Cur().Model.Set("M512");
    MainWindow& main = *host.MainForm();
    main.ParaForm();
    main.ShowChild(ChildKind::ParameterForm);
    QApplication::processEvents();

    std::vector<double> ratios;
    for (int run = 0; run < 3; ++run) {
        WaitSec(clock, 0.03 * run + 0.02);
        port.written.clear();
        prompter.shown = 0;
        const auto t0 = std::chrono::steady_clock::now();
        main.DoDwnL();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        double floor = kFixPause;
        for (const Bytes& frame : port.written) floor += FloorSeconds(frame.size());
        // One box: the confirmation. Any other would be a failure.
        const bool ok = prog.xfer.XferOK && prompter.shown == 1;
        ratios.push_back(ok ? wall / floor : -1);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("download_command_floor_ratio %.4f\n", ratios[1]);
    main.Unload();
}
