#pragma once

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/ui/ChildKind.h"
#include "core/LastFolderDialogs.h"
#include "core/MainWindowHandle.h"
#include "core/Program.h"
#include "platform/Clock.h"
#include "platform/FileDialogs.h"
#include "platform/Prompter.h"
#include "platform/SerialPort.h"
#include "platform/qt/QtFileDialogs.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace vq {

class ParamForm;
class Printer;
class ProgressView;
class ReportWindow;
class SerialMenu;
class StationDialog;

// frmMain: the MDI frame that holds every other window of the program, its menus, toolbar, status
// bar and the two protocol timers. Only the chosen protocol's timer ever runs.
class MainWindow final : public QMainWindow, public MainWindowHandle {
    Q_OBJECT

public:
    MainWindow(Program& prog, Prompter& prompter, SerialPort& port, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The load handler: captions, grey states, the file dialogs' start folder, the conditions
    // dialog, the communication defaults.
    void MDIForm_Load();

    // Shows the window at its start size where that fits the screen, else filling the screen.
    void ShowOnScreen();

    // Where the load handler shows the communication-conditions dialog; nothing is shown without it.
    void SetConditionsDialogHook(std::function<void(MainWindow&)> show) {
        showConditionsDialog_ = std::move(show);
    }

    // The protocol ticks the timers call.
    void SetTickHandlers(std::function<void()> modTick, std::function<void()> adjTick);
    // MODTimer (MODBUS) or ADJTimer (own protocol) at 100 ms; the other stays stopped.
    void StartProtocolTimer(bool modbus);
    [[nodiscard]] const QTimer& MODTimer() const { return modTimer_; }
    [[nodiscard]] const QTimer& ADJTimer() const { return adjTimer_; }

    // Closes the main window without the quit question (File > End, END of the conditions dialog).
    // The close rules still apply: it is refused while a transfer is under way.
    void Unload();

    // Toolbar buttons by key ("btnLoad" ...). Grey is the "mixed" look: dimmed, still clickable.
    [[nodiscard]] QToolButton* Button(const QString& key) const;
    [[nodiscard]] QAction* ButtonAction(const QString& key) const;  // its visibility on the toolbar
    void SetGrey(const QString& key, bool grey);
    [[nodiscard]] bool IsGrey(const QString& key) const;
    // The own protocol has no stations: Station and Multi leave the toolbar, and so do the separators
    // that framed them, so that one separator stays between DownLoad and Parameter.
    void HideStationButtons();
    // The menus and their items by name ("mnuFile", "winMulti" ...), as the window modes and the
    // communication-conditions dialog switch them; null for a name the menu bar does not have.
    [[nodiscard]] QMenu* Menu(const QString& name) const;
    [[nodiscard]] QAction* MenuItem(const QString& name) const;
    [[nodiscard]] QToolBar* ToolBar() const { return tbToolBar_; }

    // Child windows. A child is added once, then shown and hidden; the main window keeps which one
    // is active. onActivate runs each time the child becomes the active one.
    QMdiSubWindow* AddChild(QWidget* widget, ChildKind kind, std::function<void()> onActivate = {});
    void ShowChild(ChildKind kind);
    void HideActiveChild();
    [[nodiscard]] ChildKind ActiveChildKind() const;
    [[nodiscard]] QWidget* ActiveChild() const;
    [[nodiscard]] QMdiArea* MdiArea() const { return mdiArea_; }

    // VQM00Form1, loaded at its first access: put at the top left of the client area, its close box
    // handed to Form1Tag_QueryUnload. Shown with ShowChild(ChildKind::ParameterForm).
    ParamForm* ParaForm();
    // What the parameter form's close box does in place of closing it: with MODBUS station selection,
    // with the own protocol nothing.
    void Form1Tag_QueryUnload(ParamForm* form);

    // What the commands hand to the transfers: the clock of the waits and the progress window. Set by
    // start-up with the protocol timer; the commands that transfer do nothing without them.
    void SetTransferParts(Clock& clock, ProgressView& progress);
    // The open and save dialogs (the desktop's unless a test gives its own).
    void SetFileDialogs(FileDialogs& dialogs) { dialogs_.SetDialogs(dialogs); }
    // Those of every window: each starts where the last file of its kind was chosen.
    [[nodiscard]] FileDialogs& Dialogs() { return dialogs_; }
    // The printer (the desktop's unless a test gives its own).
    void SetPrinter(Printer& printer) { printer_ = &printer; }
    // frmDocument, loaded at its first access.
    ReportWindow* Report();

    // The commands of the menus and the toolbar.
    void DoLoad();
    void DoSave();
    void DoPrint();
    void DoUpL();
    void DoDwnL();
    void DoMulti();
    // The window modes: station selection, the parameter form, the report.
    void DoSTNO();
    void Allpara_display();
    void DoReport();
    // A toolbar button by its key, with the conditions of its own.
    void tbToolBar_ButtonClick(const QString& key);
    [[nodiscard]] StationDialog* StationDlg() const { return stationDialog_; }

    // The documents folder, where every open and save dialog starts the first time.
    [[nodiscard]] const QString& InitDir() const { return initDir_; }
    [[nodiscard]] static QString GetMyDocumentFolder();

    [[nodiscard]] SerialMenu& ComMenu() const { return *serialMenu_; }

    // MainWindowHandle
    void SetMainEnabled(bool enabled) override;
    void SetBusyCursor(bool busy) override;
    void SetOnTop(bool onTop) override;

signals:
    // A toolbar button was clicked, grey or not; the commands are dispatched by its key.
    void ToolButtonClicked(const QString& key);
    // The close went ahead: the timers are stopped and the program is to end.
    void Unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Room for the parameter form and its frame, the bars above and below it.
    static constexpr QSize kStartSize{1270, 880};

    struct ToolButton {
        QToolButton* button = nullptr;
        QAction* action = nullptr;
    };

    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    void AddButton(const QString& key, const QString& caption);
    void ShowDateTime();
    void SubWindowActivated(QMdiSubWindow* window);
    // Makes a child the active one; a child that was not active before is activated.
    void SetActiveChild(QMdiSubWindow* window, ChildKind kind);
    void OnTimer(const std::function<void()>& tick);

    // true: the close is refused.
    [[nodiscard]] bool MDIForm_QueryUnload(bool fromUser);
    void mnuFileExit_Click();
    void mnuViewToolbar_Click();
    void mnuViewStatusBar_Click();
    void mnuHelpAbout_Click();
    void ConnectCommands();
    enum class Mode { Station, Parameter, Report };
    void SetMode(Mode mode);
    // The parameter form when it is the active child.
    [[nodiscard]] ParamForm* ActiveParaForm() const;

    Program& prog_;
    Prompter& prompter_;
    SerialPort& port_;
    // The menu items and bars the window wires itself; others find the items by name (MenuItem).
    QAction* mnuFileOpen_ = nullptr;
    QAction* mnuFileSave_ = nullptr;
    QAction* mnuFilePrint_ = nullptr;
    QAction* mnuControlUpload_ = nullptr;
    QAction* mnuControlDownload_ = nullptr;
    QAction* mnuViewToolbar_ = nullptr;
    QAction* mnuViewStatusBar_ = nullptr;
    QAction* winSTNO_ = nullptr;
    QAction* winMulti_ = nullptr;
    QAction* winAllpara_ = nullptr;
    QAction* winReport_ = nullptr;
    QToolBar* tbToolBar_ = nullptr;
    QStatusBar* sbStatusBar_ = nullptr;
    QMdiArea* mdiArea_ = nullptr;
    SerialMenu* serialMenu_ = nullptr;
    std::map<QString, ToolButton> buttons_;
    std::vector<QAction*> stationSeparators_;  // the separators only the Station and Multi group needs
    QLabel* datePanel_ = nullptr;
    QLabel* timePanel_ = nullptr;
    QTimer clockTimer_;
    QTimer modTimer_;
    QTimer adjTimer_;
    std::function<void()> modTick_;
    std::function<void()> adjTick_;
    std::function<void(MainWindow&)> showConditionsDialog_;
    struct Child {
        QPointer<QMdiSubWindow> window;
        ChildKind kind;
        std::function<void()> onActivate;
    };
    std::vector<Child> children_;
    QPointer<QMdiSubWindow> activeChild_;
    ParamForm* paraForm_ = nullptr;
    StationDialog* stationDialog_ = nullptr;
    Clock* clock_ = nullptr;
    ProgressView* progress_ = nullptr;
    QtFileDialogs desktopDialogs_;
    LastFolderDialogs dialogs_{desktopDialogs_};
    ReportWindow* report_ = nullptr;
    Printer* printer_ = nullptr;
    std::unique_ptr<Printer> ownPrinter_;
    ChildKind activeKind_ = ChildKind::None;
    QString initDir_;
    bool unloadByCode_ = false;
    bool busyCursor_ = false;
    // The control that had the focus when an operation disabled the window.
    QPointer<QWidget> focusBeforeDisabled_;
};

}  // namespace vq
