#include "app/ui/PrintCommand.h"

#include <string_view>

#include "core/Messages.h"
#include "platform/qt/QtPrinter.h"

namespace vq {
namespace {

// kPrintError, the number with its sign place (a blank when positive), a colon, then on a line of its
// own the description; the box keeps the program's default title.
void ShowPrintError(const Program& prog, Prompter& prompter, const PrintError& e) {
    std::string number = std::to_string(e.number);
    if (e.number >= 0) number.insert(number.begin(), ' ');
    prompter.Ask(
        {prog.Msg(msg::kPrintError) + number + ":\r" + e.description, std::nullopt, Buttons::Ok, Icon::None});
}

// The report text and one end of line: every line of the text as it stands, the empty one after
// its last line end included.
PrintResult PrintText(Printer& printer, std::string_view text) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = text.find_first_of("\r\n", from);
        if (end == std::string_view::npos) return printer.PrintLine(text.substr(from));
        if (PrintResult failed = printer.PrintLine(text.substr(from, end - from))) return failed;
        from = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

}  // namespace

void DoPrint(const Program& prog, Prompter& prompter, Printer& printer, const PrintTarget& target) {
    if (!target.hasActiveChild) return;
    const std::optional<PrintSetup> setup =
        printer.ShowPrinter(target.isReport ? PageOrientation::Portrait : PageOrientation::Landscape);
    if (!setup) return;
    printer.SetCopies(setup->copies);
    printer.SetOrientation(setup->orientation);

    if (target.isReport) {
        if (PrintResult failed = PrintText(printer, target.reportText))
            ShowPrintError(prog, prompter, *failed);
        if (PrintResult failed = printer.EndDoc()) ShowPrintError(prog, prompter, *failed);
        return;
    }
    if (!target.window) return;
    if (PrintResult failed = printer.PrintForm(platform::WindowImageOf(*target.window)))
        ShowPrintError(prog, prompter, *failed);
}

}  // namespace vq
