#include "WriteBackBench.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ModbusProgram.h"
#include "comm/DownloadImage.h"
#include "params/Lookups.h"

namespace {

using namespace vq;

// Types text into the form's box of code, key by key, and leaves it: committed as a technician's
// edit is.
void Type(ParamForm& form, const char* code, const QString& text) {
    auto* box = qobject_cast<QLineEdit*>(form.Widget({Ctl::Text1, *form.FirstTagged(Ctl::Text1, code)}));
    form.SSTab1()->setCurrentIndex(form.Layout().TabOf(*form.RefOf(box)));
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(box, &press);
    }
    form.Widget({Ctl::Text1, *form.FirstTagged(Ctl::Text1, "PASS")})->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

// The limits a value is held to after the edit: the set values' are the set-value limits.
bool WithinLimits(const StationRec& st, const ParaRec& p, std::int32_t v) {
    if (p.Type == 0 && p.LimMark == '?') return v >= st.SVL && v <= st.SVH;
    return v >= p.MinValue && v <= p.MaxValue;
}

// Uploads from the simulator holding values between the display's steps (a sensor input of -50.3 to
// 120.1, with `simSet` besides), acts on the form, downloads; prints the count of parameters other
// than `acted` whose bytes changed although the value held lay within its limits after the act.
void ChangedValues(const char* figure, const std::vector<QString>& simSet,
                   const std::function<void(ParamForm&)>& act, const std::set<std::string>& acted) {
    bench::CountingPrompter prompter;
    bench::ModbusProgram program(prompter);
    if (!program.Start(figure, {QStringLiteral("--off-grid"), QStringLiteral("7"), QStringLiteral("--fix-polls"),
                                QStringLiteral("0")}))
        return;
    for (const QString& line : simSet) {
        if (program.Sim().Command(line) != QStringLiteral("ok")) {
            std::printf("%s failed: the simulator refused %s\n", figure, qPrintable(line));
            return;
        }
    }
    MainWindow& main = program.Main();
    const StationRec& st = program.prog.Cur();
    main.DoUpL();
    const std::vector<std::uint8_t> before = program.Sim().Dump(st.StartAdr, st.EndAdr);
    std::vector<std::int32_t> held(static_cast<std::size_t>(st.ParaMax) + 1);
    for (int k = 0; k <= st.ParaMax; ++k) held[static_cast<std::size_t>(k)] = st.Para[k].OrgValue;
    main.activateWindow();
    for (int i = 0; i < 100 && QApplication::activeWindow() != &main; ++i) QApplication::processEvents();
    if (act) act(program.Form());
    const int boxes = prompter.shown;
    main.DoDwnL();
    const std::vector<std::uint8_t> after = program.Sim().Dump(st.StartAdr, st.EndAdr);
    // Two boxes: the two confirmations. A question while editing, a range report or a failure would
    // add one.
    if (!st.UpLoaded || !program.prog.xfer.XferOK || boxes != 1 || prompter.shown != 2 ||
        before.size() != after.size() || before.empty()) {
        std::printf("%s failed: the upload, the edit or the download did not go through\n", figure);
        return;
    }
    int changed = 0;
    for (int k = 0; k <= st.ParaMax; ++k) {
        const ParaRec& p = st.Para[k];
        const int at = ImageOffset(st, p);
        if (at < 0 || acted.contains(p.Code.Str()) || !WithinLimits(st, p, held[static_cast<std::size_t>(k)]))
            continue;
        for (int i = 0; i < TypeWidth(p.Type) && at + i < static_cast<int>(before.size()); ++i) {
            if (before[at + i] != after[at + i]) {
                ++changed;
                break;
            }
        }
    }
    std::printf("%s %d\n", figure, changed);
}

// The sensor input the measurements were made with, by the parameters' addresses.
std::vector<QString> SensorInput(const StationRec& st) {
    std::vector<QString> lines;
    const std::pair<const char*, int> settings[] = {
        {"INPUT_TYPE", 3}, {"DP_POS", 1}, {"SV_LIM_L", -503}, {"SV_LIM_H", 1201}};
    for (const auto& [name, value] : settings) {
        const ParaRec* p = ParaByName(st, name);
        if (!p) continue;
        const auto u = static_cast<unsigned>(value) & 0xFFFFu;
        lines.push_back(TypeWidth(p->Type) == 1
                            ? QStringLiteral("set %1 %2").arg(p->Adr).arg(u & 0xFF, 2, 16, QLatin1Char('0'))
                            : QStringLiteral("set %1 %2").arg(p->Adr).arg(u, 4, 16, QLatin1Char('0')));
    }
    return lines;
}

}  // namespace

void BenchWriteBack() {
    ChangedValues("upload_download_changed_values", {}, {}, {});

    // The addresses come from the program's own definition, as the simulator's memory does.
    Program prog;
    bench::CountingPrompter quiet;
    prog.settings.StartDir = VQ_SOURCE_DIR "/data";
    if (!LoadDefAll(prog, quiet, kDefFileName)) {
        std::printf("edit_limit_changed_values failed: the definition did not load\n");
        return;
    }
    const std::vector<QString> sensor = SensorInput(prog.Cur());
    ChangedValues("edit_limit_changed_values", sensor,
                  [](ParamForm& form) { Type(form, ":SVH", QStringLiteral("60.0")); }, {":SVH"});
    ChangedValues("alarm_kind_changed_values", sensor,
                  [](ParamForm& form) { Type(form, "DO2T", QStringLiteral("5")); },
                  {"DO2T", ":AL2", "AL2L", "AL2H"});
}
