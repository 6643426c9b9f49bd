#include "app/ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <utility>

#include "app/ui/SerialMenu.h"
#include "comm/ProtocolTick.h"
#include "core/Messages.h"
#include "params/ui/ParamForm.h"
#include "params/ui/ReportWindow.h"
#include "platform/Printer.h"
#include "platform/qt/FitScrollArea.h"
#include "platform/qt/InSight.h"
#include "platform/qt/LocaleText.h"
#include "platform/qt/Platform.h"
#include "platform/qt/ScreenRoom.h"

namespace vq {
namespace {

constexpr int kTickMs = 100;

QAction* AddItem(QMenu* menu, const QString& caption, const QString& name) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
}

QMenu* AddMenu(QMenuBar* bar, const QString& caption, const QString& name) {
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(name);
    return m;
}

}  // namespace

MainWindow::MainWindow(Program& prog, Prompter& prompter, SerialPort& port, QWidget* parent)
    : QMainWindow(parent), prog_(prog), prompter_(prompter), port_(port) {
    setObjectName(QStringLiteral("frmMain"));
    // The toolbar and status bar are switched only through the View menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Room for the parameter form beside nothing else, as far as the screen allows (see ShowOnScreen).
    resize(kStartSize.boundedTo(platform::RoomOnScreen(*this)));

    mdiArea_ = new QMdiArea(this);
    setCentralWidget(mdiArea_);
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, &MainWindow::SubWindowActivated);
    // On a screen smaller than the parameter form the form scrolls within the window, and an entry
    // that Enter or Tab reaches out of sight is brought into it, as is the tab the keys select.
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    platform::KeepFocusInSight(*mdiArea_);

    BuildMenus();
    BuildToolBar();
    BuildStatusBar();
    ConnectCommands();

    // Both timers stay stopped until start-up starts the one of the chosen protocol.
    modTimer_.setObjectName(QStringLiteral("MODTimer"));
    adjTimer_.setObjectName(QStringLiteral("ADJTimer"));
    connect(&modTimer_, &QTimer::timeout, this, [this] { OnTimer(modTick_); });
    connect(&adjTimer_, &QTimer::timeout, this, [this] { OnTimer(adjTick_); });
}

MainWindow::~MainWindow() {
    if (busyCursor_) QApplication::restoreOverrideCursor();
}

void MainWindow::ShowOnScreen() {
    const QSize room = platform::RoomOnScreen(*this);
    if (kStartSize.width() <= room.width() && kStartSize.height() <= room.height()) {
        show();
    } else {
        // The window manager knows its frame and panels: it fits the window to what is left.
        showMaximized();
    }
}

void MainWindow::BuildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* mnuFile = AddMenu(bar, QStringLiteral("&File"), QStringLiteral("mnuFile"));
    mnuFileOpen_ = AddItem(mnuFile, QStringLiteral("&Load"), QStringLiteral("mnuFileOpen"));
    mnuFileSave_ = AddItem(mnuFile, QStringLiteral("&Save"), QStringLiteral("mnuFileSave"));
    mnuFilePrint_ = AddItem(mnuFile, QStringLiteral("&Print"), QStringLiteral("mnuFilePrint"));
    mnuFile->addSeparator()->setObjectName(QStringLiteral("mnuFileBar2"));
    QAction* mnuFileExit = AddItem(mnuFile, QStringLiteral("End(&X)"), QStringLiteral("mnuFileExit"));
    connect(mnuFileExit, &QAction::triggered, this, &MainWindow::mnuFileExit_Click);

    QMenu* mnuControl = AddMenu(bar, QStringLiteral("&Operation"), QStringLiteral("mnuControl"));
    mnuControlUpload_ = AddItem(mnuControl, QStringLiteral("&UpLoad"), QStringLiteral("mnuControlUpload"));
    mnuControlDownload_ =
        AddItem(mnuControl, QStringLiteral("&DownLoad"), QStringLiteral("mnuControlDownload"));

    QMenu* mnuView = AddMenu(bar, QStringLiteral("&View"), QStringLiteral("mnuView"));
    mnuViewToolbar_ = AddItem(mnuView, QStringLiteral("&Toolbar"), QStringLiteral("mnuViewToolbar"));
    mnuViewStatusBar_ = AddItem(mnuView, QStringLiteral("&Statusbar"), QStringLiteral("mnuViewStatusBar"));
    for (QAction* a : {mnuViewToolbar_, mnuViewStatusBar_}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    connect(mnuViewToolbar_, &QAction::triggered, this, &MainWindow::mnuViewToolbar_Click);
    connect(mnuViewStatusBar_, &QAction::triggered, this, &MainWindow::mnuViewStatusBar_Click);

    QMenu* mnuCom = AddMenu(bar, QStringLiteral("&Comm"), QStringLiteral("mnuCom"));
    serialMenu_ = new SerialMenu(mnuCom, prog_, port_);

    QMenu* mnuWindow = AddMenu(bar, QStringLiteral("&Window"), QStringLiteral("mnuWindow"));
    winSTNO_ = AddItem(mnuWindow, QStringLiteral("&Station"), QStringLiteral("winSTNO"));
    winMulti_ = AddItem(mnuWindow, QStringLiteral("&Multi"), QStringLiteral("winMulti"));
    winAllpara_ = AddItem(mnuWindow, QStringLiteral("&Parameter"), QStringLiteral("WinAllpara"));
    winReport_ = AddItem(mnuWindow, QStringLiteral("&Report"), QStringLiteral("WinReport"));

    QMenu* mnuHelp = AddMenu(bar, QStringLiteral("&Help"), QStringLiteral("mnuHelp"));
    QAction* mnuHelpAbout = AddItem(mnuHelp, QStringLiteral("&Version"), QStringLiteral("mnuHelpAbout"));
    connect(mnuHelpAbout, &QAction::triggered, this, &MainWindow::mnuHelpAbout_Click);
}

