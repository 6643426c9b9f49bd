/*
 * Measures how long opening the parameter form takes and prints the median of five openings. Each
 * opening uses a fresh Program loaded from the definition file and a new main window. Only the
 * ParaForm and ShowChild calls are timed: events are processed before the timer starts, so the
 * window's own showing is excluded, and after, so queued work settles before the next run.
 */
#include "FormOpenBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "app/ui/MainWindow.h"
#include "loader/DefLoader.h"
#include "loader/DefinitionFile.h"
#include "platform/qt/QtSerialPort.h"

void BenchFormOpen() {
    using namespace vq;
    const DefReadResult file = ReadDefinitionFile(VQ_SOURCE_DIR "/data/VQMM512.dat");
    if (!file.ok()) {
        std::printf("form_open_s failed: the definition file did not load\n");
        return;
    }
    std::vector<double> seconds;
    for (int run = 0; run < 5; ++run) {
        Program prog;
        prog.settings.ModbusMode = true;
        ApplyDefAll(prog.stations, file.def);
        bench::CountingPrompter prompter;
        QtSerialPort port;  // never opened
        auto main = std::make_unique<MainWindow>(prog, prompter, port);
        main->show();
        QApplication::processEvents();

        QElapsedTimer t;
        t.start();
        main->ParaForm();
        main->ShowChild(ChildKind::ParameterForm);
        seconds.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
        QApplication::processEvents();
    }
    std::sort(seconds.begin(), seconds.end());
    // Of five sorted values, index size()/2 = 2 is the middle one.
    std::printf("form_open_s %.3f\n", seconds[seconds.size() / 2]);
}
