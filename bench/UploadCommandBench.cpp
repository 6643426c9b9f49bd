#include "UploadCommandBench.h"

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
#include "loader/Upload.h"
#include "params/FormDisplay.h"
#include "params/ParaMask.h"
#include "params/ui/ParamForm.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtSerialPort.h"

namespace {

template <typename T>
T Median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

void BenchUploadCommand() {
    using namespace vq;
    test::SimProcess sim;
    if (!sim.Start({QStringLiteral("--definition"), QStringLiteral(VQ_SOURCE_DIR "/data/VQMM512.dat"),
                    QStringLiteral("--gap-ms"), QStringLiteral("10")})) {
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
        std::printf("upload_command_floor_ratio failed: the definition did not load\n");
        return;
    }
    MainWindow& main = *host.MainForm();
    ParamForm& form = *main.ParaForm();
    main.ShowChild(ChildKind::ParameterForm);
    QApplication::processEvents();

    std::vector<double> ratios;
    for (int run = 0; run < 5; ++run) {
        // A technician's click falls anywhere in the tick's period: the runs start spread over it.
        WaitSec(clock, 0.02 * run + 0.01);
        port.written.clear();
        prompter.shown = 0;
        const auto t0 = std::chrono::steady_clock::now();
        UpLMain(prog, prompter, clock, main, form);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        double floor = 0;
        for (const Bytes& frame : port.written) floor += bench::ModbusFrameFloorSeconds(frame.size());
        const bool ok = prog.Cur().UpLoaded && prompter.shown == 1 && floor > 0;
        ratios.push_back(ok ? wall / floor : -1);
    }
    std::printf("upload_command_floor_ratio %.4f\n", Median(ratios));

    std::vector<double> refill;
    for (int run = 0; run < 21; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        Form1ParaDisplay(prog, form);
        ParaMaskDisplay(prog, form);
        refill.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::printf("form_refill_ms %.2f\n", Median(refill));
    main.Unload();
}