QMenu* MainWindow::Menu(const QString& name) const {
    return menuBar()->findChild<QMenu*>(name);
}

QAction* MainWindow::MenuItem(const QString& name) const {
    return menuBar()->findChild<QAction*>(name);
}

void MainWindow::BuildToolBar() {
    tbToolBar_ = addToolBar(QStringLiteral("Toolbar"));
    tbToolBar_->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar_->setMovable(false);
    tbToolBar_->setFloatable(false);
    tbToolBar_->toggleViewAction()->setVisible(false);
    AddButton(QStringLiteral("btnLoad"), QStringLiteral("Load"));
    AddButton(QStringLiteral("btnSave"), QStringLiteral("Save"));
    AddButton(QStringLiteral("btnUpL"), QStringLiteral("UpLoad"));
    AddButton(QStringLiteral("btnDwnL"), QStringLiteral("DownLoad"));
    tbToolBar_->addSeparator();
    stationSeparators_.push_back(tbToolBar_->addSeparator());
    AddButton(QStringLiteral("btnSTNO"), QStringLiteral("Station"));
    AddButton(QStringLiteral("btnMulti"), QStringLiteral("Multi"));
    stationSeparators_.push_back(tbToolBar_->addSeparator());
    AddButton(QStringLiteral("btnAllpara"), QStringLiteral("Parameter"));
    AddButton(QStringLiteral("btnReport"), QStringLiteral("Report"));
    AddButton(QStringLiteral("btnPrint"), QStringLiteral("Print"));
}

// An icon beside each caption, so that the toolbar reads at a glance: the desktop theme's where it
// has one, else the style's own.
static QIcon ButtonIcon(const QString& key, const QStyle* style) {
    struct Source {
        const char* key;
        const char* theme;
        QStyle::StandardPixmap fallback;
    };
    static const Source kIcons[] = {
        {"btnLoad", "document-open", QStyle::SP_DialogOpenButton},
        {"btnSave", "document-save", QStyle::SP_DialogSaveButton},
        {"btnUpL", "go-up", QStyle::SP_ArrowUp},
        {"btnDwnL", "go-down", QStyle::SP_ArrowDown},
        {"btnSTNO", "network-wired", QStyle::SP_ComputerIcon},
        {"btnMulti", "network-workgroup", QStyle::SP_DriveNetIcon},
        {"btnAllpara", "document-properties", QStyle::SP_FileDialogDetailedView},
        {"btnReport", "text-x-generic", QStyle::SP_FileDialogContentsView},
        {"btnPrint", "document-print", QStyle::SP_FileIcon},
    };
    for (const Source& s : kIcons) {
        if (key != QLatin1String(s.key)) continue;
        return QIcon::fromTheme(QString::fromLatin1(s.theme), style->standardIcon(s.fallback));
    }
    return {};
}

void MainWindow::AddButton(const QString& key, const QString& caption) {
    auto* button = new QToolButton(tbToolBar_);
    button->setObjectName(key);
    button->setText(caption);
    button->setIcon(ButtonIcon(key, style()));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setProperty("mixed", false);
    connect(button, &QToolButton::clicked, this, [this, key] { emit ToolButtonClicked(key); });
    QAction* action = tbToolBar_->addWidget(button);
    action->setObjectName(key + QStringLiteral("Action"));
    buttons_[key] = {button, action};
}

