// Prints one "name value" line per figure. wait_cpu_ratio: CPU time over wall time of the whole
// process while a FIX sits in its 6 s pause inside a protocol tick, with the main window and the
// progress dialog open and the protocol timer firing every 100 ms, as in the program.
// modbus_upload_floor_ratio: wall time of a MODBUS upload of a full 680-byte region from the
// simulator at 38400 baud over the time its specified waits alone take for the same exchanges (per
// exchange the first wait TxLen/100 + 0.1 s and one settle step of 0.03 s); the median of three.
// own_upload_floor_ratio and its companions: see OwnUploadBench.h.

#include <sys/resource.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "OwnUploadBench.h"
#include "SimProcess.h"
#include "comm/ModbusEngine.h"
#include "comm/ProtocolTick.h"
#include "comm/ui/ProgressDialog.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtSerialPort.h"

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

// Counts the frames sent and the first-wait and settle floor they impose.
class CountingPort final : public vq::SerialPort {
public:
    explicit CountingPort(vq::SerialPort& inner) : inner_(inner) {}
    void SetCommPort(int port) override { inner_.SetCommPort(port); }
    int CommPort() const override { return inner_.CommPort(); }
    void SetSettings(const std::string& s) override { inner_.SetSettings(s); }
    std::string Settings() const override { return inner_.Settings(); }
    bool Open() override { return inner_.Open(); }
    bool IsOpen() const override { return inner_.IsOpen(); }
    void Close() override { inner_.Close(); }
    bool Write(std::span<const std::uint8_t> bytes) override {
        floorSeconds += static_cast<double>(static_cast<float>(bytes.size()) / 100.0f + 0.1f) + 0.03;
        ++frames;
        return inner_.Write(bytes);
    }
    std::size_t BytesWaiting() override { return inner_.BytesWaiting(); }
    vq::Bytes ReadAll() override { return inner_.ReadAll(); }
    void DiscardInput() override { inner_.DiscardInput(); }
    std::string ErrorText() const override { return inner_.ErrorText(); }
    double floorSeconds = 0;
    int frames = 0;

private:
    vq::SerialPort& inner_;
};

class CountingPrompter final : public vq::Prompter {
public:
    vq::Answer Ask(const vq::Prompt&) override {
        ++shown;
        return vq::Answer::Ok;
    }
    int shown = 0;
};

struct UploadFigures {
    double ratio = -1;
    double wall = 0;
    double floor = 0;
    double cpuRatio = -1;
    int frames = 0;
};

UploadFigures BenchModbusUpload() {
    UploadFigures best;
    vq::test::SimProcess sim;
    if (!sim.Start({QStringLiteral("--gap-ms"), QStringLiteral("10")})) {
        std::fprintf(stderr, "vq_bench: the simulator did not start\n");
        return best;
    }
    qputenv("VQ_COM1", sim.Device().toLocal8Bit());
    vq::Program prog;
    prog.Cur().STNO = 1;
    prog.Cur().StartAdr = 0x200;
    prog.Cur().EndAdr = 0x200 + vq::kImageSize;
    vq::QtClock clock;
    vq::QtSerialPort real;
    real.SetCommPort(1);
    real.SetSettings("38400,N,8,1");
    CountingPrompter prompter;
    std::vector<UploadFigures> runs;
    for (int i = 0; i < 3; ++i) {
        CountingPort port(real);
        vq::ModbusEngine engine(prog, port, clock, prompter);
        const double cpu0 = CpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        const bool ok = engine.UpL();
        UploadFigures f;
        f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        f.cpuRatio = (CpuSeconds() - cpu0) / f.wall;
        f.floor = port.floorSeconds;
        f.frames = port.frames;
        f.ratio = ok && prompter.shown == 0 ? f.wall / f.floor : -1;
        runs.push_back(f);
    }
    std::sort(runs.begin(), runs.end(), [](const UploadFigures& a, const UploadFigures& b) { return a.ratio < b.ratio; });
    return runs[1];
}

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

    const UploadFigures up = BenchModbusUpload();
    std::printf("modbus_upload_floor_ratio %.4f\n", up.ratio);
    std::printf("modbus_upload_wall_s %.3f\n", up.wall);
    std::printf("modbus_upload_floor_s %.3f\n", up.floor);
    std::printf("modbus_upload_frames %d\n", up.frames);
    std::printf("modbus_upload_cpu_ratio %.4f\n", up.cpuRatio);

    BenchOwnUpload();
    return 0;
}
