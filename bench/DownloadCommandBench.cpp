/*
 * Times the DownLoad command three times against the simulator and prints the median of wall time
 * over the floor of its waits. Before each run the recorded frames and the box count are cleared,
 * so the floor counts only that run's frames. The floor is the FIX pause plus each written frame's
 * floor. A run that failed, or showed other than one box, is recorded as -1.
 */
#include "DownloadCommandBench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "ModbusProgram.h"
#include "comm/ProtocolEngine.h"
#include "comm/Waits.h"

void BenchDownloadCommand() {
    using namespace vq;
    bench::CountingPrompter prompter;
    bench::ModbusProgram program(prompter);
    // The FIX is done at its first poll.
    if (!program.Start("download_command_floor_ratio", {QStringLiteral("--fix-polls"), QStringLiteral("0")}))
        return;
    program.prog.Cur().Model.Set("M512");
    test::RecordingPort& port = program.Port();

    std::vector<double> ratios;
    for (int run = 0; run < 3; ++run) {
        // The offsets are 0.02, 0.05 and 0.08 s, so each run starts at a different point of the
        // tick's period.
        WaitSec(program.clock, 0.03 * run + 0.02);
        port.written.clear();
        prompter.shown = 0;
        const auto t0 = std::chrono::steady_clock::now();
        program.Main().DoDwnL();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        double floor = kFixPauseSec;
        for (const Bytes& frame : port.written) floor += bench::ModbusFrameFloorSeconds(frame.size());
        // One box: the confirmation. Any other would be a failure.
        const bool ok = program.prog.xfer.XferOK && prompter.shown == 1;
        ratios.push_back(ok ? wall / floor : -1);
    }
    std::sort(ratios.begin(), ratios.end());
    // With three sorted entries, index 1 is the median. One failed run (-1) sorts first and the
    // figure still comes from a good run; two failures print -1.
    std::printf("download_command_floor_ratio %.4f\n", ratios[1]);
}
