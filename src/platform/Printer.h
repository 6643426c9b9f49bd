#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vq {

enum class PageOrientation { Portrait = 1, Landscape = 2 };

// What the printer dialog hands over to the printer.
struct PrintSetup {
    int copies = 1;
    PageOrientation orientation = PageOrientation::Portrait;
};

// A printing failure as the layer reports it: a number and the description the user is shown.
struct PrintError {
    int number = 0;
    std::string description;
};
using PrintResult = std::optional<PrintError>;  // nullopt: done

// An image of a window, 32-bit ARGB pixels row by row from the top left.
struct WindowImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The printer dialog and the printer, so that tests script the one and read what went to the other.
// Text lines make up a document that EndDoc sends; a window image is a document of its own.
class Printer {
public:
    virtual ~Printer() = default;

    // The dialog opened with `orientation`, the copies as last chosen. nullopt: the user cancelled.
    // A dialog that cannot be shown answers with the setup as it stands.
    virtual std::optional<PrintSetup> ShowPrinter(PageOrientation orientation) = 0;

    virtual void SetCopies(int copies) = 0;
    virtual void SetOrientation(PageOrientation orientation) = 0;

    // One line of text and an end of line, on the current document.
    virtual PrintResult PrintLine(std::string_view line) = 0;
    // The document is complete and goes to the printer.
    virtual PrintResult EndDoc() = 0;
    // An image of a window, scaled to the page, printed on its own.
    virtual PrintResult PrintForm(const WindowImage& image) = 0;
};

}  // namespace vq
