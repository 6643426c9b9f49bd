/*
 * Times the whole UpLoad command five times against the simulator through ModbusProgram, then
 * times refilling the parameter form from the station record 21 times, and prints the median of
 * each. Before each upload run the recorded frames and the box count are cleared, so the floor
 * counts only that run's frames. The refill runs use the record left by the last upload.
 */
#include "UploadCommandBench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "ModbusProgram.h"
#include "comm/Waits.h"
#include "loader/Upload.h"
#include "params/FormDisplay.h"
#include "params/ParaMask.h"

namespace {

// Takes the vector by value, so sorting leaves the caller's copy untouched. size()/2 picks the
// middle element: index 2 of five, or 10 of 21.
template <typename T>
T Median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

void BenchUploadCommand() {
    using namespace vq;
    bench::CountingPrompter prompter;
    bench::ModbusProgram program(prompter);
    if (!program.Start("upload_command_floor_ratio")) return;
    Program& prog = program.prog;
    QtClock& clock = program.clock;
    test::RecordingPort& port = program.Port();
    MainWindow& main = program.Main();
    ParamForm& form = program.Form();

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
        // A good run needs the station marked uploaded, exactly one box (the confirmation) and at
        // least one frame sent; floor > 0 also keeps the division defined.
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
}
