#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "FakeClock.h"
#include "FakeSerialPort.h"
#include "ScriptedPrompter.h"
#include "app/StartSequence.h"
#include "app/ui/MainWindow.h"
#include "app/ui/StationDialog.h"
#include "loader/DefLoader.h"
#include "params/ui/ParamForm.h"
#include "params/ui/ReportWindow.h"

namespace vq {
namespace {

using test::FakeClock;
using test::FakeSerialPort;
using test::ScriptedPrompter;

// The main window after the conditions dialog accepted "M512" for station 1, with MODBUS.
class WindowModes : public ::testing::Test {
protected:
    void SetUp() override {
        prog.settings.ModbusMode = true;
        prog.settings.MsgTitle = kMsgTitle;
        const DefReadResult file = ReadDefinitionFile(VQ_SOURCE_DIR "/data/VQMM512.dat");
        ASSERT_TRUE(file.ok());
        ApplyDefAll(prog.stations, file.def);
        prog.Cur().Model.Set("M512");
        prog.settings.AcceptedModel = "M512";
        prog.settings.DefLoaded = true;
        prog.settings.StartDir = VQ_SOURCE_DIR "/data";
        main = std::make_unique<MainWindow>(prog, prompts, port);
        conditions = new QWidget;
        main->AddChild(conditions, ChildKind::Conditions);
        main->MDIForm_Load();
        main->show();
        main->ParaForm();
        main->ShowChild(ChildKind::ParameterForm);
    }

    bool Grey(const char* key) const { return main->IsGrey(QString::fromLatin1(key)); }
    bool On(QAction* a) const { return a->isEnabled(); }
    void Click(const char* key) { main->Button(QString::fromLatin1(key))->click(); }

    Program prog;
    ScriptedPrompter prompts;
    FakeClock clock;
    FakeSerialPort port{clock};
    std::unique_ptr<MainWindow> main;
    QWidget* conditions = nullptr;
};

// The states each switch leaves, as one row per mode.
struct ModeStates {
    bool load, save, upDown, stno, multi, allpara, report, print;  // grey
    bool fileOpen, fileSave, filePrint, control, window;           // enabled
    const char* saveCaption;
};

TEST_F(WindowModes, EachSwitchSetsItsButtonsAndMenus) {
    const ModeStates station{true, true,  true,  true,  true,  true,  true,
                             true, false, false, false, false, false, "&Save"};
    const ModeStates parameter{false, false, false, false, false, true, false,
                               false, true,  true,  true,  true,  true, "&Save"};
    const ModeStates report{true,  false, true, false, true,  false, true,
                            false, false, true, true,  false, true,  "Report Save"};
    const auto check = [&](const ModeStates& s, const char* mode) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(s.load, Grey("btnLoad"));
        EXPECT_EQ(s.save, Grey("btnSave"));
        EXPECT_EQ(s.upDown, Grey("btnUpL"));
        EXPECT_EQ(s.upDown, Grey("btnDwnL"));
        EXPECT_EQ(s.stno, Grey("btnSTNO"));
        EXPECT_EQ(s.multi, Grey("btnMulti"));
        EXPECT_EQ(s.allpara, Grey("btnAllpara"));
        EXPECT_EQ(s.report, Grey("btnReport"));
        EXPECT_EQ(s.print, Grey("btnPrint"));
        EXPECT_EQ(s.fileOpen, On(main->MenuItem("mnuFileOpen")));
        EXPECT_EQ(s.fileSave, On(main->MenuItem("mnuFileSave")));
        EXPECT_EQ(s.filePrint, On(main->MenuItem("mnuFilePrint")));
        EXPECT_EQ(s.control, main->Menu("mnuControl")->isEnabled());
        EXPECT_EQ(s.window, main->Menu("mnuWindow")->isEnabled());
        EXPECT_EQ(QString::fromLatin1(s.saveCaption), main->Button(QStringLiteral("btnSave"))->text());
        EXPECT_EQ(QString::fromLatin1(s.saveCaption), main->MenuItem("mnuFileSave")->text());
    };

    main->DoReport();
    check(report, "report");
    EXPECT_FALSE(On(main->MenuItem("winMulti")));
    EXPECT_TRUE(On(main->MenuItem("WinAllpara")));
    EXPECT_FALSE(On(main->MenuItem("WinReport")));
    EXPECT_EQ(ChildKind::Report, main->ActiveChildKind());
    // With the report window active, Load, UpLoad and DownLoad do nothing; Report again neither.
    main->DoLoad();
    main->DoUpL();
    main->DoDwnL();
    main->DoReport();
    EXPECT_EQ(ChildKind::Report, main->ActiveChildKind());
    // Its close box goes back to the parameter form.
    main->Report()->parentWidget()->close();
    check(parameter, "parameter by the report's close box");
    main->DoReport();

