#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QFontInfo>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "FakeClock.h"
#include "FakeSerialPort.h"
#include "FileSizeLimit.h"
#include "ScriptedFileDialogs.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "app/StartSequence.h"
#include "app/ui/MainWindow.h"
#include "core/Messages.h"
#include "loader/DefLoader.h"
#include "params/Lookups.h"
#include "params/ui/ReportWindow.h"
#include "platform/qt/LocaleText.h"
#include "platform/qt/QtFileDialogs.h"

namespace vq {
namespace {

using test::FakeClock;
using test::FakeSerialPort;
using test::ReadBytes;
using test::ScriptedFileDialogs;
using test::ScriptedPrompter;
using test::TempFolder;
using test::WriteBytes;
using Kind = ScriptedFileDialogs::Kind;

std::string Msg(int n) {
    return "message " + std::to_string(n);
}

// The report window in the main window, added as the main window adds its children, over a start
// folder of the test's own; ":::P" shows 25.0.
class ReportWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const DefReadResult file = ReadDefinitionFile(VQ_SOURCE_DIR "/data/VQMM512.dat");
        ASSERT_TRUE(file.ok());
        ApplyDefAll(prog.stations, file.def);
        prog.settings.StartDir = start.Path().string();
        prog.settings.MsgTitle = kMsgTitle;
        for (int i = 0; i < kMsgCount; ++i) prog.MsgText[static_cast<std::size_t>(i)] = Msg(i);
        ParaByCode(prog.Cur(), ":::P")->Value = 250;

        main = std::make_unique<MainWindow>(prog, prompts, port);
        main->resize(1000, 800);
        main->show();
        report = new ReportWindow(prog, prompts, dialogs, QStringLiteral("/home/tech/Documents"));
        report->SetNow([this] { return now; });
        sub = main->AddChild(report, ChildKind::Report, [this] { report->Form_Activate(); });
        report->SetCloseRequestHandler([this] { ++closeRequests; });
        report->Form_Load();
    }
    void TearDown() override { report->AllowClose(); }

    void Template(const char* name, const std::string& text) { WriteBytes(start / name, text); }
    void Show() { main->ShowChild(ChildKind::Report); }
    std::string Shown() const { return report->Text(); }
    std::string Date() const { return platform::ShortDateText(now.date()).toStdString(); }
    std::string Time() const { return platform::LongTimeText(now.time()).toStdString(); }

    TempFolder start;
    Program prog;
    ScriptedPrompter prompts;
    ScriptedFileDialogs dialogs;
    FakeClock clock;
    FakeSerialPort port{clock};
    std::unique_ptr<MainWindow> main;
    ReportWindow* report = nullptr;
    QMdiSubWindow* sub = nullptr;
    QDateTime now{QDate(2025, 3, 7), QTime(14, 5, 9)};
    int closeRequests = 0;
};

TEST_F(ReportWindowTest, CaptionFixedPitchAndMargin) {
    Template("SetFormat0.TXT", "x\r\n");
    Show();
    EXPECT_EQ(QStringLiteral("Setting Data"), sub->windowTitle());
    EXPECT_TRUE(QFontInfo(report->txtText()->font()).fixedPitch());

    const int mx = qRound(100.0 * report->logicalDpiX() / 1440);
    const int my = qRound(100.0 * report->logicalDpiY() / 1440);
    for (const QSize size : {QSize(500, 300), QSize(640, 480)}) {
        report->resize(size);
        EXPECT_EQ(QRect(mx, my, size.width() - 2 * mx, size.height() - 2 * my),
                  report->txtText()->geometry());
    }
    // Too small for a box: the box stays as it was.
    const QRect before = report->txtText()->geometry();
    report->resize(2 * mx, 100);
    EXPECT_EQ(before, report->txtText()->geometry());
}

