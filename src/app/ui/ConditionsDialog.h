#pragma once

#include <QWidget>

#include "core/Program.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/SerialPort.h"

class QLabel;
class QPushButton;

namespace vq {

class MainWindow;

// frmVerSel, the communication-conditions dialog: the first child of the main window, which keeps
// the menus and toolbar locked until its OK has identified the connected controller's model; then
// it hides and the parameter form opens. END quits.
class ConditionsDialog final : public QWidget {
public:
    ConditionsDialog(Program& prog, Prompter& prompter, Clock& clock, SerialPort& port, MainWindow& main);

    // Once, when the main window shows it: caption, prompt, place.
    void Form_Load();
    // Each time it becomes the active child: locks the main window's menus and toolbar.
    void Form_Activate();

    [[nodiscard]] QPushButton* Command1() const { return command1_; }
    [[nodiscard]] QPushButton* Command2() const { return command2_; }
    [[nodiscard]] QLabel* Label1() const { return label1_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Command1_Click();
    void Model_Check();
    void Command2_Click();
    void ShowNotFound();

    Program& prog_;
    Prompter& prompter_;
    Clock& clock_;
    SerialPort& port_;
    MainWindow& main_;
    QLabel* label1_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
};

}  // namespace vq
