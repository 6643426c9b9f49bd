#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <string>

#include "core/Program.h"
#include "params/Report.h"
#include "params/ui/KeptWindow.h"
#include "platform/FileDialogs.h"
#include "platform/Prompter.h"

class QPlainTextEdit;

namespace vq {

// frmDocument: the report of the current station, filled from a template at every activation, in a
// text box the user may still edit before saving or printing. Created once and kept: its close box
// makes the main window go back to the parameter form.
class ReportWindow final : public KeptWindow {
    Q_OBJECT

public:
    // initDir: the documents folder, where the save dialog is asked to start; the main window's
    // dialogs start in the folder of the last report instead, once there is one.
    ReportWindow(Program& prog, Prompter& prompter, FileDialogs& dialogs, QString initDir,
                 QWidget* parent = nullptr);

    // Once, after the window has been put into the main window: caption and layout.
    void Form_Load();
    // Every time the window becomes the main window's active child: the report from the template
    // that the adjustment mode chooses, with the values of the moment.
    void Form_Activate();
    // The report text into a text file the user chooses.
    void Save_Docu();

    // Where "DATE" and "TIME" are taken from; the system clock unless a test sets another.
    void SetNow(std::function<QDateTime()> now) { now_ = std::move(now); }

    // The report as the window holds it: single-byte text, every line ended by CR LF.
    [[nodiscard]] std::string Text() const;
    [[nodiscard]] QPlainTextEdit* txtText() const { return txtText_; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Form_Resize();
    void SetText(const std::string& text);
    [[nodiscard]] ReportStamp Stamp() const;

    Program& prog_;
    Prompter& prompter_;
    FileDialogs& dialogs_;
    QString initDir_;
    QPlainTextEdit* txtText_ = nullptr;
    std::function<QDateTime()> now_ = [] { return QDateTime::currentDateTime(); };
};

}  // namespace vq
