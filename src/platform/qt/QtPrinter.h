#pragma once

#include <QPrinter>
#include <QString>
#include <string>
#include <vector>

#include "platform/Printer.h"

class QWidget;

namespace vq {

// The system's printers through Qt: the print dialog, text in a fixed-pitch font, window images
// scaled to the page. One printer for the whole run, so the dialog keeps the copies last chosen.
class QtPrinter final : public Printer {
public:
    QtPrinter();
    // Prints into a PDF file instead of a printer; the dialog is not needed then.
    explicit QtPrinter(const QString& pdfFile);

    std::optional<PrintSetup> ShowPrinter(PageOrientation orientation) override;
    void SetCopies(int copies) override;
    void SetOrientation(PageOrientation orientation) override;
    PrintResult PrintLine(std::string_view line) override;
    PrintResult EndDoc() override;
    PrintResult PrintForm(const WindowImage& image) override;

    [[nodiscard]] QPrinter& Device() { return printer_; }

    // Printing errors, all under the runtime's one number for a printer error.
    static constexpr int kPrinterError = 482;

private:
    // Paints what `page` paints once per copy the device does not make itself, pages apart.
    template <typename PaintCopy>
    PrintResult PrintCopies(PaintCopy paintCopy);

    QPrinter printer_{QPrinter::HighResolution};
    std::vector<QString> lines_;  // the document being built
};

namespace platform {

// The image of a window's client area, as it stands on the screen.
[[nodiscard]] WindowImage WindowImageOf(QWidget& window);

}  // namespace platform

}  // namespace vq
