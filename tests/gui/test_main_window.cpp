#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "FakeClock.h"
#include "FakeSerialPort.h"
#include "ScriptedFileDialogs.h"
#include "ScriptedPrompter.h"
#include "app/StartSequence.h"
#include "app/ui/MainWindow.h"
#include "app/ui/SerialMenu.h"
#include "core/Messages.h"
#include "loader/DefLoader.h"

namespace vq {
namespace {

using test::FakeClock;
using test::FakeSerialPort;
using test::ScriptedPrompter;

// Points the user's documents folder at a folder of the test's own, the way the desktop does on
// Linux: through user-dirs.dirs in the XDG config folder.
class DocumentsFolderAt {
public:
    explicit DocumentsFolderAt(const QString& folder)
        : hadConfigHome_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")),
          oldConfigHome_(qgetenv("XDG_CONFIG_HOME")) {
        QFile dirs(config_.filePath(QStringLiteral("user-dirs.dirs")));
        ok_ = dirs.open(QIODevice::WriteOnly) &&
              dirs.write("XDG_DOCUMENTS_DIR=\"" + folder.toUtf8() + "\"\n") > 0;
        dirs.close();
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }
    ~DocumentsFolderAt() {
        if (hadConfigHome_) {
            qputenv("XDG_CONFIG_HOME", oldConfigHome_);
        } else {
            qunsetenv("XDG_CONFIG_HOME");
        }
    }
    DocumentsFolderAt(const DocumentsFolderAt&) = delete;
    DocumentsFolderAt& operator=(const DocumentsFolderAt&) = delete;
    [[nodiscard]] bool Ok() const { return ok_ && config_.isValid(); }

private:
    QTemporaryDir config_;
    bool hadConfigHome_;
    QByteArray oldConfigHome_;
    bool ok_ = false;
};

// The main window as start-up leaves it: loaded, the chosen timer running, the start settings.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(documents.isValid());
        ASSERT_TRUE(documentsAt.Ok());
        prog.settings.VerStr = MakeVerStr();
        ReadMsgFile(prog, prompts, VQ_SOURCE_DIR "/data");
        ASSERT_FALSE(prog.settings.MsgFileErr);
        prog.settings.MsgTitle = kMsgTitle;
        prog.settings.ModbusMode = true;
        port.SetCommPort(4);  // the load handler's defaults must win over what was there
        main = std::make_unique<MainWindow>(prog, prompts, port);
        main->MDIForm_Load();
        main->StartProtocolTimer(true);
        port.SetSettings("9600,N,8,1");
        main->show();
    }

    QAction* Item(const char* name) const { return main->findChild<QAction*>(QString::fromLatin1(name)); }

    QTemporaryDir documents;
    DocumentsFolderAt documentsAt{documents.path()};
    Program prog;
    ScriptedPrompter prompts;
    FakeClock clock;
    FakeSerialPort port{clock};
    std::unique_ptr<MainWindow> main;
};

