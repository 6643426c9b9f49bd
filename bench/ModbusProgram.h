#pragma once

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "RecordingPort.h"
#include "SimProcess.h"
#include "app/ui/AppHost.h"
#include "app/ui/MainWindow.h"
#include "loader/DefLoader.h"
#include "params/ui/ParamForm.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtSerialPort.h"

namespace vq::bench {

// The program as a technician finds it once the model is known: the main window on the MODBUS tick,
// the program's own definition in every station, the parameter form shown, against the simulator
// holding the definition's defaults. What the benches of whole commands drive; every frame sent is
// kept in Port().written.
class ModbusProgram {
public:
    explicit ModbusProgram(Prompter& prompter) : prompter_(prompter) {
        prog.settings.ModbusMode = true;
        prog.settings.StartDir = VQ_SOURCE_DIR "/data";
        prog.settings.DefFileName = kDefFileName;
    }
    ~ModbusProgram() {
        if (host_ && host_->MainForm()) host_->MainForm()->Unload();
    }
    ModbusProgram(const ModbusProgram&) = delete;
    ModbusProgram& operator=(const ModbusProgram&) = delete;

    // False, with the reason printed under the figure's name, when something did not start.
    bool Start(const char* figure, const QStringList& simArgs = {}) {
        if (!sim_.Start(QStringList{QStringLiteral("--definition"),
                                    QStringLiteral(VQ_SOURCE_DIR "/data/VQMM512.dat"),
                                    QStringLiteral("--gap-ms"), QStringLiteral("10")} +
                        simArgs)) {
            std::printf("%s failed: the simulator did not start\n", figure);
            return false;
        }
        qputenv("VQ_COM1", sim_.Device().toLocal8Bit());
        AppHostOptions options;
        options.lockPath = dir_.filePath(QStringLiteral("lock"));
        host_ = std::make_unique<AppHost>(prog, prompter_, clock, port_, options);
        host_->LoadMainWindow();
        host_->StartProtocolTimer(true);
        host_->SetPortSettings("9600,N,8,1");
        host_->ShowMainWindow();
        if (!LoadDefAll(prog, prompter_, kDefFileName)) {
            std::printf("%s failed: the definition did not load\n", figure);
            return false;
        }
        Main().ParaForm();
        Main().ShowChild(ChildKind::ParameterForm);
        QApplication::processEvents();
        return true;
    }

    [[nodiscard]] MainWindow& Main() const { return *host_->MainForm(); }
    [[nodiscard]] ParamForm& Form() const { return *host_->MainForm()->ParaForm(); }
    [[nodiscard]] test::RecordingPort& Port() { return port_; }
    [[nodiscard]] test::SimProcess& Sim() { return sim_; }

    Program prog;
    QtClock clock;

private:
    Prompter& prompter_;
    test::SimProcess sim_;
    QTemporaryDir dir_;
    QtSerialPort real_;
    test::RecordingPort port_{real_};
    std::unique_ptr<AppHost> host_;
};

}  // namespace vq::bench
