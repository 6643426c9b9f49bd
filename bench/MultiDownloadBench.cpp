/*
 * Times one multi-station download through its dialog against a simulator serving stations 1, 2
 * and 5. It prints the ratio of wall time to the floor of its waits, along with the raw wall time,
 * floor and frame count. The main window is disabled while the dialog is open, and the dialog's
 * callback re-enables it. After three stations are checked, the recorded frames and box count are
 * cleared, and the Down Load click is timed as the whole transfer.
 */
#include "MultiDownloadBench.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <chrono>
#include <cstdio>

#include "BenchSupport.h"
#include "ModbusProgram.h"
#include "loader/ui/MultiDwnDialog.h"

namespace {

// Yes to the confirmation, OK to the end; any other box is counted as a failure of the run.
class RunPrompter final : public vq::Prompter {
public:
    // YesNo boxes get Yes and all others get Ok, so the confirmation goes ahead. shown counts
    // every box for the check after the run.
    vq::Answer Ask(const vq::Prompt& p) override {
        ++shown;
        return p.buttons == vq::Buttons::YesNo ? vq::Answer::Yes : vq::Answer::Ok;
    }
    int shown = 0;
};

}  // namespace

void BenchMultiDownload() {
    using namespace vq;
    RunPrompter prompter;
    bench::ModbusProgram program(prompter);
    if (!program.Start("multi_download_floor_ratio", {QStringLiteral("--stations"), QStringLiteral("1,2,5")}))
        return;
    MainWindow& main = program.Main();
    test::RecordingPort& port = program.Port();

    main.SetMainEnabled(false);
    MultiDwnDialog dlg(
        program.prog, prompter, program.clock, program.Form(), [&main] { main.SetMainEnabled(true); }, &main);
    dlg.show();
    // Three stations are checked, one per station the simulator was started with.
    for (int slot : {0, 1, 4}) dlg.Check1(slot)->click();
    QApplication::processEvents();

    prompter.shown = 0;
    port.written.clear();
    const auto t0 = std::chrono::steady_clock::now();
    dlg.Command1()->click();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The floor starts from the final wait and adds each recorded frame's floor.
    double floor = kMultiFinalWaitSec;
    for (const Bytes& frame : port.written) floor += bench::ModbusFrameFloorSeconds(frame.size());
    // A good run needs exactly two boxes, the confirmation and the end, and every checked slot's
    // lamp at kOk; otherwise the ratio prints -1.
    bool ok = prompter.shown == 2;
    for (int slot : {0, 1, 4}) ok = ok && dlg.Lamp(slot) == lamp::kOk;
    std::printf("multi_download_floor_ratio %.4f\n", ok ? wall / floor : -1.0);
    std::printf("multi_download_wall_s %.3f\n", wall);
    std::printf("multi_download_floor_s %.3f\n", floor);
    std::printf("multi_download_frames %zu\n", port.written.size());
    dlg.Command3()->click();
}