TEST_F(MainWindowTest, MenusAndCaptionsAfterLoad) {
    QStringList menus;
    for (QAction* a : main->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Operation", "&View", "&Comm", "&Window", "&Help"}));

    const std::vector<std::pair<const char*, const char*>> items = {
        {"mnuFileOpen", "&Load"},        {"mnuFileSave", "&Save"},
        {"mnuFilePrint", "&Print"},      {"mnuFileExit", "End(&X)"},
        {"mnuControlUpload", "&UpLoad"}, {"mnuControlDownload", "&DownLoad"},
        {"mnuViewToolbar", "&Toolbar"},  {"mnuViewStatusBar", "&Statusbar"},
        {"mnuComPort1", "COM&1"},        {"mnuComPort5", "COM&5"},
        {"mnuComBaud96", "9600"},        {"mnuComBaud192", "19200"},
        {"mnuComBaud384", "38400"},      {"mnuComPariOdd", "&Odd"},
        {"mnuComPariEven", "&Even"},     {"mnuComPariNon", "&No"},
        {"winSTNO", "&Station"},         {"winMulti", "&Multi"},
        {"WinAllpara", "&Parameter"},    {"WinReport", "&Report"},
        {"mnuHelpAbout", "&Version"}};
    for (const auto& [name, caption] : items) {
        QAction* a = Item(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->text(), caption) << name;
    }
    EXPECT_EQ(main->ComMenu().mnuComPort->title(), "&Port");
    EXPECT_EQ(main->ComMenu().mnuComBaud->title(), "Baud rate");
    EXPECT_EQ(main->ComMenu().mnuComPari->title(), "P&arity");

    EXPECT_FALSE(Item("WinAllpara")->isEnabled());
    EXPECT_TRUE(Item("WinReport")->isEnabled());
    EXPECT_TRUE(Item("mnuViewToolbar")->isChecked());
    EXPECT_TRUE(Item("mnuViewStatusBar")->isChecked());
    EXPECT_EQ(main->windowTitle().toStdString(), "VQT/VQJ,D,N Loader " + MakeVerStr());
    EXPECT_EQ(main->InitDir().toStdString(), documents.path().toStdString());
    EXPECT_EQ(port.CommPort(), 1);
}

TEST_F(MainWindowTest, ToolbarButtonsInOrderWithGreyState) {
    QStringList keys;
    for (QAction* a : main->ToolBar()->actions()) {
        if (a->isSeparator())
            keys << "|";
        else
            keys << main->ToolBar()->widgetForAction(a)->objectName();
    }
    EXPECT_EQ(keys, QStringList({"btnLoad", "btnSave", "btnUpL", "btnDwnL", "|", "|", "btnSTNO", "btnMulti",
                                 "|", "btnAllpara", "btnReport", "btnPrint"}));
    const std::vector<std::pair<const char*, const char*>> captions = {
        {"btnLoad", "Load"},         {"btnSave", "Save"},     {"btnUpL", "UpLoad"},
        {"btnDwnL", "DownLoad"},     {"btnSTNO", "Station"},  {"btnMulti", "Multi"},
        {"btnAllpara", "Parameter"}, {"btnReport", "Report"}, {"btnPrint", "Print"}};
    for (const auto& [key, caption] : captions) {
        QToolButton* b = main->Button(QString::fromLatin1(key));
        ASSERT_NE(b, nullptr) << key;
        EXPECT_EQ(b->text(), caption) << key;
        EXPECT_EQ(b->toolTip(), key == std::string("btnPrint") ? "Print" : "") << key;
        EXPECT_EQ(main->IsGrey(b->objectName()), key == std::string("btnAllpara")) << key;
    }

    // Grey looks dimmed yet stays enabled and still clicks.
    QStringList clicks;
    QObject::connect(main.get(), &MainWindow::ToolButtonClicked, [&](const QString& key) { clicks << key; });
    main->SetGrey("btnLoad", true);
    QToolButton* load = main->Button("btnLoad");
    EXPECT_TRUE(main->IsGrey("btnLoad"));
    EXPECT_TRUE(load->isEnabled());
    EXPECT_NE(load->palette().color(QPalette::Active, QPalette::ButtonText),
              main->Button("btnSave")->palette().color(QPalette::Active, QPalette::ButtonText));
    load->click();
    main->Button("btnAllpara")->click();
    EXPECT_EQ(clicks, QStringList({"btnLoad", "btnAllpara"}));
    main->SetGrey("btnLoad", false);
    EXPECT_EQ(load->palette().color(QPalette::Active, QPalette::ButtonText),
              main->Button("btnSave")->palette().color(QPalette::Active, QPalette::ButtonText));
}

TEST_F(MainWindowTest, ViewTogglesGoByTheCheckMark) {
    Item("mnuViewToolbar")->trigger();
    EXPECT_FALSE(Item("mnuViewToolbar")->isChecked());
    EXPECT_TRUE(main->ToolBar()->isHidden());
    Item("mnuViewToolbar")->trigger();
    EXPECT_TRUE(Item("mnuViewToolbar")->isChecked());
    EXPECT_FALSE(main->ToolBar()->isHidden());

    // Hidden by someone else (the conditions dialog): the check mark still says shown, so the
    // first click clears it and the second shows the bar again.
    main->ToolBar()->hide();
    Item("mnuViewToolbar")->trigger();
    EXPECT_FALSE(Item("mnuViewToolbar")->isChecked());
    EXPECT_TRUE(main->ToolBar()->isHidden());
    Item("mnuViewToolbar")->trigger();
    EXPECT_FALSE(main->ToolBar()->isHidden());

    Item("mnuViewStatusBar")->trigger();
    EXPECT_TRUE(main->statusBar()->isHidden());
    Item("mnuViewStatusBar")->trigger();
    EXPECT_FALSE(main->statusBar()->isHidden());
    EXPECT_TRUE(Item("mnuViewStatusBar")->isChecked());
}

TEST_F(MainWindowTest, StatusBarShowsDateAndTime) {
    const auto* date = main->findChild<QLabel*>("datePanel");
    const auto* time = main->findChild<QLabel*>("timePanel");
    ASSERT_TRUE(date && time);
    EXPECT_FALSE(date->text().isEmpty());
    EXPECT_TRUE(time->text().contains(':'));
}

TEST_F(MainWindowTest, VersionBox) {
    prompts.Expect("VQM Nimbrel " + MakeVerStr(), Answer::Ok);
    Item("mnuHelpAbout")->trigger();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, std::optional<std::string>("VQ Loader"));
    EXPECT_EQ(prompts.shown[0].buttons, Buttons::Ok);
    EXPECT_EQ(prompts.shown[0].icon, Icon::None);
}

