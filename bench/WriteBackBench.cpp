#include "WriteBackBench.h"

#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "ModbusProgram.h"
#include "comm/DownloadImage.h"

void BenchWriteBack() {
    using namespace vq;
    const char* figure = "upload_download_changed_values";
    bench::CountingPrompter prompter;
    bench::ModbusProgram program(prompter);
    if (!program.Start(figure, {QStringLiteral("--off-grid"), QStringLiteral("7"), QStringLiteral("--fix-polls"),
                                QStringLiteral("0")}))
        return;
    MainWindow& main = program.Main();
    const StationRec& st = program.prog.Cur();
    main.DoUpL();
    const std::vector<std::uint8_t> before = program.Sim().Dump(st.StartAdr, st.EndAdr);
    main.DoDwnL();
    const std::vector<std::uint8_t> after = program.Sim().Dump(st.StartAdr, st.EndAdr);
    // Two boxes: the two confirmations. A range report or a failure would add one.
    if (!st.UpLoaded || !program.prog.xfer.XferOK || prompter.shown != 2 || before.size() != after.size() ||
        before.empty()) {
        std::printf("%s failed: the upload or the download did not go through\n", figure);
        return;
    }
    int changed = 0;
    for (int k = 0; k <= st.ParaMax; ++k) {
        const ParaRec& p = st.Para[k];
        const int at = ImageOffset(st, p);
        if (at < 0 || p.OrgValue < p.MinValue || p.OrgValue > p.MaxValue) continue;
        for (int i = 0; i < TypeWidth(p.Type) && at + i < static_cast<int>(before.size()); ++i) {
            if (before[at + i] != after[at + i]) {
                ++changed;
                break;
            }
        }
    }
    std::printf("%s %d\n", figure, changed);
}
