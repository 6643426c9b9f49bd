#include "app/ui/AppHost.h"

#include <QApplication>

#include "platform/qt/Platform.h"

namespace vq {

// Placeholder wiring until the start dialogs and the main window exist: VQM and MODBUS are chosen.
AppHost::AppHost(Program& prog, Prompter& prompter, Clock& clock, SerialPort& port)
    : prog_(prog), prompter_(prompter), clock_(clock), port_(port) {}

AppHost::~AppHost() = default;

bool AppHost::OtherInstanceRunning() {
    instance_ = std::make_unique<platform::SingleInstance>();
    return !instance_->Acquire();
}

std::string AppHost::CurrentFolder() { return platform::CurrentFolder().toStdString(); }

void AppHost::ShowTypeDialog() { prog_.settings.WaitTypeSel = false; }
void AppHost::CloseTypeDialog() {}
void AppHost::ShowProtocolDialog() {
    prog_.settings.ModbusMode = true;
    prog_.settings.WaitProtSel = false;
}
void AppHost::CloseProtocolDialog() {}
void AppHost::LoadMainWindow() {}
void AppHost::StartProtocolTimer(bool) {}
void AppHost::SetPortSettings(const std::string& settings) { port_.SetSettings(settings); }
void AppHost::SetMainCaption(const std::string&) {}
void AppHost::ShowMainWindow() {}

int AppHost::Run() { return 0; }

}  // namespace vq
