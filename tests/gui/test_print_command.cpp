#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ScriptedPrinter.h"
#include "ScriptedPrompter.h"
#include "app/ui/PrintCommand.h"
#include "core/Messages.h"
#include "platform/qt/QtPrinter.h"

namespace vq {
namespace {

using test::ScriptedPrinter;
using test::ScriptedPrompter;

constexpr const char* kReport = "Title\r\nP 25.0  %\r\n";

class PrintCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        prog.settings.MsgTitle = "VQ Loader";
        prog.MsgText[msg::kPrintError] = "Printing failed. Error";
        form.resize(300, 200);
    }
    PrintTarget Report() { return {true, true, kReport, nullptr}; }
    PrintTarget Form() { return {true, false, {}, &form}; }

    Program prog;
    ScriptedPrompter prompts;
    ScriptedPrinter printer;
    QLabel form{QStringLiteral("parameter form")};
};

TEST_F(PrintCommandTest, DialogOpensPortraitForTheReportLandscapeOtherwise) {
    printer.ExpectDialog(std::nullopt);
    printer.ExpectDialog(std::nullopt);
    DoPrint(prog, prompts, printer, Report());
    DoPrint(prog, prompts, printer, Form());
    EXPECT_EQ((std::vector<PageOrientation>{PageOrientation::Portrait, PageOrientation::Landscape}),
              printer.dialogOrientations);
}

TEST_F(PrintCommandTest, NoActiveChildOrCancelPrintsNothing) {
    DoPrint(prog, prompts, printer, {});
    EXPECT_TRUE(printer.log.empty());

    printer.ExpectDialog(std::nullopt);
    DoPrint(prog, prompts, printer, Report());
    EXPECT_EQ(std::vector<std::string>{"dialog"}, printer.log);
    EXPECT_TRUE(prompts.shown.empty());
}

// The dialog's choice is handed over, whatever the start orientation was; the report goes out line by
// line, the empty line after its last line end included, then the document ends.
TEST_F(PrintCommandTest, ReportLineByLineWithTheDialogsCopiesAndOrientation) {
    printer.ExpectDialog(PrintSetup{3, PageOrientation::Landscape});
    DoPrint(prog, prompts, printer, Report());
    EXPECT_EQ((std::vector<std::string>{"Title", "P 25.0  %", ""}), printer.lines);
    EXPECT_EQ((std::vector<std::string>{"dialog", "copies 3", "landscape", "line", "line", "line", "enddoc"}),
              printer.log);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(PrintCommandTest, FormPrintedAsItsImage) {
    printer.ExpectDialog(PrintSetup{3, PageOrientation::Portrait});
    DoPrint(prog, prompts, printer, Form());
    EXPECT_EQ((std::vector<std::string>{"dialog", "copies 3", "portrait", "form"}), printer.log);
    ASSERT_EQ(1u, printer.images.size());
    const WindowImage& image = printer.images[0];
    EXPECT_EQ(form.grab().size(), QSize(image.width, image.height));
    EXPECT_EQ(static_cast<std::size_t>(image.width * image.height), image.pixels.size());
}

// The printing-error message, a blank, the number and a colon, then the description after a lone CR; OK only,
// no icon, the default title. A failed line ends the text but the document is still ended.
TEST_F(PrintCommandTest, PrintErrorsAreShownAndPrintingGoesOnWhereItCan) {
    const std::string shown = "Printing failed. Error 482:\rPrinter error";
    printer.lineFailures[0] = {482, "Printer error"};
    printer.endDocFailure = PrintError{482, "Printer error"};
    printer.ExpectDialog(PrintSetup{1, PageOrientation::Portrait});
    prompts.Expect(shown, Answer::Ok);
    prompts.Expect(shown, Answer::Ok);
    DoPrint(prog, prompts, printer, Report());
    EXPECT_EQ((std::vector<std::string>{"dialog", "copies 1", "portrait", "line", "enddoc"}), printer.log);
    ASSERT_EQ(2u, prompts.shown.size());
    EXPECT_EQ(std::nullopt, prompts.shown[0].title);
    EXPECT_EQ(Buttons::Ok, prompts.shown[0].buttons);
    EXPECT_EQ(Icon::None, prompts.shown[0].icon);

    printer.formFailure = PrintError{484, "No printer"};
    printer.ExpectDialog(PrintSetup{1, PageOrientation::Landscape});
    prompts.Expect("Printing failed. Error 484:\rNo printer", Answer::Ok);
    DoPrint(prog, prompts, printer, Form());
    EXPECT_TRUE(prompts.AllConsumed());
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qsizetype PageCount(const QByteArray& pdf) {
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return QString::fromLatin1(pdf).count(page);
}

// The real printer layer, into PDF files: the report's lines in the fixed-pitch font, the window
// image scaled to a landscape page, each copy that the file cannot make itself printed again.
TEST(QtPrinterPdf, ReportAndFormBecomePdfFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString reportPdf = dir.filePath(QStringLiteral("report.pdf"));
    {
        QtPrinter printer(reportPdf);
        printer.SetCopies(1);
        printer.SetOrientation(PageOrientation::Portrait);
        for (int i = 0; i < 150; ++i) EXPECT_EQ(std::nullopt, printer.PrintLine("line " + std::to_string(i)));
        EXPECT_EQ(std::nullopt, printer.EndDoc());
    }
    const QByteArray report = ReadAll(reportPdf);
    EXPECT_TRUE(report.startsWith("%PDF-"));
    EXPECT_GE(PageCount(report), 2) << "150 lines take more than one page";

    const QString formPdf = dir.filePath(QStringLiteral("form.pdf"));
    {
        QLabel window(QStringLiteral("parameter form"));
        window.resize(400, 250);
        QtPrinter printer(formPdf);
        printer.SetCopies(2);
        printer.SetOrientation(PageOrientation::Landscape);
        EXPECT_EQ(std::nullopt, printer.PrintForm(platform::WindowImageOf(window)));
        EXPECT_EQ(QPageLayout::Landscape, printer.Device().pageLayout().orientation());
    }
    const QByteArray form = ReadAll(formPdf);
    EXPECT_TRUE(form.startsWith("%PDF-"));
    EXPECT_EQ(2, PageCount(form)) << "a file makes no copies of its own";
}

// A line goes to the page with its characters: the PDF's text map names the Arabic digits of a time
// as an Egyptian system writes it (a narrowing to Latin-1 would have printed question marks).
TEST(QtPrinterPdf, LinesKeepTheirCharacters) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("arabic.pdf"));
    {
        QtPrinter printer(pdf);
        EXPECT_EQ(std::nullopt, printer.PrintLine("T \u0662:\u0660\u0665:\u0660\u0669"));
        EXPECT_EQ(std::nullopt, printer.EndDoc());
    }
    const QByteArray bytes = ReadAll(pdf);
    EXPECT_TRUE(bytes.contains("<0662>")) << "ARABIC-INDIC DIGIT TWO in the text map";
    EXPECT_TRUE(bytes.contains("<0669>"));
}

TEST(QtPrinterPdf, UnwritableFileIsAPrinterError) {
    QtPrinter printer(QStringLiteral("/no-such-folder/x.pdf"));
    EXPECT_EQ(std::nullopt, printer.PrintLine("x"));
    const PrintResult failed = printer.EndDoc();
    ASSERT_TRUE(failed);
    EXPECT_EQ(QtPrinter::kPrinterError, failed->number);
    EXPECT_FALSE(failed->description.empty());
}

}  // namespace
}  // namespace vq