TEST_F(MainWindowTest, TimerCallsOnlyItsTickAndNotWhileBusy) {
    int mod = 0;
    int adj = 0;
    main->SetTickHandlers([&] { ++mod; }, [&] { ++adj; });
    EXPECT_TRUE(main->MODTimer().isActive());
    EXPECT_FALSE(main->ADJTimer().isActive());
    QMetaObject::invokeMethod(const_cast<QTimer*>(&main->MODTimer()), "timeout", Qt::DirectConnection);
    prog.xfer.TimerBusy = true;
    QMetaObject::invokeMethod(const_cast<QTimer*>(&main->MODTimer()), "timeout", Qt::DirectConnection);
    EXPECT_EQ(mod, 1);
    EXPECT_EQ(adj, 0);
}

// How the close starts, the answer to the quit question, the transfer state -> closed or not.
struct CloseCase {
    const char* name;
    bool closeBox;  // else File > End
    std::optional<Answer> quitAnswer;
    bool timerBusy;
    bool requestPending;
    bool closed;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

class CloseRules : public MainWindowTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRules, CloseGoesAheadOnlyWhenAllowed) {
    const CloseCase& c = GetParam();
    if (c.quitAnswer) prompts.Expect(prog.Msg(msg::kQuit), *c.quitAnswer);
    prog.xfer.TimerBusy = c.timerBusy;
    prog.xfer.ReqUpL = c.requestPending;
    int unloaded = 0;
    QObject::connect(main.get(), &MainWindow::Unloaded, [&] { ++unloaded; });

    if (c.closeBox)
        main->close();
    else
        Item("mnuFileExit")->trigger();