TEST_F(ReportWindowTest, EveryActivationBuildsTheReportOfTheMoment) {
    Template("SetFormat0.TXT", "P \":::P\" %\r\nOn \"DATE\"\r\nAt \"TIME\"");
    Show();
    EXPECT_EQ("P 25.0   %\r\nOn " + Date() + "\r\nAt " + Time() + "\r\n", Shown());
    EXPECT_TRUE(report->isEnabled());

    main->HideActiveChild();
    ParaByCode(prog.Cur(), ":::P")->Value = 1234;
    now = now.addSecs(3600);
    Show();
    EXPECT_EQ("P 123.4  %\r\nOn " + Date() + "\r\nAt " + Time() + "\r\n", Shown());
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ReportWindowTest, AdjustmentModeReadsItsOwnTemplate) {
    Template("SetFormat0.TXT", "normal\r\n");
    Template("AdjFormat.TXT", "adjustment \":::P\"\r\n");
    prog.settings.AdjMode = true;
    Show();
    EXPECT_EQ("adjustment 25.0  \r\n", Shown());
}

TEST_F(ReportWindowTest, MissingAdjustmentTemplateIsFileNotFound) {
    Template("SetFormat0.TXT", "normal\r\n");
    prog.settings.AdjMode = true;
    prompts.Expect(Msg(msg::kFileNotFound) + "\r\n" + (start / "AdjFormat.TXT").string(), Answer::Ok);
    Show();
    EXPECT_TRUE(prompts.AllConsumed());
    EXPECT_EQ(std::optional<std::string>(kMsgTitle), prompts.shown.at(0).title);
    EXPECT_EQ("", Shown());
    EXPECT_TRUE(report->isEnabled());
}

// A folder, or a pipe that would keep the build waiting for a writer: the message names the template
// and why.
TEST_F(ReportWindowTest, UnreadableTemplateIsTheCommOrFileError) {
    const std::filesystem::path file = start / "SetFormat0.TXT";
    const struct {
        void (*make)(const std::filesystem::path&);
        const char* why;
    } rows[] = {
        {[](const std::filesystem::path& f) { std::filesystem::create_directory(f); }, "Is a directory"},
        {[](const std::filesystem::path& f) { ASSERT_EQ(0, ::mkfifo(f.c_str(), 0600)); },
         "not an ordinary file"},
    };
    for (const auto& row : rows) {
        row.make(file);
        prompts.Expect(Msg(msg::kCommError) + "\r\n" + file.string() + ": " + row.why, Answer::Ok);
        Show();
        EXPECT_TRUE(prompts.AllConsumed());
        EXPECT_EQ("", Shown());
        EXPECT_TRUE(report->isEnabled());
        main->HideActiveChild();
        std::filesystem::remove(file);
    }
}

TEST_F(ReportWindowTest, CloseBoxAsksTheMainWindowInstead) {
    Template("SetFormat0.TXT", "x\r\n");
    Show();
    sub->close();
    EXPECT_EQ(1, closeRequests);
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(report, main->ActiveChild());

    report->AllowClose();
    EXPECT_TRUE(report->close());
    EXPECT_EQ(1, closeRequests);
}

// The save as the parameter file's: ".txt" in any case stands, any other name gets ".txt", a file of
// that name is replaced after a Yes, Cancel does nothing.
TEST_F(ReportWindowTest, SaveWritesTheTextAsTheWindowHoldsIt) {
    Template("SetFormat0.TXT", "P \":::P\"\r\n");
    Show();
    report->txtText()->appendPlainText(QStringLiteral("checked"));  // the user's own line
    const std::string saved = "P 25.0  \r\n\r\nchecked\r\n";
    TempFolder out;
    WriteBytes(out / "old.txt", "earlier");

    struct Case {
        const char* chosen;
        const char* written;
        bool replaces = false;
    };
    for (const Case& c :
         {Case{"a.txt", "a.txt"}, Case{"B.TXT", "B.TXT"}, Case{"c", "c.txt"}, Case{"d.doc", "d.doc.txt"},
          Case{"line 1.5", "line 1.5.txt"}, Case{"old", "old.txt", true}}) {
        dialogs.Expect(Kind::Save, (out / c.chosen).string());
        if (c.replaces)
            prompts.Expect((out / c.written).string() + " already exists.\r\nDo you want to replace it?",
                           Answer::Yes);
        report->Save_Docu();
        EXPECT_EQ(saved, ReadBytes(out / c.written)) << c.chosen;
        EXPECT_TRUE(report->isEnabled());
    }
    EXPECT_EQ((std::vector<std::string>{"B.TXT", "a.txt", "c.txt", "d.doc.txt", "line 1.5.txt", "old.txt"}),
              out.Names());

    dialogs.Expect(Kind::Save, std::nullopt);
    report->Save_Docu();
    EXPECT_TRUE(dialogs.AllConsumed());
    EXPECT_TRUE(prompts.AllConsumed());

    const FileDialogRequest& asked = dialogs.asked.at(0).request;
    EXPECT_EQ(FileKind::Report, asked.kind);
    EXPECT_EQ("/home/tech/Documents", asked.initDir);
    EXPECT_EQ(Msg(msg::kReportFileFilter), asked.filter);
}

