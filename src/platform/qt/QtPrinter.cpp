/*
 * QtPrinter prints through Qt in two ways: text lines gathered by PrintLine and laid out in
 * EndDoc, or a window picture scaled onto the page by PrintForm. Both paint through PrintCopies,
 * which paints the whole document again for each copy when the device cannot make copies itself.
 * The constructor taking a file name sends the output to that PDF file instead of a printer.
 * ShowPrinter runs the print dialog on the same printer object, so the copies and orientation
 * chosen there stay for the next print. WindowImageOf grabs a widget as packed ARGB32 pixels,
 * which is the layout PrintForm reads back.
 */
#include "platform/qt/QtPrinter.h"

#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QWidget>
#include <cstring>

#include "platform/qt/Platform.h"

namespace vq {
namespace {

constexpr int kTextPointSize = 10;

QPageLayout::Orientation ToQt(PageOrientation o) {
    return o == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

PageOrientation FromQt(QPageLayout::Orientation o) {
    return o == QPageLayout::Landscape ? PageOrientation::Landscape : PageOrientation::Portrait;
}

// Every failure carries the same code, kPrinterError; only the text says which step failed.
PrintError Failure(const char* what) {
    return {QtPrinter::kPrinterError, what};
}

// Where no Courier is installed, the typewriter hint and fixed pitch let font matching pick
// another monospace font, so columns of text stay aligned.
QFont TextFont() {
    QFont courier(QStringLiteral("Courier"), kTextPointSize);
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    return courier;
}

}  // namespace

QtPrinter::QtPrinter() = default;

QtPrinter::QtPrinter(const QString& pdfFile) {
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(pdfFile);
}

std::optional<PrintSetup> QtPrinter::ShowPrinter(PageOrientation orientation) {
    printer_.setPageOrientation(ToQt(orientation));
    QPrintDialog dialog(&printer_, platform::DialogOwner());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return PrintSetup{printer_.copyCount(), FromQt(printer_.pageLayout().orientation())};
}

void QtPrinter::SetCopies(int copies) {
    printer_.setCopyCount(copies);
}

void QtPrinter::SetOrientation(PageOrientation orientation) {
    printer_.setPageOrientation(ToQt(orientation));
}

// A line is only kept in memory and nothing reaches the printer here, so this never fails.
PrintResult QtPrinter::PrintLine(std::string_view line) {
    lines_.push_back(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    return std::nullopt;
}

template <typename PaintCopy>
PrintResult QtPrinter::PrintCopies(PaintCopy paintCopy) {
    // Some devices (a PDF file, a printer without a spooler) print one copy whatever was asked.
    const int copies = printer_.supportsMultipleCopies() ? 1 : std::max(1, printer_.copyCount());
    QPainter painter;
    if (!painter.begin(&printer_)) return Failure("The printer could not start the document.");
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0 && !printer_.newPage()) return Failure("The printer could not start a new page.");
        if (!paintCopy(painter)) return Failure("The printer could not start a new page.");
    }
    if (!painter.end()) return Failure("The printer could not finish the document.");
    return std::nullopt;
}

PrintResult QtPrinter::EndDoc() {
    if (lines_.empty()) return std::nullopt;
    // Taking the lines out first leaves lines_ empty for the next document, even when printing
    // fails.
    const std::vector<QString> lines = std::move(lines_);
    lines_.clear();
    return PrintCopies([&](QPainter& painter) {
        painter.setFont(TextFont());
        const QFontMetricsF fm(painter.font(), &printer_);
        const double bottom = painter.viewport().height();
        double y = 0;
        for (const QString& line : lines) {
            // The y > 0 test puts at least one line on each page, so a line taller than the page
            // cannot ask for new pages without end. With a bottom of 1000 and a spacing of 15, the
            // 67th line starts a new page, because 990 + 15 > 1000.
            if (y > 0 && y + fm.lineSpacing() > bottom) {
                if (!printer_.newPage()) return false;
                y = 0;
            }
            // drawText places the baseline, so the ascent moves the line down to fit below y.
            painter.drawText(QPointF(0, y + fm.ascent()), line);
            y += fm.lineSpacing();
        }
        return true;
    });
}

PrintResult QtPrinter::PrintForm(const WindowImage& image) {
    if (image.width <= 0 || image.height <= 0) return Failure("There is no window image to print.");
    // The row stride width * 4 matches the packed rows that WindowImageOf writes.
    const QImage picture(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                         image.width * 4, QImage::Format_ARGB32);
    return PrintCopies([&](QPainter& painter) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect page = painter.viewport();
        // Aspect ratio is kept and the picture sits at the top left: an 800x600 picture on a
        // 4000x5000 page becomes 4000x3000.
        const QSize fitted = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(QPoint(0, 0), fitted), picture);
        return true;
    });
}

namespace platform {

WindowImage WindowImageOf(QWidget& window) {
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    WindowImage image{shot.width(), shot.height(), {}};
    // The grabbed image's scan lines may be padded, so each row is copied on its own, width * 4
    // bytes, giving one element per pixel with no gaps between rows.
    image.pixels.resize(static_cast<std::size_t>(shot.width()) * static_cast<std::size_t>(shot.height()));
    for (int y = 0; y < shot.height(); ++y) {
        std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * shot.width(), shot.constScanLine(y),
                    static_cast<std::size_t>(shot.width()) * 4);
    }
    return image;
}

}  // namespace platform

}  // namespace vq
