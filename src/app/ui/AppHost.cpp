/*
 * Implements the start sequence's host over Qt windows. The sequence calls it to test the
 * single-instance lock, show and close the controller-type and protocol dialogs, load the main
 * window with its conditions dialog, start the chosen protocol's timer and show the main window.
 * The host owns the dialogs, main window, progress dialog and engine. StartProtocolTimer
 * dereferences mainForm_, so LoadMainWindow must come first. Run enters the event loop only when a
 * main window exists.
 */
#include "app/ui/AppHost.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>

#include "app/ui/ConditionsDialog.h"
#include "app/ui/MainWindow.h"
#include "app/ui/ProgramIcon.h"
#include "app/ui/StartDialog.h"
#include "comm/AdjEngine.h"
#include "comm/ModbusEngine.h"
#include "comm/ProtocolTick.h"
#include "comm/ui/ProgressDialog.h"
#include "platform/qt/Platform.h"
#include "platform/qt/ShellWait.h"

namespace vq {

AppHost::AppHost(Program& prog, Prompter& prompter, Clock& clock, SerialPort& port, AppHostOptions options)
    : prog_(prog), prompter_(prompter), clock_(clock), port_(port), options_(std::move(options)) {
    // Empty options fall back to the real program folder and lock path.
    if (options_.programFolder.isEmpty()) options_.programFolder = platform::ProgramFolder();
    if (options_.lockPath.isEmpty()) options_.lockPath = platform::SingleInstance::DefaultLockPath();
    // Before any window: each window and message box of the program takes it, the child windows in
    // the main window too, instead of the toolkit's logo.
    QApplication::setWindowIcon(ProgramIcon());
}

AppHost::~AppHost() = default;

bool AppHost::OtherInstanceRunning() {
    // The lock object is kept in instance_ rather than a local, so it lives as long as the host.
    // The result is true when Acquire fails.
    instance_ = std::make_unique<platform::SingleInstance>(options_.lockPath);
    return !instance_->Acquire();
}

std::string AppHost::CurrentFolder() {
    return (options_.currentFolder.isEmpty() ? platform::CurrentFolder() : options_.currentFolder)
        .toStdString();
}

namespace {

// raise and activateWindow put the dialog ahead of other windows, and repaint draws it at once
// instead of on a later event pass.
void ShowInFront(StartDialog& dialog) {
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    dialog.repaint();
}

// An empty pointer is allowed: the reset then does nothing.
void CloseQuietly(std::unique_ptr<StartDialog>& dialog) {
    if (dialog) dialog->CloseQuietly();
    dialog.reset();
}

}  // namespace

void AppHost::ShowTypeDialog() {
    typeDialog_ = std::make_unique<StartDialog>(StartDialog::Kind::ControllerType, prog_, prompter_);
    typeDialog_->SetOlderProgramRunner([this] { RunOlderProgram(); });
    ShowInFront(*typeDialog_);
}

void AppHost::CloseTypeDialog() {
    CloseQuietly(typeDialog_);
}

void AppHost::ShowProtocolDialog() {
    protocolDialog_ = std::make_unique<StartDialog>(StartDialog::Kind::Protocol, prog_, prompter_);
    ShowInFront(*protocolDialog_);
}

void AppHost::CloseProtocolDialog() {
    CloseQuietly(protocolDialog_);
}

QString AppHost::OlderProgramPath() const {
    // The path is built relative to the program folder, not the current folder.
    return QDir(options_.programFolder).absoluteFilePath(QStringLiteral("Old_Loader/Nimbrel.exe"));
}

void AppHost::RunOlderProgram() {
    const QString path = OlderProgramPath();
    const QString folder = QFileInfo(path).absolutePath();
    // The older program gets its own folder as its current folder; ours stays as it was.
    const platform::ShellWaitResult r = platform::ShellWait(path, folder, clock_);
    // On failure the user sees the path with native separators and the error ShellWait returned.
    if (r.started) return;
    const std::string text = "The older program could not be started:\n" +
                             QDir::toNativeSeparators(path).toStdString() + "\n" + r.error;
    prompter_.Ask({text, std::nullopt, Buttons::Ok, Icon::Warning});
}

void AppHost::LoadMainWindow() {
    mainForm_ = std::make_unique<MainWindow>(prog_, prompter_, port_);
    mainForm_->SetConditionsDialogHook([this](MainWindow& main) {
        // The dialog goes into the main window through AddChild, so only a raw pointer is kept
        // here.
        conditions_ = new ConditionsDialog(prog_, prompter_, clock_, port_, main);
        QMdiSubWindow* sub =
            main.AddChild(conditions_, ChildKind::Conditions, [this] { conditions_->Form_Activate(); });
        // Left only by OK (a model identified) or END: there is no close box to lose it by.
        sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
        // Form_Load sets caption and prompt before ShowChild activates the child, which runs
        // Form_Activate and locks the menus.
        conditions_->Form_Load();
        main.ShowChild(ChildKind::Conditions);
    });
    // MDIForm_Load calls the conditions hook set just above.
    mainForm_->MDIForm_Load();
}

void AppHost::StartProtocolTimer(bool modbus) {
    progress_ = std::make_unique<ProgressDialog>(prog_, mainForm_.get());
    // The main window stays on top of other windows only while the progress window is there.
    progress_->SetOnUnload([this] { mainForm_->SetOnTop(false); });
    // Only the chosen protocol's engine is made.
    if (modbus) {
        engine_ = std::make_unique<ModbusEngine>(prog_, port_, clock_, prompter_);
    } else {
        engine_ = std::make_unique<AdjEngine>(prog_, port_, clock_, prompter_);
    }
    mainForm_->SetTransferParts(clock_, *progress_);
    // Both handlers are installed, but only the timer that StartProtocolTimer(modbus) starts
    // fires. Each handler dereferences engine_ and progress_ at tick time, so both must already
    // exist.
    mainForm_->SetTickHandlers([this] { ModTimerProc(prog_, *engine_, *progress_, prompter_); },
                               [this] { AdjTimerProc(prog_, *engine_, *progress_, prompter_); });
    mainForm_->StartProtocolTimer(modbus);
}

void AppHost::SetPortSettings(const std::string& settings) {
    port_.SetSettings(settings);
}

void AppHost::SetMainCaption(const std::string& caption) {
    mainForm_->setWindowTitle(QString::fromStdString(caption));
}

void AppHost::ShowMainWindow() {
    mainForm_->ShowOnScreen();
}

int AppHost::Run() {
    // Without a main window there is nothing to wait for, so the result is 0 with no event loop.
    if (!mainForm_) return 0;
    // Queued, so quit happens after closeEvent has finished, not inside it.
    QObject::connect(mainForm_.get(), &MainWindow::Unloaded, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    return QApplication::exec();
}

}  // namespace vq
