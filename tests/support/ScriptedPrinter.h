/*
 * Plays the printer in tests: each print dialog takes its answer from a queue that ExpectDialog
 * fills, and every call that reaches the printer adds a tag to log, so a test can check the order
 * of dialog, copies, orientation, lines, end of document and form. Failures are injected through
 * the public fields that each call reads. A dialog with nothing queued fails the test and answers
 * Cancel.
 */
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Printer.h"

namespace vq::test {

// Answers the printer dialog from a script and records everything that reaches the printer, in order.
// Failures are set per call: the n-th PrintLine (from 0), EndDoc, PrintForm.
class ScriptedPrinter final : public Printer {
public:
    // The dialog's answer: a setup, or nullopt for Cancel.
    void ExpectDialog(std::optional<PrintSetup> answer) { dialog_.push_back(answer); }

    // The orientation is recorded before the queue is checked, so it is kept even for an
    // unexpected dialog.
    std::optional<PrintSetup> ShowPrinter(PageOrientation orientation) override {
        dialogOrientations.push_back(orientation);
        log.push_back("dialog");
        if (dialog_.empty()) {
            ADD_FAILURE() << "unexpected printer dialog";
            return std::nullopt;
        }
        const std::optional<PrintSetup> answer = dialog_.front();
        dialog_.pop_front();
        return answer;
    }
    void SetCopies(int n) override {
        copies = n;
        log.push_back("copies " + std::to_string(n));
    }
    void SetOrientation(PageOrientation o) override {
        orientation = o;
        log.push_back(o == PageOrientation::Portrait ? "portrait" : "landscape");
    }
    PrintResult PrintLine(std::string_view line) override {
        // n is the line's index before it is stored: with lineFailures holding {2, e}, the third
        // line printed returns e and the others return nullopt (success).
        const int n = static_cast<int>(lines.size());
        lines.emplace_back(line);
        log.push_back("line");
        const auto it = lineFailures.find(n);
        return it == lineFailures.end() ? std::nullopt : PrintResult(it->second);
    }
    PrintResult EndDoc() override {
        log.push_back("enddoc");
        return endDocFailure;
    }
    PrintResult PrintForm(const WindowImage& image) override {
        images.push_back(image);
        log.push_back("form");
        return formFailure;
    }

    // Only the dialog queue counts; line, end-of-document and form failures that go unused are not
    // checked.
    [[nodiscard]] bool AllConsumed() const { return dialog_.empty(); }

    std::map<int, PrintError> lineFailures;
    PrintResult endDocFailure;
    PrintResult formFailure;

    std::vector<PageOrientation> dialogOrientations;
    std::optional<int> copies;
    std::optional<PageOrientation> orientation;
    std::vector<std::string> lines;
    std::vector<WindowImage> images;
    std::vector<std::string> log;

private:
    std::deque<std::optional<PrintSetup>> dialog_;
};

}  // namespace vq::test
