#pragma once

#include <gtest/gtest.h>

#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

#include "ScriptedPrompter.h"
#include "SimProcess.h"
#include "app/ui/AppHost.h"
#include "app/ui/ConditionsDialog.h"
#include "app/ui/MainWindow.h"
#include "app/ui/StartDialog.h"
#include "comm/DownloadImage.h"
#include "params/ui/ParamForm.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtSerialPort.h"

namespace vq::test {

// The whole program as ./run starts it, on the real clock, against the controller simulator on a
// pty that COM1 names. A test fixture derives from it besides its gtest base.
class ProgramOnSim {
public:
    ~ProgramOnSim() { StopProgram(); }

protected:
    // Starts the simulator on the program's definition file (with `simArgs` besides), then the
    // program, whose start dialogs are answered with the controller type and the protocol. The
    // program reads its data files from `currentFolder`.
    void StartProgram(bool modbus, const QStringList& simArgs = {},
                      const QString& currentFolder = QStringLiteral(VQ_SOURCE_DIR "/data")) {
        ASSERT_TRUE(sim.Start(
            QStringList{QStringLiteral("--definition"), QStringLiteral(VQ_SOURCE_DIR "/data/VQMM512.dat")} +
            simArgs));
        qputenv("VQ_COM1", sim.Device().toLocal8Bit());
        options.programFolder = dir.path();
        options.currentFolder = currentFolder;
        options.lockPath = dir.filePath(QStringLiteral("lock"));
        host = std::make_unique<AppHost>(prog, prompts, clock, port, options);
        QTimer clicker;
        clicker.setInterval(20);
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            if (host->TypeDialog() && host->TypeDialog()->isVisible()) {
                host->TypeDialog()->Command1(0)->click();
            } else if (host->ProtocolDialog() && host->ProtocolDialog()->isVisible()) {
                host->ProtocolDialog()->Command1(modbus ? 0 : 1)->click();
            }
        });
        clicker.start();
        ASSERT_EQ(StartOutcome::Running, Main(prog, *host, prompts, clock));
    }

    // The conditions dialog's OK, clicked with the main window active as a technician's click
    // leaves it: the controller is identified and its parameter form opens.
    void OpenForm() {
        main = host->MainForm();
        Activate();
        host->Conditions()->Command1()->click();
        ASSERT_EQ(ChildKind::ParameterForm, main->ActiveChildKind());
        form = main->ParaForm();
    }

    // The progress window and the message boxes take the activation; a technician's click gives it
    // back to the main window.
    void Activate() {
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    }

    // Unloads the main window (which closes the program's windows) while everything it uses lives.
    void StopProgram() {
        if (host && host->MainForm()) host->MainForm()->Unload();
        qunsetenv("VQ_COM1");
    }

    // What the controller holds of a parameter: in working memory or in its stored copy (what a FIX
    // kept), of the first simulated station or of the one with that address.
    std::int32_t Held(const ParaRec& p, bool stored = false, int station = 0) {
        const int width = TypeWidth(p.Type);
        const std::vector<std::uint8_t> b = sim.Dump(p.Adr, p.Adr + width, stored, station);
        if (static_cast<int>(b.size()) != width) return INT32_MIN;
        if (width == 1) return b[0];
        const int w = b[0] * 256 + b[1];
        return p.Type == 8 || w < 32768 ? w : w - 65536;
    }

    QTemporaryDir dir;
    SimProcess sim;
    AppHostOptions options;
    Program prog;
    ScriptedPrompter prompts;
    QtClock clock;
    QtSerialPort port;
    std::unique_ptr<AppHost> host;
    MainWindow* main = nullptr;
    ParamForm* form = nullptr;
};

}  // namespace vq::test
