#pragma once

#include <QString>
#include <memory>

#include "app/StartSequence.h"
#include "platform/SerialPort.h"

namespace vq {

namespace platform { class SingleInstance; }

// The windows and platform calls the start sequence drives.
class AppHost final : public StartHost {
public:
    AppHost(Program& prog, Prompter& prompter, Clock& clock, SerialPort& port);
    ~AppHost() override;

    bool OtherInstanceRunning() override;
    std::string CurrentFolder() override;
    void ShowTypeDialog() override;
    void CloseTypeDialog() override;
    void ShowProtocolDialog() override;
    void CloseProtocolDialog() override;
    void LoadMainWindow() override;
    void StartProtocolTimer(bool modbus) override;
    void SetPortSettings(const std::string& settings) override;
    void SetMainCaption(const std::string& caption) override;
    void ShowMainWindow() override;

    // Runs the window events until the main window has been unloaded; the exit code.
    int Run();

private:
    Program& prog_;
    Prompter& prompter_;
    Clock& clock_;
    SerialPort& port_;
    std::unique_ptr<platform::SingleInstance> instance_;
};

}  // namespace vq