TEST_F(ReportWindowTest, FailedSaveShowsItsMessageAndKeepsTheText) {
    Template("SetFormat0.TXT", "x\r\n");
    Show();
    TempFolder out;
    std::filesystem::create_directory(out / "taken.txt");

    // Each message names the file and why; none is the communication error's.
    const auto failed = [&out](const char* name, const char* why) {
        return "The report could not be written.\r\n" + (out / name).string() + ": " + why;
    };
    const auto asked = [&out](const char* name) {
        return (out / name).string() + " already exists.\r\nDo you want to replace it?";
    };
    // A folder not found is why the report could not be written: no template or file is missing.
    dialogs.Expect(Kind::Save, (out / "no-folder" / "r.txt").string());
    prompts.Expect(failed("no-folder/r.txt", "No such file or directory"), Answer::Ok);
    report->Save_Docu();
    dialogs.Expect(Kind::Save, (out / "taken.txt").string());
    prompts.Expect(failed("taken.txt", "Is a directory"), Answer::Ok);
    report->Save_Docu();
    ASSERT_EQ(0, ::mkfifo((out / "pipe.txt").c_str(), 0600));
    dialogs.Expect(Kind::Save, (out / "pipe.txt").string());
    prompts.Expect(asked("pipe.txt"), Answer::Yes);
    prompts.Expect(failed("pipe.txt", "not an ordinary file"), Answer::Ok);
    report->Save_Docu();
    // A report the user may not write is left as it was, as a parameter file is.
    WriteBytes(out / "kept.txt", "earlier");
    std::filesystem::permissions(out / "kept.txt", std::filesystem::perms::owner_read);
    dialogs.Expect(Kind::Save, (out / "kept.txt").string());
    prompts.Expect(asked("kept.txt"), Answer::Yes);
    prompts.Expect(failed("kept.txt", "Permission denied"), Answer::Ok);
    report->Save_Docu();
    // A report written in place (it has a second name), longer than the file size limit: the write
    // fails at the limit, and what it overwrote goes back.
    const std::string earlier = "an earlier report, longer than the new one";
    WriteBytes(out / "shared.txt", earlier);
    std::filesystem::create_hard_link(out / "shared.txt", out / "second.txt");
    dialogs.Expect(Kind::Save, (out / "shared.txt").string());
    prompts.Expect(asked("shared.txt"), Answer::Yes);
    prompts.Expect(failed("shared.txt", "File too large"), Answer::Ok);
    {
        const test::FileSizeLimit disk(4);
        report->Save_Docu();
    }

    EXPECT_TRUE(prompts.AllConsumed());
    EXPECT_EQ("x\r\n", Shown());
    EXPECT_EQ((std::vector<std::string>{"kept.txt", "pipe.txt", "second.txt", "shared.txt", "taken.txt"}),
              out.Names());
    EXPECT_EQ("earlier", ReadBytes(out / "kept.txt"));
    EXPECT_EQ(earlier, ReadBytes(out / "shared.txt"));
}

