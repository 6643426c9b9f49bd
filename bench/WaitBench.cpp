/*
 * Measures how much CPU the process uses while a FIX waits out its 6 s pause inside a protocol
 * tick, with a window, the progress dialog and a 100 ms protocol timer live, as in the program. A
 * zero-delay single shot calls ModTimerProc once with ReqFix set, which reaches PauseEngine::Fix.
 * Fix times WaitSec(6.0) in wall and CPU seconds. Meanwhile the timer keeps firing, counting its
 * firings and sampling the progress bar. Once the tick returns, the application quits and the
 * figures print.
 */
#include "WaitBench.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "BenchSupport.h"
#include "comm/ProtocolTick.h"
#include "comm/Waits.h"
#include "comm/ui/ProgressDialog.h"
#include "platform/qt/QtClock.h"

namespace {

using vq::bench::CpuSeconds;

// An engine whose FIX is only its pause.
class PauseEngine final : public vq::ProtocolEngine {
public:
    // The other engine calls return fixed values and do no I/O.
    explicit PauseEngine(vq::Clock& clock) : clock_(clock) {}
    std::string ReadModel() override { return {}; }
    bool UpL() override { return false; }
    int DwnL(bool) override { return 1; }
    void Fix() override {
        const double cpu0 = CpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        vq::WaitSec(clock_, 6.0);
        wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        cpuSeconds = CpuSeconds() - cpu0;
    }
    double wallSeconds = 0;
    double cpuSeconds = 0;

private:
    vq::Clock& clock_;
};

}  // namespace

void BenchWait() {
    QMainWindow main;
    main.setCentralWidget(new QLabel(QStringLiteral("VQ Loader")));
    main.resize(800, 600);
    main.show();

    vq::Program prog;
    vq::QtClock clock;
    vq::ProgressDialog dialog(prog);
    PauseEngine engine(clock);
    vq::bench::CountingPrompter prompter;
    int firings = 0;
    int barAtEnd = 0;
    QTimer protocolTimer;
    QObject::connect(&protocolTimer, &QTimer::timeout, [&] {
        ++firings;
        // barAtEnd keeps the last value read while the dialog is loaded, so it holds the bar's
        // value at the latest firing.
        if (dialog.IsLoaded()) barAtEnd = dialog.Bar()->value();
        vq::ModTimerProc(prog, engine, dialog, prompter);  // nested in the pause: does nothing
    });
    protocolTimer.start(100);

    prog.xfer.ReqFix = true;
    QTimer::singleShot(0, [&] {
        // The count is reset when this tick starts, so it covers only the firings from here on.
        firings = 0;
        vq::ModTimerProc(prog, engine, dialog, prompter);
        // quit is called after ModTimerProc returns, so exec ends once the pause is over.
        QApplication::quit();
    });
    QApplication::exec();

    std::printf("wait_cpu_ratio %.4f\n",
                engine.wallSeconds > 0 ? engine.cpuSeconds / engine.wallSeconds : -1.0);
    std::printf("wait_wall_s %.3f\n", engine.wallSeconds);
    std::printf("wait_cpu_s %.4f\n", engine.cpuSeconds);
    std::printf("protocol_timer_firings %d\n", firings);
    std::printf("progress_bar_value %d\n", barAtEnd);
}