    EXPECT_TRUE(prompts.AllConsumed());
    if (c.quitAnswer) {
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].buttons, Buttons::YesNo);
        EXPECT_EQ(prompts.shown[0].title, std::optional<std::string>("VQ Loader"));
    }
    EXPECT_EQ(unloaded, c.closed ? 1 : 0);
    EXPECT_EQ(main->isVisible(), !c.closed);
    EXPECT_EQ(main->MODTimer().isActive(), !c.closed);
    EXPECT_FALSE(main->ADJTimer().isActive());

    if (!c.closed && (c.timerBusy || c.requestPending)) {
        // Once the transfer is over, a later close succeeds.
        prog.xfer.TimerBusy = false;
        prog.xfer.ReqUpL = false;
        main->Unload();
        EXPECT_EQ(unloaded, 1);
        EXPECT_FALSE(main->MODTimer().isActive());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CloseRules,
    ::testing::Values(CloseCase{"CloseBoxNoKeepsWindow", true, Answer::No, false, false, false},
                      CloseCase{"CloseBoxYesCloses", true, Answer::Yes, false, false, true},
                      CloseCase{"CloseBoxYesRefusedWhileTickRuns", true, Answer::Yes, true, false, false},
                      CloseCase{"FileEndAsksNothing", false, std::nullopt, false, false, true},
                      CloseCase{"FileEndRefusedWhileTickRuns", false, std::nullopt, true, false, false},
                      CloseCase{"FileEndRefusedWhileRequestWaits", false, std::nullopt, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// An operation that waits for a transfer disables the window: its close box then asks nothing and
// closes nothing; enabled again, the close asks the quit question as usual.
TEST_F(MainWindowTest, CloseBoxOutOfReachWhileDisabled) {
    int unloaded = 0;
    QObject::connect(main.get(), &MainWindow::Unloaded, [&] { ++unloaded; });
    main->SetMainEnabled(false);
    main->close();
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->MODTimer().isActive());
    EXPECT_EQ(unloaded, 0);

    main->SetMainEnabled(true);
    prompts.Expect(prog.Msg(msg::kQuit), Answer::Yes);
    main->close();
    EXPECT_TRUE(prompts.AllConsumed());
    EXPECT_EQ(unloaded, 1);
    EXPECT_FALSE(main->MODTimer().isActive());
}

// The serial menu: a sequence of choices -> port, settings text, one check per group.
struct ComCase {
    const char* name;
    std::vector<const char*> items;
    int commPort;
    std::string settings;
    std::vector<const char*> checked;
};

void PrintTo(const ComCase& c, std::ostream* os) {
    *os << c.name;
}

class SerialSettings : public MainWindowTest, public ::testing::WithParamInterface<ComCase> {};

TEST_P(SerialSettings, ChoicesGoIntoThePort) {
    const ComCase& c = GetParam();
    for (const char* name : c.items) Item(name)->trigger();
    EXPECT_EQ(port.CommPort(), c.commPort);
    EXPECT_EQ(port.Settings(), c.settings);
    EXPECT_EQ(SerialMenu::SettingsText(prog.settings.Com), c.settings);
    QStringList checked;
    for (QMenu* m : {main->ComMenu().mnuComPort, main->ComMenu().mnuComBaud, main->ComMenu().mnuComPari})
        for (QAction* a : m->actions())
            if (a->isChecked()) checked << a->objectName();
    QStringList expected;
    for (const char* n : c.checked) expected << n;
    EXPECT_EQ(checked, expected);
    EXPECT_EQ(port.opens, 0);  // choosing never opens the port
}

INSTANTIATE_TEST_SUITE_P(
    Table, SerialSettings,
    ::testing::Values(
        ComCase{"Defaults", {}, 1, "9600,N,8,1", {"mnuComPort1", "mnuComBaud96", "mnuComPariNon"}},
        ComCase{"BaudKeepsParity",
                {"mnuComBaud192"},
                1,
                "19200,N,8,1",
                {"mnuComPort1", "mnuComBaud192", "mnuComPariNon"}},
        ComCase{"EvenThen38400Then9600",
                {"mnuComPariEven", "mnuComBaud384"},
                1,
                "38400,E,8,1",
                {"mnuComPort1", "mnuComBaud384", "mnuComPariEven"}},
        ComCase{"ParityKeepsBaud",
                {"mnuComPariEven", "mnuComBaud384", "mnuComBaud96"},
                1,
                "9600,E,8,1",
                {"mnuComPort1", "mnuComBaud96", "mnuComPariEven"}},
        ComCase{"PortOnlyChangesPort",
                {"mnuComBaud192", "mnuComPariOdd", "mnuComPort3"},
                3,
                "19200,O,8,1",
                {"mnuComPort3", "mnuComBaud192", "mnuComPariOdd"}},
        ComCase{"SameItemAgainChangesNothing",
                {"mnuComPort5", "mnuComPort5", "mnuComPariNon", "mnuComBaud96"},
                5,
                "9600,N,8,1",
                {"mnuComPort5", "mnuComBaud96", "mnuComPariNon"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A child that refuses its close box, as the parameter form does.
class StubbornChild final : public QWidget {
protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

// The active child is kept by the main window, not asked of Qt, which reports none while a message
// box has the focus.
TEST_F(MainWindowTest, ActiveChildIsTrackedByKind) {
    auto* station = new QWidget;
    auto* report = new QWidget;
    main->AddChild(station, ChildKind::Station);
    main->AddChild(report, ChildKind::Report);
    EXPECT_EQ(main->ActiveChildKind(), ChildKind::None);
    main->ShowChild(ChildKind::Station);
    EXPECT_EQ(main->ActiveChildKind(), ChildKind::Station);
    EXPECT_EQ(main->ActiveChild(), station);

    emit main->MdiArea()->subWindowActivated(nullptr);  // what Qt says while a box is open
    EXPECT_EQ(main->ActiveChildKind(), ChildKind::Station);

    main->hide();  // hidden along with the main window: still the active child
    main->show();
    EXPECT_EQ(main->ActiveChildKind(), ChildKind::Station);

    main->HideActiveChild();
    EXPECT_EQ(main->ActiveChildKind(), ChildKind::None);
    EXPECT_EQ(main->ActiveChild(), nullptr);
    main->ShowChild(ChildKind::Report);
    EXPECT_EQ(main->ActiveChildKind(), ChildKind::Report);
    // Closed by its own close box: nothing is active.
    report->parentWidget()->close();
    EXPECT_EQ(main->ActiveChildKind(), ChildKind::None);
    main->ShowChild(ChildKind::Report);  // closed, not destroyed: it can be shown again
    EXPECT_EQ(main->ActiveChild(), report);

    auto* form = new StubbornChild;
    main->AddChild(form, ChildKind::ParameterForm);
    main->ShowChild(ChildKind::ParameterForm);
    form->parentWidget()->close();
    EXPECT_EQ(main->ActiveChildKind(), ChildKind::ParameterForm);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowTest, DisableAndBusyCursor) {
    main->SetMainEnabled(false);
    EXPECT_FALSE(main->isEnabled());
    // Minimised meanwhile, with a transfer's window or without: the operation gives it back in sight.
    main->setWindowState(Qt::WindowMinimized);
    main->SetMainEnabled(true);
    EXPECT_TRUE(main->isEnabled());
    EXPECT_FALSE(main->isMinimized());
    main->SetBusyCursor(true);
    main->SetBusyCursor(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    main->SetBusyCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// On a screen smaller than its own start size the window starts filling the screen, where the window
// manager fits it with its frame: nothing of it, the status bar included, lies off the screen.
TEST_F(MainWindowTest, StartsFillingAScreenSmallerThanItself) {
    const QRect screen = main->screen()->availableGeometry();
    ASSERT_LT(screen.height(), 880) << "a test screen smaller than the window";
    main->hide();
    main->ShowOnScreen();
    EXPECT_TRUE(main->isMaximized());
    EXPECT_TRUE(screen.contains(main->frameGeometry()));
}

// The main window of a MODBUS program with its messages and definition, the parameter form shown:
// where the file commands act.
struct FileCommands {
    // With `dialogs`, those answer the file dialogs instead of the desktop's own.
    void Open(FileDialogs* dialogs = nullptr) {
        ReadMsgFile(prog, prompts, VQ_SOURCE_DIR "/data");
        prog.settings.ModbusMode = true;
        prog.settings.MsgTitle = kMsgTitle;
        prog.settings.StartDir = VQ_SOURCE_DIR "/data";
        const DefReadResult file = ReadDefinitionFile(VQ_SOURCE_DIR "/data/VQMM512.dat");
        ASSERT_TRUE(file.ok());
        ApplyDefAll(prog.stations, file.def);
        prog.Cur().Model.Set("M512");
        prog.settings.DefLoaded = true;
        main = std::make_unique<MainWindow>(prog, prompts, port);
        if (dialogs) main->SetFileDialogs(*dialogs);
        main->MDIForm_Load();
        main->show();
        main->ParaForm();
        main->ShowChild(ChildKind::ParameterForm);
    }

    Program prog;
    ScriptedPrompter prompts;
    FakeClock clock;
    FakeSerialPort port{clock};
    std::unique_ptr<MainWindow> main;
};

// Where each open and save dialog starts, with the desktop's documents folder made or not: the
// commands Load, Save and Report Save through the desktop's own dialogs, each read and cancelled.
TEST(FileDialogStart, DocumentsFolderWhenItExistsElseHomeAndNoName) {
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    const QString documents = parent.filePath(QStringLiteral("Documents"));
    for (const bool made : {true, false}) {
        SCOPED_TRACE(made ? "documents folder made" : "no documents folder");
        ASSERT_TRUE(made ? QDir().mkpath(documents) : QDir(documents).removeRecursively());
        DocumentsFolderAt documentsAt{documents};
        ASSERT_TRUE(documentsAt.Ok());
        FileCommands program;
        ASSERT_NO_FATAL_FAILURE(program.Open());
        MainWindow& main = *program.main;
        ScriptedPrompter& prompts = program.prompts;

        // Each dialog as it comes up: its folder and the name in its file name box; then Cancel.
        std::vector<std::pair<std::string, std::string>> seen;
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            const auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            seen.emplace_back(dialog->directory().absolutePath().toStdString(),
                              name ? name->text().toStdString() : "?");
            dialog->reject();
        });
        reader.start(10);
        main.DoLoad();
        main.DoSave();
        main.DoReport();
        ASSERT_EQ(ChildKind::Report, main.ActiveChildKind());
        main.DoSave();
        reader.stop();

        const QString start = made ? documents : QDir::homePath();
        EXPECT_EQ(start.toStdString(), main.InitDir().toStdString());
        const std::vector<std::pair<std::string, std::string>> expected(
            3, {QDir(start).absolutePath().toStdString(), ""});
        EXPECT_EQ(expected, seen);
        EXPECT_TRUE(prompts.shown.empty());
    }
}

// Later in the run each kind of file starts where its last file was chosen: Load and Save of
// parameter files share one folder, the report's Save keeps its own.
TEST(FileDialogStart, EachKindStartsInTheFolderOfItsLastFile) {
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QDir root(files.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("para")) && root.mkpath(QStringLiteral("report")));
    const std::string para = root.filePath(QStringLiteral("para")).toStdString();
    const std::string report = root.filePath(QStringLiteral("report")).toStdString();
    test::ScriptedFileDialogs dialogs;
    FileCommands program;
    ASSERT_NO_FATAL_FAILURE(program.Open(&dialogs));
    MainWindow& main = *program.main;
    ScriptedPrompter& prompts = program.prompts;
    const std::string documents = main.InitDir().toStdString();
    using Kind = test::ScriptedFileDialogs::Kind;

    dialogs.Expect(Kind::Save, para + "/a.vqm");
    main.DoSave();
    dialogs.Expect(Kind::Open, std::nullopt);
    main.DoLoad();
    main.DoReport();
    dialogs.Expect(Kind::Save, report + "/r.txt");
    main.DoSave();
    dialogs.Expect(Kind::Save, std::nullopt);
    main.DoSave();
    main.Allpara_display();
    dialogs.Expect(Kind::Open, para + "/a.vqm");
    main.DoLoad();
    // A folder gone since: where the first dialog started.
    ASSERT_TRUE(QDir(QString::fromStdString(para)).removeRecursively());
    dialogs.Expect(Kind::Save, std::nullopt);
    main.DoSave();

    EXPECT_TRUE(dialogs.AllConsumed());
    std::vector<std::string> started;
    for (const auto& asked : dialogs.asked) started.push_back(asked.request.initDir);
    EXPECT_EQ((std::vector<std::string>{documents, para, documents, report, para, documents}), started);
    EXPECT_TRUE(prompts.shown.empty());
}

}  // namespace
}  // namespace vq