// The report speaks the system's language: the date and time of a Korean or an Arabic system keep
// their characters in the window, in the saved file (UTF-8, as every text of the program) and in the
// lines that go to the printer; a template line written in a Windows code page keeps its own.
TEST_F(ReportWindowTest, TextsOfTheSystemLanguageKeepTheirCharacters) {
    Template("SetFormat0.TXT", "D \"DATE\"\r\nT \"TIME\"\r\nTemp \xB0" "C \":::P\" \xE9t\xE9\r\n");
    const QLocale before;
    for (const char* name : {"ko_KR", "ar_EG"}) {
        SCOPED_TRACE(name);
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        const QString date = platform::ShortDateText(now.date());
        const QString time = platform::LongTimeText(now.time());
        ASSERT_TRUE(QString(date + time).toLatin1() != QString(date + time).toUtf8()) << "texts beyond Latin-1";
        Show();
        report->Form_Activate();
        const QString expected = QStringLiteral("D %1\nT %2\nTemp \u00B0C 25.0   \u00E9t\u00E9\n")
                                     .arg(date.leftJustified(6), time.leftJustified(6));
        EXPECT_EQ(expected, report->txtText()->toPlainText());
        EXPECT_EQ(QString(expected).replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toStdString(), Shown())
            << "the lines handed to the printer";
        TempFolder out;
        dialogs.Expect(Kind::Save, (out / "r.txt").string());
        report->Save_Docu();
        EXPECT_EQ(Shown() + "\r\n", ReadBytes(out / "r.txt"));
    }
    QLocale::setDefault(before);
}

// The long time as the system's regional settings write it, in its own words for the afternoon
// and its own digits, without the zone and the brackets or comma that go with it.
TEST(LocaleText, LongTimeInTheSystemsOwnWordsWithoutItsZone) {
    const QLocale before;
    const std::pair<const char*, const char16_t*> cases[] = {
        {"ko_KR", u"\uC624\uD6C4 3\uC2DC 4\uBD84 5\uCD08"},       // AP h시 m분 s초 t
        {"ar_EG", u"\u0663:\u0660\u0664:\u0660\u0665 \u0645"},  // h:mm:ss AP t
        {"eu_ES", u"15:04:05"},                                  // HH:mm:ss (t)
        {"en_US", u"3:04:05 PM"}};
    for (const auto& [name, expected] : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(QString::fromUtf16(expected).toStdString(), platform::LongTimeText(QTime(15, 4, 5)).toStdString())
            << name;
    }
    QLocale::setDefault(before);
}

TEST_F(ReportWindowTest, ShippedTemplatePicture) {
    for (const char* name : {"SetFormat0.TXT", "AdjFormat.TXT"}) {
        Template(name, ReadBytes(std::string(VQ_SOURCE_DIR "/data/") + name));
    }
    prog.Cur().PilcText.Set("VQM-1234-ABCD-5678-XY--");
    prog.Cur().SerialText.Set("S123456789");
    Show();
    sub->resize(sub->sizeHint());
    EXPECT_NE(std::string::npos, Shown().find("VQM-1234-ABCD-5678-XY--"));
    EXPECT_EQ(std::string::npos, Shown().find('"'));
    if (qEnvironmentVariableIsSet("VQ_PICTURES")) sub->grab().save(QStringLiteral("/tmp/report_window.png"));
}

// The desktop's save dialog answers the name as typed and asks nothing of a file of that name: the
// program asks about the file it writes, which may have a name the dialog never saw.
TEST(QtFileDialogsSave, AnswersTheNameAsTypedAndAsksNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteBytes(QDir(dir.path()).filePath(QStringLiteral("report 1.5")).toStdString(), "earlier");
    bool typed = false, asked = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !typed) {
            typed = true;
            dialog->selectFile(QStringLiteral("report 1.5"));
            // Later, so that a question it asks finds this timer free to answer it.
            QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            asked = true;
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
        }
    });
    answer.start(10);
    QtFileDialogs dialogs;
    const std::optional<std::string> chosen =
        dialogs.Save({FileKind::Report, dir.path().toStdString(), "Report text (*.txt)|*.txt", {}});
    answer.stop();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(QDir(dir.path()).filePath(QStringLiteral("report 1.5")).toStdString(), *chosen);
    EXPECT_FALSE(asked);
}

}  // namespace
}  // namespace vq
