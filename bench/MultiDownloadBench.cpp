#include "MultiDownloadBench.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "BenchSupport.h"
#include "RecordingPort.h"
#include "SimProcess.h"
#include "app/ui/AppHost.h"
#include "app/ui/MainWindow.h"
#include "loader/DefLoader.h"
#include "loader/ui/MultiDwnDialog.h"
#include "params/FormDisplay.h"
#include "params/ui/ParamForm.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtSerialPort.h"

namespace {

// Yes to the confirmation, OK to the end; any other box is counted as a failure of the run.
class RunPrompter final : public vq::Prompter {
public:
    vq::Answer Ask(const vq::Prompt& p) override {
        ++shown;
        return p.buttons == vq::Buttons::YesNo ? vq::Answer::Yes : vq::Answer::Ok;
    }
    int shown = 0;
};

}  // namespace

void BenchMultiDownload() {
    using namespace vq;
    test::SimProcess sim;
    if (!sim.Start({QStringLiteral("--definition"), QStringLiteral(VQ_SOURCE_DIR "/data/VQMM512.dat"),
                    QStringLiteral("--stations"), QStringLiteral("1,2,5"), QStringLiteral("--gap-ms"),
                    QStringLiteral("10")})) {
        std::fprintf(stderr, "vq_bench: the simulator did not start\n");
        return;
    }
    qputenv("VQ_COM1", sim.Device().toLocal8Bit());
    QTemporaryDir dir;
    Program prog;
    prog.settings.ModbusMode = true;
    prog.settings.StartDir = VQ_SOURCE_DIR "/data";
    prog.settings.DefFileName = kDefFileName;
    RunPrompter prompter;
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
        std::printf("multi_download_floor_ratio failed: the definition did not load\n");
        return;
    }
    MainWindow& main = *host.MainForm();
    ParamForm& form = *main.ParaForm();
    main.ShowChild(ChildKind::ParameterForm);
    QApplication::processEvents();

    main.SetMainEnabled(false);
    MultiDwnDialog dlg(
        prog, prompter, clock, form, [&main] { main.SetMainEnabled(true); }, &main);
    dlg.show();
    for (int slot : {0, 1, 4}) dlg.Check1(slot)->click();
    QApplication::processEvents();

    prompter.shown = 0;
    port.written.clear();
    const auto t0 = std::chrono::steady_clock::now();
    dlg.Command1()->click();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double floor = kMultiFinalWaitSec;
    for (const Bytes& frame : port.written) floor += bench::ModbusFrameFloorSeconds(frame.size());
    bool ok = prompter.shown == 2;
    for (int slot : {0, 1, 4}) ok = ok && dlg.Lamp(slot) == lamp::kOk;
    std::printf("multi_download_floor_ratio %.4f\n", ok ? wall / floor : -1.0);
    std::printf("multi_download_wall_s %.3f\n", wall);
    std::printf("multi_download_floor_s %.3f\n", floor);
    std::printf("multi_download_frames %zu\n", port.written.size());
    dlg.Command3()->click();
    main.Unload();
}