    main->Allpara_display();
    check(parameter, "parameter");
    EXPECT_TRUE(On(main->MenuItem("winMulti")));
    EXPECT_FALSE(On(main->MenuItem("WinAllpara")));
    EXPECT_EQ(ChildKind::ParameterForm, main->ActiveChildKind());

    // Parameter while the form is active changes nothing, not even a state set by hand.
    main->SetGrey(QStringLiteral("btnLoad"), true);
    main->Allpara_display();
    EXPECT_TRUE(Grey("btnLoad"));
    main->SetGrey(QStringLiteral("btnLoad"), false);

    main->DoSTNO();
    check(station, "station");
    EXPECT_EQ(ChildKind::Station, main->ActiveChildKind());
    main->DoSTNO();  // twice: hidden and shown again
    check(station, "station twice");
    EXPECT_EQ(ChildKind::Station, main->ActiveChildKind());
    EXPECT_TRUE(main->StationDlg()->isVisible());

    // With the station dialog active the toolbar's Parameter, Report and Print do nothing.
    Click("btnAllpara");
    Click("btnReport");
    EXPECT_EQ(ChildKind::Station, main->ActiveChildKind());
    // Closed by its close box: no child; the toolbar's Parameter then shows the form.
    main->StationDlg()->parentWidget()->close();
    EXPECT_EQ(ChildKind::None, main->ActiveChildKind());
    main->DoLoad();
    main->DoDwnL();
    main->DoUpL();
    Click("btnAllpara");
    EXPECT_EQ(ChildKind::ParameterForm, main->ActiveChildKind());
    check(parameter, "parameter again");
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(WindowModes, ChoosingAStation) {
    main->DoSTNO();
    StationDialog& d = *main->StationDlg();
    EXPECT_EQ(QStringLiteral("Station No. selection"), d.windowTitle());
    ASSERT_EQ(255, d.Combo1()->count());
    EXPECT_EQ(QStringLiteral("255"), d.Combo1()->itemText(254));
    EXPECT_EQ(QStringLiteral("1"), d.Combo1()->currentText());

    d.Combo1()->setEditText(QStringLiteral("0"));
    d.Command1()->click();
    EXPECT_EQ(QStringLiteral("1"), d.Combo1()->currentText());
    EXPECT_EQ(0, prog.stations.CurSTNO);
    EXPECT_EQ(ChildKind::Station, main->ActiveChildKind());

    d.Combo1()->setCurrentIndex(254);
    d.Command1()->click();
    EXPECT_EQ(254, prog.stations.CurSTNO);
    EXPECT_EQ("M512", prog.Cur().Model.Str());
    EXPECT_EQ(ChildKind::ParameterForm, main->ActiveChildKind());
    EXPECT_EQ(QStringLiteral("Parameter setting(Station No.= 255)"), main->ParaForm()->windowTitle());
    // The form's close box with MODBUS: station selection, the current number in the box.
    main->ParaForm()->parentWidget()->close();
    EXPECT_EQ(ChildKind::Station, main->ActiveChildKind());
    EXPECT_EQ(QStringLiteral("255"), d.Combo1()->currentText());
}

// Keys as the keyboard sends them: to the main window, which hands them to its focus widget, the
// station dialog's combo box (not the line edit inside it).
TEST_F(WindowModes, StationBoxTakesTheKeyboard) {
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QWindow* window = main->windowHandle();
    const auto type = [window](const char* keys) {
        for (const char* k = keys; *k; ++k) QTest::keyClick(window, *k);
    };
    const auto open = [&] {
        main->DoSTNO();
        ASSERT_EQ(ChildKind::Station, main->ActiveChildKind());
        // Each showing: the number has the focus, selected, so that a number typed replaces it.
        const QComboBox* box = main->StationDlg()->Combo1();
        ASSERT_EQ(box, QApplication::focusWidget());
        ASSERT_EQ(box->currentText(), box->lineEdit()->selectedText());
    };

    // Only digits are typed; BackSpace edits; the main keyboard's Enter is OK.
    open();
    StationDialog& d = *main->StationDlg();
    type("1a2 -.x7");
    EXPECT_EQ(QStringLiteral("127"), d.Combo1()->currentText());
    QTest::keyClick(window, Qt::Key_Backspace);
    EXPECT_EQ(QStringLiteral("12"), d.Combo1()->currentText());
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(11, prog.stations.CurSTNO);
    EXPECT_EQ(ChildKind::ParameterForm, main->ActiveChildKind());
    EXPECT_EQ(QStringLiteral("Parameter setting(Station No.= 12)"), main->ParaForm()->windowTitle());

    // The keypad's Enter too; a number out of range puts "1" in the box, selected so that the next
    // digit replaces it, and changes nothing. The same after a click on OK, which had the focus.
    const auto putBack = [&](const char* why) {
        SCOPED_TRACE(why);
        EXPECT_EQ(QStringLiteral("1"), d.Combo1()->currentText());
        EXPECT_EQ(11, prog.stations.CurSTNO);
        EXPECT_EQ(ChildKind::Station, main->ActiveChildKind());
        EXPECT_EQ(d.Combo1(), QApplication::focusWidget());
        EXPECT_EQ(QStringLiteral("1"), d.Combo1()->lineEdit()->selectedText());
    };
    open();
    type("0");
    QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
    putBack("Enter");
    type("00");
    QTest::mouseClick(window, Qt::LeftButton, {}, d.Command1()->mapTo(main.get(), d.Command1()->rect().center()));
    putBack("OK clicked");
    type("4");
    EXPECT_EQ(QStringLiteral("4"), d.Combo1()->currentText());
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(3, prog.stations.CurSTNO);
    EXPECT_EQ(ChildKind::ParameterForm, main->ActiveChildKind());

    // Enter on the OK button, reached with Tab, presses it.
    open();
    type("9");
    QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_EQ(d.Command1(), QApplication::focusWidget());
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(8, prog.stations.CurSTNO);
    EXPECT_EQ(ChildKind::ParameterForm, main->ActiveChildKind());

    // A pasted text is taken at its nearest whole number.
    const struct {
        const char* pasted;
        int station;
    } pastes[] = {{"1.5", 2}, {"0.9", 1}, {"25x", 25}, {"1000", 100}};
    for (const auto& p : pastes) {
        open();
        QApplication::clipboard()->setText(QString::fromLatin1(p.pasted));
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Return);
        EXPECT_EQ(p.station - 1, prog.stations.CurSTNO) << p.pasted;
        EXPECT_EQ(ChildKind::ParameterForm, main->ActiveChildKind()) << p.pasted;
    }

