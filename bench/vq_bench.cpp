// Prints one "name value" line per figure. wait_cpu_ratio: CPU time over wall time of the whole
// process while a FIX sits in its 6 s pause inside a protocol tick, with the main window and the
// progress dialog open and the protocol timer firing every 100 ms, as in the program.

#include <sys/resource.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "comm/ProtocolTick.h"
#include "comm/ui/ProgressDialog.h"
#include "platform/qt/QtClock.h"

namespace {

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// An engine whose FIX is only its pause.
class PauseEngine final : public vq::ProtocolEngine {
public:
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

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QMainWindow main;
    main.setCentralWidget(new QLabel(QStringLiteral("VQ Loader")));
    main.resize(800, 600);
    main.show();

    vq::Program prog;
    vq::QtClock clock;
    vq::ProgressDialog dialog(prog);
    PauseEngine engine(clock);
    int firings = 0;
    int barAtEnd = 0;
    QTimer protocolTimer;
    QObject::connect(&protocolTimer, &QTimer::timeout, [&] {
        ++firings;
        if (dialog.IsLoaded()) barAtEnd = dialog.Bar()->value();
        vq::ModTimerProc(prog, engine, dialog);  // nested in the pause: does nothing
    });
    protocolTimer.start(100);

    prog.xfer.ReqFix = true;
    QTimer::singleShot(0, [&] {
        firings = 0;
        vq::ModTimerProc(prog, engine, dialog);
        QApplication::quit();
    });
    QApplication::exec();

    std::printf("wait_cpu_ratio %.4f\n",
                engine.wallSeconds > 0 ? engine.cpuSeconds / engine.wallSeconds : -1.0);
    std::printf("wait_wall_s %.3f\n", engine.wallSeconds);
    std::printf("wait_cpu_s %.4f\n", engine.cpuSeconds);
    std::printf("protocol_timer_firings %d\n", firings);
    std::printf("progress_bar_value %d\n", barAtEnd);
    return 0;
}
