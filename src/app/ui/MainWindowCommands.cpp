// The main window's commands and window modes.

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <optional>

#include "app/ui/MainWindow.h"
#include "app/ui/PrintCommand.h"
#include "app/ui/StationDialog.h"
#include "comm/ProgressView.h"
#include "loader/Download.h"
#include "loader/ModelSelect.h"
#include "loader/ParaFile.h"
#include "loader/Upload.h"
#include "loader/ui/MultiDwnDialog.h"
#include "params/EditCommits.h"
#include "params/FormKeys.h"
#include "params/ui/ParamForm.h"
#include "params/ui/ReportWindow.h"
#include "platform/qt/QtPrinter.h"

namespace vq {
namespace {

// What each window mode does to a toolbar button (grey or not) or a menu item (enabled or not);
// nullopt leaves it as the previous mode left it.
struct ModeRow {
    // With button true the name is a toolbar key handed to SetGrey; otherwise it is looked up
    // first as a menu item, then as a whole menu, and a name found as neither is skipped.
    const char* name;
    bool button;
    std::optional<bool> station, parameter, report;
};

constexpr std::optional<bool> kAsBefore = std::nullopt;

// Read a row across its modes: btnSTNO is grey in station mode and not grey in parameter mode, and
// in report mode it keeps whatever grey state the mode before left it.
const ModeRow kModeTable[] = {
    // Toolbar buttons: true is grey.
    {"btnLoad", true, true, false, true},
    {"btnSave", true, true, false, false},
    {"btnUpL", true, true, false, true},
    {"btnDwnL", true, true, false, true},
    {"btnSTNO", true, true, false, kAsBefore},
    {"btnMulti", true, true, false, true},
    {"btnAllpara", true, true, true, false},
    {"btnReport", true, true, false, true},
    {"btnPrint", true, true, false, kAsBefore},
    // Menu items: true is enabled.
    {"mnuFileOpen", false, false, true, false},
    {"mnuFileSave", false, false, true, true},
    {"mnuFilePrint", false, false, true, true},
    {"mnuControl", false, false, true, false},
    {"mnuWindow", false, false, true, kAsBefore},
    {"winMulti", false, kAsBefore, true, false},
    {"WinAllpara", false, kAsBefore, false, true},
    {"WinReport", false, kAsBefore, true, false},
};

// RAII for DwnSilent: True only while the DownLoad command's download runs, whatever way it ends.
class SilentDownload {
public:
    explicit SilentDownload(Program& prog) : prog_(prog) { prog_.settings.DwnSilent = true; }
    ~SilentDownload() { prog_.settings.DwnSilent = false; }
    // Copies are deleted so that only one object ever clears the flag; a copy's destructor would
    // reset it while the download still runs.
    SilentDownload(const SilentDownload&) = delete;
    SilentDownload& operator=(const SilentDownload&) = delete;

private:
    Program& prog_;
};

}  // namespace

// Only the addresses are kept, so the clock and the progress view must stay alive as long as the
// commands can run.
void MainWindow::SetTransferParts(Clock& clock, ProgressView& progress) {
    clock_ = &clock;
    progress_ = &progress;
}

ReportWindow* MainWindow::Report() {
    // Created once, then kept: every later call returns the same window, so its text survives
    // switching modes.
    if (report_) return report_;
    report_ = new ReportWindow(prog_, prompter_, Dialogs(), InitDir());
    // Form_Activate runs each time the report becomes the active child, not only when it is
    // created.
    QMdiSubWindow* sub = AddChild(report_, ChildKind::Report, [this] { report_->Form_Activate(); });
    // Room for a report line and a good part of the page, at the top left like the form.
    sub->setGeometry(0, 0, std::min(880, MdiArea()->width()), std::min(700, MdiArea()->height()));
    // The report's close request is routed to Allpara_display, so closing it switches to the
    // parameter mode.
    report_->SetCloseRequestHandler([this] { Allpara_display(); });
    report_->Form_Load();
    return report_;
}

// The action pointers are null until the menus are built, so this wiring must come after
// BuildMenus and BuildToolBar.
void MainWindow::ConnectCommands() {
    connect(this, &MainWindow::ToolButtonClicked, this, &MainWindow::tbToolBar_ButtonClick);
    connect(mnuFileOpen_, &QAction::triggered, this, &MainWindow::DoLoad);
    connect(mnuFileSave_, &QAction::triggered, this, &MainWindow::DoSave);
    connect(mnuFilePrint_, &QAction::triggered, this, &MainWindow::DoPrint);
    connect(mnuControlUpload_, &QAction::triggered, this, &MainWindow::DoUpL);
    connect(mnuControlDownload_, &QAction::triggered, this, &MainWindow::DoDwnL);
    connect(winSTNO_, &QAction::triggered, this, &MainWindow::DoSTNO);
    connect(winMulti_, &QAction::triggered, this, &MainWindow::DoMulti);
    connect(winAllpara_, &QAction::triggered, this, &MainWindow::Allpara_display);
    connect(winReport_, &QAction::triggered, this, &MainWindow::DoReport);
}

// The active kind is read once before dispatch. Grey buttons can still be clicked, so these checks
// are what refuse them: Multi only from the parameter form, and Allpara, Report and Print not from
// station selection. Load, Save, UpL and DwnL are checked inside their commands.
void MainWindow::tbToolBar_ButtonClick(const QString& key) {
    const bool paraForm = ActiveChildKind() == ChildKind::ParameterForm;
    const bool stationDialog = ActiveChildKind() == ChildKind::Station;
    if (key == QLatin1String("btnLoad")) DoLoad();
    if (key == QLatin1String("btnSave")) DoSave();
    if (key == QLatin1String("btnUpL")) DoUpL();
    if (key == QLatin1String("btnDwnL")) DoDwnL();
    if (key == QLatin1String("btnSTNO")) DoSTNO();
    if (key == QLatin1String("btnMulti") && paraForm) DoMulti();
    if (key == QLatin1String("btnAllpara") && !stationDialog) Allpara_display();
    if (key == QLatin1String("btnReport") && !stationDialog) DoReport();
    if (key == QLatin1String("btnPrint") && !stationDialog) DoPrint();
}

// Null unless the form is the active child, which is how the parameter commands do nothing in the
// station and report modes.
ParamForm* MainWindow::ActiveParaForm() const {
    return ActiveChildKind() == ChildKind::ParameterForm ? paraForm_ : nullptr;
}

void MainWindow::DoLoad() {
    ParamForm* form = ActiveParaForm();
    if (!form) return;
    // The cell being edited is committed first, so the file operation works on the form's current
    // values.
    ActiveEditCommit(prog_, prompter_, *form);
    LoadParaFile(prog_, prompter_, Dialogs(), *this, *form, InitDir().toStdString());
}

void MainWindow::DoSave() {
    if (ParamForm* form = ActiveParaForm()) {
        ActiveEditCommit(prog_, prompter_, *form);
        SaveParaFile(prog_, prompter_, Dialogs(), *this, *form, InitDir().toStdString());
    } else if (ActiveChildKind() == ChildKind::Report) {
        report_->Save_Docu();
    }
}

void MainWindow::DoPrint() {
    // The desktop printer is created on the first Print only when no printer was given, and
    // ownPrinter_ keeps it alive.
    if (!printer_) {
        ownPrinter_ = std::make_unique<QtPrinter>();
        printer_ = ownPrinter_.get();
    }
    const bool report = ActiveChildKind() == ChildKind::Report;
    // The report text is read only when the report is active; for any other child the text stays
    // empty and the window's image is printed.
    vq::DoPrint(prog_, prompter_, *printer_,
                {ActiveChild() != nullptr, report, report ? report_->Text() : std::string(), ActiveChild()});
}

void MainWindow::DoUpL() {
    ParamForm* form = ActiveParaForm();
    // Without SetTransferParts the clock is null and UpLoad silently does nothing.
    if (!form || !clock_) return;
    ActiveEditCommit(prog_, prompter_, *form);
    UpLMain(prog_, prompter_, *clock_, *this, *form);
}

void MainWindow::DoDwnL() {
    ParamForm* form = ActiveParaForm();
    if (!form || !clock_ || !progress_) return;
    ActiveEditCommit(prog_, prompter_, *form);
    // The guard lives to the end of the function, so DwnSilent stays true through DwnLMain and the
    // unload below, and is cleared on any return or exception.
    const SilentDownload silent(prog_);
    // The progress window is loaded and given the writing text before the download starts, because
    // the download's ticks only update and unload it.
    progress_->Load();
    progress_->SetLabel(kProgressWriting);
    DwnLMain(prog_, prompter_, *clock_, *this, *progress_, *form);
    // A download stopped at its questions never reached the tick that unloads the dialog: left
    // loaded, it would greet the next UpLoad with the writing text.
    if (progress_->IsLoaded()) progress_->Unload();
}

void MainWindow::DoMulti() {
    // The run takes the parameter form into the record and redraws it: without it there is nothing
    // to write.
    ParamForm* form = ActiveParaForm();
    if (!form || !clock_) return;
    ActiveEditCommit(prog_, prompter_, *form);
    // The main window stays disabled while the modal dialog runs; the dialog's callback enables it
    // again and brings it to the front. exec returns only when the dialog closes.
    SetMainEnabled(false);
    MultiDwnDialog dialog(
        prog_, prompter_, *clock_, *form,
        [this] {
            SetMainEnabled(true);
            activateWindow();
        },
        this);
    dialog.exec();
}

void MainWindow::SetMode(Mode mode) {
    for (const ModeRow& row : kModeTable) {
        // The mode picks one column of the table; a nullopt cell leaves that control as it is. For
        // example, in report mode the row mnuWindow is skipped, so the Window menu keeps its
        // parameter-mode state.
        const std::optional<bool> state = mode == Mode::Station     ? row.station
                                          : mode == Mode::Parameter ? row.parameter
                                                                    : row.report;
        if (!state) continue;
        const QString name = QString::fromLatin1(row.name);
        if (row.button) {
            SetGrey(name, *state);
        } else if (QAction* action = MenuItem(name)) {
            action->setEnabled(*state);
        } else if (QMenu* menu = Menu(name)) {
            menu->setEnabled(*state);
        }
    }
    // The button and the menu item share one caption: "Report Save" in report mode, "&Save" in the
    // other two modes.
    const QString save = mode == Mode::Report ? QStringLiteral("Report Save") : QStringLiteral("&Save");
    Button(QStringLiteral("btnSave"))->setText(save);
    mnuFileSave_->setText(save);
}

void MainWindow::DoSTNO() {
    if (ParamForm* form = ActiveParaForm()) ActiveEditCommit(prog_, prompter_, *form);
    // The mode switch hides the current child first, so only the station dialog is shown
    // afterwards.
    HideActiveChild();
    SetMode(Mode::Station);
    if (!stationDialog_) {
        // Built on the first showing: its OK goes to the parameter form, its other callback shows
        // the communication-conditions child.
        stationDialog_ = new StationDialog(
            prog_, [this] { Allpara_display(); }, [this] { ShowChild(ChildKind::Conditions); });
        QMdiSubWindow* sub = AddChild(stationDialog_, ChildKind::Station);
        // Title, system menu and close box only, so the station dialog cannot be minimised or
        // maximised inside the MDI area.
        sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint);
    }
    // Each showing is a fresh load: the list and the current number.
    stationDialog_->Form_Load();
    ShowChild(ChildKind::Station);
    // Shown again, the window would give the focus back to the OK button that took it when the
    // window hid, and digits typed would go nowhere.
    stationDialog_->FocusNumber();
}