    // The arrow keys step through the list from the number in the box: the current station's at
    // first, then the one typed.
    open();
    ASSERT_EQ(QStringLiteral("100"), d.Combo1()->currentText());
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(QStringLiteral("101"), d.Combo1()->currentText());
    QTest::keyClick(window, Qt::Key_Up);
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(QStringLiteral("99"), d.Combo1()->currentText());
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    type("50");
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(QStringLiteral("51"), d.Combo1()->currentText());
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(50, prog.stations.CurSTNO);
    EXPECT_TRUE(prompts.shown.empty());
}

// A station chosen before the conditions dialog's OK: the choice brings the dialog back, and a
// later choice takes the model that dialog accepted, though record 0 never got it.
TEST_F(WindowModes, StationChosenBeforeAModelWasAccepted) {
    prog.settings.DefLoaded = false;
    prog.settings.AcceptedModel.clear();
    for (int i = 0; i < kStationCount; ++i) prog.stations[i].Model.Clear();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    main->DoSTNO();
    ASSERT_EQ(main->StationDlg()->Combo1(), QApplication::focusWidget());
    QTest::keyClick(main->windowHandle(), Qt::Key_Backspace);
    QTest::keyClick(main->windowHandle(), '3');
    QTest::keyClick(main->windowHandle(), Qt::Key_Return);  // Enter, as OK
    EXPECT_EQ(2, prog.stations.CurSTNO);
    EXPECT_EQ(ChildKind::Conditions, main->ActiveChildKind());
    EXPECT_FALSE(main->ParaForm()->parentWidget()->isVisible());

    // The conditions dialog then accepts the model of station 3.
    prog.Cur().Model.Set("::::");
    prog.settings.AcceptedModel = "::::";
    prog.settings.DefLoaded = true;
    main->DoSTNO();
    main->StationDlg()->Combo1()->setEditText(QStringLiteral("7"));
    main->StationDlg()->Command1()->click();
    EXPECT_EQ(6, prog.stations.CurSTNO);
    EXPECT_EQ("::::", prog.Cur().Model.Str());
    EXPECT_EQ(ChildKind::ParameterForm, main->ActiveChildKind());
}

}  // namespace
}  // namespace vq
