#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "app/StartSequence.h"
#include "platform/SerialPort.h"

namespace vq {

namespace platform {
class SingleInstance;
}
class ConditionsDialog;
class MainWindow;
class ProgressDialog;
class ProtocolEngine;
class StartDialog;

// Where the host looks; empty means the real place. Tests point them at folders of their own.
struct AppHostOptions {
    QString programFolder;  // holds Old_Loader/Nimbrel.exe
    QString currentFolder;  // the folder current at start
    QString lockPath;       // the previous-instance lock
};

// The windows and platform calls the start sequence drives.
class AppHost final : public StartHost {
public:
    AppHost(Program& prog, Prompter& prompter, Clock& clock, SerialPort& port, AppHostOptions options = {});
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

    // "Others": starts Old_Loader/Nimbrel.exe of the program folder and waits until it has ended.
    // When it cannot be started the user is told why.
    void RunOlderProgram();
    [[nodiscard]] QString OlderProgramPath() const;

    [[nodiscard]] StartDialog* TypeDialog() const { return typeDialog_.get(); }
    [[nodiscard]] StartDialog* ProtocolDialog() const { return protocolDialog_.get(); }
    [[nodiscard]] MainWindow* MainForm() const { return mainForm_.get(); }
    [[nodiscard]] ProgressDialog* Progress() const { return progress_.get(); }
    [[nodiscard]] ConditionsDialog* Conditions() const { return conditions_; }

    // Runs the window events until the main window has been unloaded; the exit code.
    int Run();

private:
    Program& prog_;
    Prompter& prompter_;
    Clock& clock_;
    SerialPort& port_;
    AppHostOptions options_;
    std::unique_ptr<platform::SingleInstance> instance_;
    std::unique_ptr<StartDialog> typeDialog_;
    std::unique_ptr<StartDialog> protocolDialog_;
    std::unique_ptr<MainWindow> mainForm_;
    ConditionsDialog* conditions_ = nullptr;  // owned by the main window
    std::unique_ptr<ProgressDialog> progress_;
    std::unique_ptr<ProtocolEngine> engine_;  // the chosen protocol's; only its timer runs
};

}  // namespace vq
