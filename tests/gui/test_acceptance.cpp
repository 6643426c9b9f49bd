/*
 * End-to-end tests that start the program against a simulated controller and drive its windows
 * with clicks and typed keys. They check the values in the form, the program's station records and
 * what the controller holds. Start must run first. Each file dialog and message box a click will
 * show must be scripted before that click. ExpectStoredEqualsForm compares every visible editor
 * with the controller's copy after a download.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "GuiTestUtil.h"
#include "ProgramOnSim.h"
#include "ScriptedFileDialogs.h"
#include "app/ui/ConditionsDialog.h"
#include "app/ui/MainWindow.h"
#include "app/ui/StartDialog.h"
#include "app/ui/StationDialog.h"
#include "comm/DownloadImage.h"
#include "core/Messages.h"
#include "loader/ui/MultiDwnDialog.h"
#include "params/Lookups.h"
#include "params/ValueCoding.h"
#include "params/ui/ParamForm.h"
#include "params/ui/ReportWindow.h"
#include "platform/qt/QtPrinter.h"

namespace vq {
namespace {

using test::ScriptedFileDialogs;
using Kind = ScriptedFileDialogs::Kind;

// A technician's whole day with the program, through its windows, against the simulator on one
// pty: the same start-up as ./run, the real messages, windows and bytes on the line.
class Acceptance : public ::testing::Test, protected test::ProgramOnSim {
protected:
    // Returns when StartProgram recorded a fatal failure, so the dialogs and the form are never
    // set up on a program that did not start.
    void Start(bool modbus, const QStringList& simArgs) {
        StartProgram(modbus, simArgs, QStringLiteral(VQ_BINARY_DIR));  // where ./run starts the program
        if (HasFatalFailure()) return;
        // The scripted file dialogs are installed before the form opens, so Save and Load take the
        // paths the test gives.
        host->MainForm()->SetFileDialogs(dialogs);
        OpenForm();
    }

    void TearDown() override { StopProgram(); }

    void Click(const char* key) { main->Button(QString::fromLatin1(key))->click(); }
    // Uses the first control of the array tagged with the code; the lookup result is dereferenced
    // without a check.
    CtlRef Ref(Ctl array, const char* code) { return {array, *form->FirstTagged(array, code)}; }
    QLineEdit* Box(const char* code) { return qobject_cast<QLineEdit*>(form->Widget(Ref(Ctl::Text1, code))); }
    ParaRec& P(const char* code) { return *ParaByCode(prog.Cur(), code); }
    // Types into a box and leaves it, as the user does.
    void Type(QLineEdit* box, const QString& text) {
        // The tab holding the box is made current first, so the box is shown and can take focus.
        form->SSTab1()->setCurrentIndex(form->Layout().TabOf(*form->RefOf(box)));
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        QTest::keyClicks(box, text);
        // Moving focus to the PASS box makes the program take the typed text, as leaving a box
        // does for the user.
        form->Widget(Ref(Ctl::Text1, "PASS"))->setFocus(Qt::MouseFocusReason);
    }

    // The controller's stored copy against the form, code by code: every visible editor of a
    // parameter in the region shows the value the controller keeps.
    void ExpectStoredEqualsForm(int station) {
        StationRec& st = prog.Cur();
        int compared = 0;
        for (Ctl a : {Ctl::Text1, Ctl::Combo1, Ctl::Time_h, Ctl::OnButton}) {
            for (int i = 0; i < form->Count(a); ++i) {
                if (!form->Visible({a, i})) continue;
                const int k = ParaIndexByCode(st, form->Tag({a, i}));
                // Parameters absent from the station, or with no place in the controller's image,
                // have nothing to compare.
                if (IsAbsent(st, k) || ImageOffset(st, st.Para[k]) < 0) continue;
                const ParaRec& p = st.Para[k];
                if (prog.settings.ModbusMode && (p.Code == "STNO" || p.Code == ":COM" || p.Code == "PCOL" ||
                                                 p.Code == ":SCC" || p.Code == "COM1")) {
                    continue;  // never written with MODBUS
                }
                ++compared;
                const std::int32_t held = Held(p, true, station);
                switch (a) {
                    case Ctl::Text1: {
                        // The expected text is formatted by ParaValueText from a copy holding the
                        // controller's value, so the station record itself is left unchanged.
                        StationRec copy = st;
                        copy.Para[k].Value = held;
                        EXPECT_EQ(ParaValueText(copy, k), form->Text({a, i})) << p.Code.Str();
                        break;
                    }
                    case Ctl::Combo1:
                        EXPECT_EQ(held, form->ListIndex(i)) << p.Code.Str();
                        break;
                    case Ctl::Time_h:
                        // A time is held in minutes and shown as an hour box and a minute box: 90
                        // shows "1" and "30".
                        EXPECT_EQ(std::to_string(held / 60), form->Text({a, i})) << p.Code.Str();
                        EXPECT_EQ(std::to_string(held % 60), form->Text({Ctl::Time_m, i})) << p.Code.Str();
                        break;
                    default:
                        // An option button shows on for any non-zero value.
                        EXPECT_EQ(held != 0, form->Value({a, i})) << p.Code.Str();
                        break;
                }
            }
        }
        // Requires more than 250 comparisons, so a form with most editors skipped cannot pass.
        EXPECT_GT(compared, 250);
    }

    ScriptedFileDialogs dialogs;
};

TEST_F(Acceptance, ModbusDayWithThreeStations) {
    Start(true, {QStringLiteral("--stations"), QStringLiteral("1,2,5"), QStringLiteral("--fix-polls"),
                 QStringLiteral("0")});
    // Upload.
    prompts.Expect(prog.Msg(msg::kUploadModbus), Answer::Ok);
    Click("btnUpL");
    ASSERT_TRUE(prog.Cur().UpLoaded);
    EXPECT_EQ(QStringLiteral("VQM512E1-A2B3C-D4E5F6G7"),
              form->Widget({Ctl::PILC, 0})->property("text").toString());
    Activate();

    // Edit a text box, a list, a time pair, an option pair and a mask word.
    Type(Box(":::P"), QStringLiteral("12.3"));
    // Type switches tabs only for text boxes, so the PID tab is made current by hand before the
    // list is edited.
    form->SSTab1()->setCurrentIndex(kPidTab);
    auto* rev = qobject_cast<QComboBox*>(form->Widget(Ref(Ctl::Combo1, ":REV")));
    rev->setFocus(Qt::MouseFocusReason);
    rev->setCurrentIndex(2);
    // Moving focus away from the list makes the program take its new index.
    Box(":::I")->setFocus(Qt::MouseFocusReason);
    const CtlRef tm1r = Ref(Ctl::Time_h, "TM1R");
    Type(qobject_cast<QLineEdit*>(form->Widget(tm1r)), QStringLiteral("1"));
    Type(qobject_cast<QLineEdit*>(form->Widget({Ctl::Time_m, tm1r.index})), QStringLiteral("30"));
    form->SSTab1()->setCurrentIndex(kOperationTab);
    QTest::mouseClick(form->Widget(Ref(Ctl::OnButton, "STBY")), Qt::LeftButton);
    form->SSTab1()->setCurrentIndex(kPidTab);
    QTest::mouseClick(form->Widget(Ref(Ctl::block1_para, ":::D")), Qt::LeftButton);
    // One-decimal values are held as tenths, so "12.3" is 123. The time pair 1 h 30 m is held as
    // 90 minutes.
    EXPECT_EQ(123, P(":::P").Value);
    EXPECT_EQ(2, P(":REV").Value);
    EXPECT_EQ(90, P("TM1R").Value);
    EXPECT_EQ(1, P("STBY").Value);
    Type(Box(":::I"), QStringLiteral("100"));
    // The mask word is kept so the check after the load can show that the file brings it back.
    const std::string maskWord = form->Text(Ref(Ctl::Text1, "DP03"));
    EXPECT_NE("0000", maskWord);

    // Save a parameter file, change the values, load it back.
    const std::string file = dir.filePath(QStringLiteral("plant-a.vqm")).toStdString();
    dialogs.Expect(Kind::Save, file);
    Click("btnSave");
    // The file as it comes back, say from another plant: one value above its limit.
    QFile saved(QString::fromStdString(file));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QByteArray content = saved.readAll();
    saved.close();
    // The saved file holds quoted code and value pairs; :::D must appear as "6.0" and is rewritten
    // to "1000", above its limit.
    ASSERT_TRUE(content.contains("\":::D\",\"6.0\""));
    content.replace("\":::D\",\"6.0\"", "\":::D\",\"1000\"");
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly | QIODevice::Truncate));
    saved.write(content);
    saved.close();
    // These edits come after the save, so the load must undo them: "20" is held as 200 until then.
    Type(Box(":::P"), QStringLiteral("20"));
    Type(Box("DP03"), QStringLiteral("0"));
    EXPECT_EQ(200, P(":::P").Value);
    // It is taken at its limit, which the form shows, and the load says so.
    dialogs.Expect(Kind::Open, file);
    // The load's message lists each value found outside its limits and what it was taken as: 1000
    // becomes 999.9, held as 9999.
    prompts.Expect(file + "\r\nOutside their limits, taken at the limit:\r\n\":::D\" \"1000\" as 999.9",
                   Answer::Ok);
    Click("btnLoad");
    ASSERT_TRUE(prompts.AllConsumed()) << prompts.shown.back().text;
    EXPECT_EQ(QStringLiteral("12.3"), Box(":::P")->text());
    EXPECT_EQ(123, P(":::P").Value);
    EXPECT_EQ(maskWord, form->Text(Ref(Ctl::Text1, "DP03")));
    EXPECT_EQ(QStringLiteral("999.9"), Box(":::D")->text());
    EXPECT_EQ(9999, P(":::D").Value);

    // Download writes the form as it shows; the FIX follows.
    prompts.Expect(prog.Msg(msg::kDownloadConfirm), Answer::Ok);
    Click("btnDwnL");
    ASSERT_TRUE(prompts.AllConsumed()) << prompts.shown.back().text;
    EXPECT_TRUE(prog.xfer.XferOK);
    EXPECT_EQ(QStringLiteral("999.9"), Box(":::D")->text());
    // Station 1 after the download: every visible editor matches what the controller holds.
    ExpectStoredEqualsForm(1);
    Activate();

    // Report: saved as text and printed to a PDF file.
    Click("btnReport");
    ASSERT_EQ(ChildKind::Report, main->ActiveChildKind());
    EXPECT_NE(std::string::npos, main->Report()->Text().find("12.3"));
    const QString txt = dir.filePath(QStringLiteral("plant-a"));
    dialogs.Expect(Kind::Save, txt.toStdString());
    Click("btnSave");
    EXPECT_TRUE(QFile::exists(txt + QStringLiteral(".txt")));
    const QString pdf = dir.filePath(QStringLiteral("plant-a.pdf"));
    QtPrinter printer(pdf);
    main->SetPrinter(printer);
    // The print dialog is modal, so it is accepted from a timer once it opens. The printer writes
    // to the PDF path, whose "%PDF" header is then checked.
    test::WhenModal([](QWidget* printDialog) { static_cast<QDialog*>(printDialog)->accept(); });
    Click("btnPrint");
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.read(5).startsWith("%PDF"));
    Activate();

    // Station 2: chosen, uploaded.
    Click("btnSTNO");
    ASSERT_EQ(ChildKind::Station, main->ActiveChildKind());
    // Station 2 is chosen by typing into the combo's edit text and confirming, after which the
    // parameter form must be active with the new title.
    main->StationDlg()->Combo1()->setEditText(QStringLiteral("2"));
    main->StationDlg()->Command1()->click();
    ASSERT_EQ(ChildKind::ParameterForm, main->ActiveChildKind());
    EXPECT_EQ(QStringLiteral("Parameter setting(Station No.= 2)"), form->windowTitle());
    prompts.Expect(prog.Msg(msg::kUploadModbus), Answer::Ok);
    Click("btnUpL");
    ASSERT_TRUE(prog.Cur().UpLoaded);
    EXPECT_EQ(QStringLiteral("3.0"), Box(":::P")->text()) << "station 2 keeps the simulator's own values";
    EXPECT_EQ(QStringLiteral("2"), Box("STNO")->text()) << "the controller at address 2 is station 2";
    Activate();
    Type(Box(":::P"), QStringLiteral("44.4"));

    // Window > Multi: the parameters marked on station 2 to stations 1, 2 and 5.
    prompts.Expect(prog.Msg(msg::kMultiConfirm), Answer::Yes);
    // The end message lists every station written, here all three.
    prompts.Expect(prog.Msg(msg::kMultiEnded) + "\r\nAll 3 stations were written: 1, 2 and 5.", Answer::Ok);
    bool ran = false;
    // The Multi window runs modally from the menu item. Slots 0, 1 and 4 are stations 1, 2 and 5.
    // Download runs inside its click, so both scripted prompts are used before Cancel closes the
    // window.
    test::WhenModal([&](QWidget* w) {
        auto* multi = dynamic_cast<MultiDwnDialog*>(w);
        ASSERT_NE(nullptr, multi);
        for (int slot : {0, 1, 4}) multi->Check1(slot)->click();
        multi->Command1()->click();  // Down Load: runs to its end inside this click
        ran = true;
        multi->Command3()->click();  // Cancel closes it
    });
    main->MenuItem("winMulti")->trigger();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(prompts.AllConsumed()) << prompts.shown.back().text;
    EXPECT_TRUE(main->isEnabled());
    // After Multi the current station is 1 again, though station 2 was current before.
    EXPECT_EQ(1, prog.stations.CurSTNO);
    // Each station written must hold station 2's :::P, which is 444 from the typed 44.4.
    for (int station : {1, 2, 5}) {
        EXPECT_EQ(prog.stations[station - 1].Para[ParaIndexByCode(prog.Cur(), ":::P")].Value,
                  Held(P(":::P"), true, station))
            << station;
    }
    EXPECT_EQ(444, Held(P(":::P"), true, 2));

    // End.
    bool ended = false;
    QObject::connect(main, &MainWindow::Unloaded, [&] { ended = true; });
    main->MenuItem("mnuFileExit")->trigger();
    EXPECT_TRUE(ended);
    main = nullptr;
}

// The own protocol reads and writes word by word: upload, edit, download, FIX.
TEST_F(Acceptance, OwnProtocolUploadEditDownloadFix) {
    // The own protocol, without the station list the MODBUS test passes to the simulator.
    Start(false, {QStringLiteral("--fix-polls"), QStringLiteral("0")});
    prompts.Expect(prog.Msg(msg::kUploadOwn), Answer::Ok);
    Click("btnUpL");
    ASSERT_TRUE(prog.Cur().UpLoaded);
    Activate();
    Type(Box(":::P"), QStringLiteral("12.3"));
    Type(Box("STNO"), QStringLiteral("7"));
    prompts.Expect(prog.Msg(msg::kDownloadConfirm), Answer::Ok);
    Click("btnDwnL");
    ASSERT_TRUE(prompts.AllConsumed()) << prompts.shown.back().text;
    EXPECT_TRUE(prog.xfer.XferOK);
    ExpectStoredEqualsForm(1);
    EXPECT_EQ(123, Held(P(":::P"), true, 1));
    EXPECT_EQ(7, Held(P("STNO"), true, 1)) << "the own protocol writes the station number";
}

}  // namespace
}  // namespace vq