void MainWindow::BuildStatusBar() {
    sbStatusBar_ = statusBar();
    sbStatusBar_->setObjectName(QStringLiteral("sbStatusBar"));
    sbStatusBar_->setSizeGripEnabled(true);
    auto* blank = new QLabel(sbStatusBar_);
    blank->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    datePanel_ = new QLabel(sbStatusBar_);
    datePanel_->setObjectName(QStringLiteral("datePanel"));
    timePanel_ = new QLabel(sbStatusBar_);
    timePanel_->setObjectName(QStringLiteral("timePanel"));
    for (QLabel* l : {datePanel_, timePanel_}) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(100);
    }
    sbStatusBar_->addPermanentWidget(blank, 1);
    sbStatusBar_->addPermanentWidget(datePanel_);
    sbStatusBar_->addPermanentWidget(timePanel_);
    ShowDateTime();
    clockTimer_.setInterval(1000);
    connect(&clockTimer_, &QTimer::timeout, this, &MainWindow::ShowDateTime);
    clockTimer_.start();
}

void MainWindow::ShowDateTime() {
    const QDateTime now = QDateTime::currentDateTime();
    datePanel_->setText(platform::ShortDateText(now.date()));
    timePanel_->setText(platform::LongTimeText(now.time()));
}

void MainWindow::MDIForm_Load() {
    setWindowTitle(QStringLiteral("VQT/VQJ,D,N Loader ") + QString::fromStdString(prog_.settings.VerStr));
    // Captions and tooltips are set when the menus and buttons are made; only Print has a tooltip.
    Button(QStringLiteral("btnPrint"))->setToolTip(QStringLiteral("Print"));
    SetGrey(QStringLiteral("btnAllpara"), true);
    SetGrey(QStringLiteral("btnReport"), false);
    winAllpara_->setEnabled(false);
    winReport_->setEnabled(true);
    initDir_ = GetMyDocumentFolder();
    if (showConditionsDialog_) showConditionsDialog_(*this);
    serialMenu_->InitComDefault();
}

QString MainWindow::GetMyDocumentFolder() {
    return platform::DocumentsFolder();
}

void MainWindow::SetTickHandlers(std::function<void()> modTick, std::function<void()> adjTick) {
    modTick_ = std::move(modTick);
    adjTick_ = std::move(adjTick);
}

void MainWindow::StartProtocolTimer(bool modbus) {
    QTimer& timer = modbus ? modTimer_ : adjTimer_;
    timer.setInterval(kTickMs);
    timer.start();
}

void MainWindow::OnTimer(const std::function<void()>& tick) {
    // A tick never runs inside another one; the waits of a running tick handle window events.
    if (prog_.xfer.TimerBusy || !tick) return;
    tick();
}

QToolButton* MainWindow::Button(const QString& key) const {
    const auto it = buttons_.find(key);
    return it == buttons_.end() ? nullptr : it->second.button;
}

QAction* MainWindow::ButtonAction(const QString& key) const {
    const auto it = buttons_.find(key);
    return it == buttons_.end() ? nullptr : it->second.action;
}

void MainWindow::HideStationButtons() {
    ButtonAction(QStringLiteral("btnSTNO"))->setVisible(false);
    ButtonAction(QStringLiteral("btnMulti"))->setVisible(false);
    for (QAction* separator : stationSeparators_) separator->setVisible(false);
}

void MainWindow::SetGrey(const QString& key, bool grey) {
    QToolButton* b = Button(key);
    if (!b || b->property("mixed").toBool() == grey) return;
    b->setProperty("mixed", grey);
    if (!grey) {
        b->setPalette(QPalette());
        return;
    }
    // Dimmed like a disabled button, but the button stays enabled and clickable.
    QPalette p = b->palette();
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text}) {
        const QColor dim = p.color(QPalette::Disabled, role);
        p.setColor(QPalette::Active, role, dim);
        p.setColor(QPalette::Inactive, role, dim);
    }
    b->setPalette(p);
}

bool MainWindow::IsGrey(const QString& key) const {
    QToolButton* b = Button(key);
    return b && b->property("mixed").toBool();
}

QMdiSubWindow* MainWindow::AddChild(QWidget* widget, ChildKind kind, std::function<void()> onActivate) {
    QMdiSubWindow* sub = mdiArea_->addSubWindow(widget);
    // Child windows are hidden and shown again, never destroyed, so each keeps its contents.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->installEventFilter(this);
    children_.push_back({sub, kind, std::move(onActivate)});
    return sub;
}

void MainWindow::ShowChild(ChildKind kind) {
    for (const auto& [sub, k, onActivate] : children_) {
        if (!sub || k != kind) continue;
        sub->show();
        sub->widget()->show();
        mdiArea_->setActiveSubWindow(sub);
        SetActiveChild(sub, kind);
        return;
    }
}

void MainWindow::SetActiveChild(QMdiSubWindow* window, ChildKind kind) {
    if (window == activeChild_) return;
    activeChild_ = window;
    activeKind_ = kind;
    for (const Child& c : children_) {
        if (c.window == window && c.onActivate) c.onActivate();
    }
}

