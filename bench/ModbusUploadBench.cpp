/*
 * Runs a MODBUS upload three times against the simulator through a recording wrapper over a real
 * serial port, and prints every figure of the median run. MedianUpload starts the simulator and
 * points COM1 at its device. It sets station 1's range to kImageSize bytes from 0x200. Each run
 * gets a fresh RecordingPort and ModbusEngine, so port.written holds only that run's frames.
 * BenchModbusUpload prints the five fields of the chosen run.
 */
#include "ModbusUploadBench.h"

#include <QByteArray>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "RecordingPort.h"
#include "SimProcess.h"
#include "comm/ModbusEngine.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtSerialPort.h"

namespace {

using vq::bench::CpuSeconds;

// Figures of one run. If the simulator does not start, the defaults are returned, so ratio and
// cpuRatio print -1 and the rest print 0.
struct UploadFigures {
    double ratio = -1;
    double wall = 0;
    double floor = 0;
    double cpuRatio = -1;
    int frames = 0;
};

UploadFigures MedianUpload() {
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
    vq::bench::CountingPrompter prompter;
    std::vector<UploadFigures> runs;
    for (int i = 0; i < 3; ++i) {
        vq::test::RecordingPort port(real);
        vq::ModbusEngine engine(prog, port, clock, prompter);
        const double cpu0 = CpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        const bool ok = engine.UpL();
        UploadFigures f;
        f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        // CPU time of the whole process, all its threads included, per wall second of the upload.
        f.cpuRatio = (CpuSeconds() - cpu0) / f.wall;
        for (const vq::Bytes& frame : port.written)
            f.floor += vq::bench::ModbusFrameFloorSeconds(frame.size());
        f.frames = static_cast<int>(port.written.size());
        // A failed upload, or any box shown, marks the run -1, which sorts it below the successful
        // runs.
        f.ratio = ok && prompter.shown == 0 ? f.wall / f.floor : -1;
        runs.push_back(f);
    }
    std::sort(runs.begin(), runs.end(),
              [](const UploadFigures& a, const UploadFigures& b) { return a.ratio < b.ratio; });
    // Sorted by ratio, index 1 of three is the median run, and every printed field comes from that
    // same run.
    return runs[1];
}

}  // namespace

void BenchModbusUpload() {
    const UploadFigures up = MedianUpload();
    std::printf("modbus_upload_floor_ratio %.4f\n", up.ratio);
    std::printf("modbus_upload_wall_s %.3f\n", up.wall);
    std::printf("modbus_upload_floor_s %.3f\n", up.floor);
    std::printf("modbus_upload_frames %d\n", up.frames);
    std::printf("modbus_upload_cpu_ratio %.4f\n", up.cpuRatio);
}
