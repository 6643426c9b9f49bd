#pragma once

#include <string>

#include "core/Program.h"
#include "platform/Printer.h"
#include "platform/Prompter.h"

class QWidget;

namespace vq {

// What the Print command prints: the main window's active child, if there is one.
struct PrintTarget {
    bool hasActiveChild = false;
    bool isReport = false;      // the report window: its text; otherwise an image of `window`
    std::string reportText;     // the report as the window holds it, lines ended by CR LF
    QWidget* window = nullptr;  // the active child itself
};

// The Print command: the printer dialog (portrait for the report, landscape for any other window),
// its copies and orientation handed to the printer, then the report line by line or the window's
// image. Cancel prints nothing; a printing error is shown with kPrintError, its number and its
// description, and printing goes on where it can.
void DoPrint(const Program& prog, Prompter& prompter, Printer& printer, const PrintTarget& target);

}  // namespace vq
