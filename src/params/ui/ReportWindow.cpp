#include "params/ui/ReportWindow.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <filesystem>

#include "core/Messages.h"
#include "core/SaveName.h"
#include "platform/Utf8Path.h"
#include "platform/qt/LocaleText.h"

namespace vq {
namespace {

// The window's margin around the text box, in twips (1440 to the inch).
constexpr int kMarginTwips = 100;
constexpr int kTwipsPerInch = 1440;

// Room for a report line of the usual width, and a page of lines.
constexpr int kShownColumns = 82;
constexpr int kShownLines = 34;

int TwipsToPixels(int twips, int dpi) {
    return qRound(double(twips) * dpi / kTwipsPerInch);
}

}  // namespace

ReportWindow::ReportWindow(Program& prog, Prompter& prompter, FileDialogs& dialogs, QString initDir,
                           QWidget* parent)
    : KeptWindow(parent), prog_(prog), prompter_(prompter), dialogs_(dialogs), initDir_(std::move(initDir)) {
    setObjectName(QStringLiteral("frmDocument"));
    txtText_ = new QPlainTextEdit(this);
    txtText_->setObjectName(QStringLiteral("txtText"));
    // The report lines up its values in columns: a fixed pitch, and no wrapping.
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    txtText_->setFont(courier);
    txtText_->setLineWrapMode(QPlainTextEdit::NoWrap);
    setFocusProxy(txtText_);
}

void ReportWindow::Form_Load() {
    setWindowTitle(QStringLiteral("Setting Data"));
    Form_Resize();
}

void ReportWindow::Form_Activate() {
    setEnabled(false);
    const std::filesystem::path path = ReportTemplatePath(prog_.settings.StartDir, prog_.settings.AdjMode);
    const ReportBuild r = BuildReportFile(path, prog_.Cur(), Stamp());
    SetText(r.text);
    if (r.error != FileError::None) {
        const bool missing = r.error == FileError::NotFound;
        ShowFileFailure(prompter_, prog_, prog_.Msg(missing ? msg::kFileNotFound : msg::kCommError),
                        Utf8FromPath(path), missing ? std::string() : r.detail);
    }
    setEnabled(true);
}

void ReportWindow::Save_Docu() {
    setEnabled(false);
    const FileDialogRequest request{
        FileKind::Report, initDir_.toStdString(), prog_.Msg(msg::kReportFileFilter), {}};
    if (const auto name = ChooseSaveName(prompter_, prog_, dialogs_, request, kReportExtension)) {
        const FileWriteResult r = SaveReportFile(PathFromUtf8(*name), Text());
        // A report is no parameter file, and its failure no communication error; a folder not found
        // is why it could not be written, which the reason after the name says.
        if (!r.ok())
            ShowFileFailure(prompter_, prog_, "The report could not be written.", *name, r.detail,
                            r.error == FileError::Incomplete);
    }
    setEnabled(true);
}

std::string ReportWindow::Text() const {
    QString text = txtText_->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.toStdString();
}

void ReportWindow::SetText(const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtText_->setPlainText(shown);
}

ReportStamp ReportWindow::Stamp() const {
    const QDateTime now = now_();
    return {platform::ShortDateText(now.date()).toStdString(),
            platform::LongTimeText(now.time()).toStdString()};
}

QSize ReportWindow::sizeHint() const {
    const QFontMetrics fm(txtText_->font());
    const int frame =
        2 * txtText_->frameWidth() + 2 * static_cast<int>(txtText_->document()->documentMargin());
    return {fm.horizontalAdvance(QLatin1Char('X')) * kShownColumns + frame +
                2 * TwipsToPixels(kMarginTwips, logicalDpiX()),
            fm.lineSpacing() * kShownLines + frame + 2 * TwipsToPixels(kMarginTwips, logicalDpiY())};
}

void ReportWindow::Form_Resize() {
    const int mx = TwipsToPixels(kMarginTwips, logicalDpiX());
    const int my = TwipsToPixels(kMarginTwips, logicalDpiY());
    const int w = width() - 2 * mx;
    const int h = height() - 2 * my;
    // A window too small for the box leaves it as it was.
    if (w <= 0 || h <= 0) return;
    txtText_->setGeometry(mx, my, w, h);
}

void ReportWindow::resizeEvent(QResizeEvent* event) {
    KeptWindow::resizeEvent(event);
    Form_Resize();
}

}  // namespace vq