void MainWindow::Allpara_display() {
    // Returning early keeps a second request from hiding and showing the form again.
    if (ActiveChildKind() == ChildKind::ParameterForm) return;
    HideActiveChild();
    SetMode(Mode::Parameter);
    const StationRec& st = prog_.Cur();
    // For a model that is not accepted, the mode is already Parameter and the previous child
    // hidden, but no form is loaded or shown.
    if (!IsAcceptedModel(st.Model)) return;
    ParamForm* form = ParaForm();
    form->setWindowTitle(
        QString::fromStdString(ParaFormCaption(prog_.settings.ModbusMode, prog_.stations.CurSTNO)));
    ShowChild(ChildKind::ParameterForm);
}

void MainWindow::DoReport() {
    // Asking for the report while it is shown does nothing; otherwise the form's pending edit is
    // committed before the form is hidden.
    if (ActiveChildKind() == ChildKind::Report) return;
    if (ParamForm* form = ActiveParaForm()) ActiveEditCommit(prog_, prompter_, *form);
    HideActiveChild();
    SetMode(Mode::Report);
    Report();
    ShowChild(ChildKind::Report);
    report_->setFocus();
}

void MainWindow::Form1Tag_QueryUnload(ParamForm* /*form*/) {
    // DoSTNO commits the form's pending edit before hiding it, so closing the form loses no typed
    // value.
    if (prog_.settings.ModbusMode) DoSTNO();
}

}  // namespace vq