ParamForm* MainWindow::ParaForm() {
    if (paraForm_) return paraForm_;
    paraForm_ = new ParamForm(prog_, prompter_);
    QMdiSubWindow* sub =
        AddChild(paraForm_, ChildKind::ParameterForm, [this] { paraForm_->Form_Activate(); });
    // The form is laid out to its size: it can be minimised, not maximised or stretched.
    sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    sub->setOption(QMdiSubWindow::RubberBandResize, false);
    if (sub->layout()) sub->layout()->setSizeConstraint(QLayout::SetFixedSize);
    sub->move(0, 0);
    paraForm_->SetCloseRequestHandler([this] { Form1Tag_QueryUnload(paraForm_); });
    paraForm_->SetActiveTest([this] { return ActiveChild() == paraForm_; });
    paraForm_->Form_Load();
    return paraForm_;
}

void MainWindow::HideActiveChild() {
    if (activeChild_) {
        // Qt hands the focus of a window being hidden on to its next control, which the child would
        // then come back to (and an entry of the form reached that way is committed): the main
        // window takes it first, and the child keeps the control the user left.
        if (activeChild_->isAncestorOf(QApplication::focusWidget())) setFocus(Qt::OtherFocusReason);
        activeChild_->hide();
    }
    activeChild_ = nullptr;
    activeKind_ = ChildKind::None;
}

QWidget* MainWindow::ActiveChild() const {
    return activeChild_ ? activeChild_->widget() : nullptr;
}

ChildKind MainWindow::ActiveChildKind() const {
    return activeChild_ ? activeKind_ : ChildKind::None;
}

void MainWindow::SubWindowActivated(QMdiSubWindow* window) {
    // Null also comes while a message box has the focus; the active child has not changed then.
    if (!window) return;
    for (const auto& [sub, k, onActivate] : children_) {
        if (sub != window) continue;
        SetActiveChild(window, k);
        return;
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only a child hidden in its own right stops being active: one hidden along with the main
    // window (minimised) or whose close was refused is still the active one.
    if (event->type() == QEvent::Hide && watched == activeChild_ && activeChild_->isHidden()) {
        activeChild_ = nullptr;
        activeKind_ = ChildKind::None;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::SetMainEnabled(bool enabled) {
    if (!enabled) {
        // Qt takes the focus from a window being disabled and forgets where it was, also while
        // another window (a question just answered) is still active: the control is kept, to be
        // given the focus again when the window is enabled.
        if (QWidget* w = focusWidget()) focusBeforeDisabled_ = w;
        setEnabled(false);
        return;
    }
    setEnabled(true);
    // A window manager may have minimised it along with a transfer's window: the operation that
    // waited gives it back in sight.
    platform::Unminimise(*this);
    const QPointer<QWidget> w = std::exchange(focusBeforeDisabled_, nullptr);
    if (w && w->isVisible() && w->isEnabled()) w->setFocus(Qt::OtherFocusReason);
}

void MainWindow::SetOnTop(bool onTop) {
    if (testAttribute(Qt::WA_WState_Hidden)) return;
    platform::SetStaysOnTop(*this, onTop);
}

void MainWindow::SetBusyCursor(bool busy) {
    if (busy == busyCursor_) return;
    busyCursor_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void MainWindow::mnuViewToolbar_Click() {
    // The check mark decides, not the bar's visibility: the conditions dialog may have hidden it.
    tbToolBar_->setVisible(mnuViewToolbar_->isChecked());
}

void MainWindow::mnuViewStatusBar_Click() {
    sbStatusBar_->setVisible(mnuViewStatusBar_->isChecked());
}

void MainWindow::mnuHelpAbout_Click() {
    ShowText(prompter_, prog_, "VQM Nimbrel " + prog_.settings.VerStr);
}

void MainWindow::mnuFileExit_Click() {
    Unload();
}

void MainWindow::Unload() {
    unloadByCode_ = true;
    close();
    unloadByCode_ = false;
}

bool MainWindow::MDIForm_QueryUnload(bool fromUser) {
    if (fromUser && ShowMsg(prompter_, prog_, msg::kQuit, Buttons::YesNo) != Answer::Yes) return true;
    // A running tick, or an operation still waiting for one, would be cut off mid-exchange.
    if (CloseMustWait(prog_.xfer)) return true;
    modTimer_.stop();
    adjTimer_.stop();
    return false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // While an operation has disabled the window its close box is out of reach, as its menus are;
    // the window system still delivers the close, so it is dropped here unasked.
    if (!unloadByCode_ && !isEnabled()) {
        event->ignore();
        return;
    }
    if (MDIForm_QueryUnload(!unloadByCode_)) {
        event->ignore();
        return;
    }
    event->accept();
    if (paraForm_) paraForm_->AllowClose();
    if (report_) report_->AllowClose();
    emit Unloaded();
}

}  // namespace vq
