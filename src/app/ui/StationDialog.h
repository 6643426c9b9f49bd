#pragma once

#include <QWidget>
#include <functional>

#include "core/Program.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace vq {

// frmSTNO2: choose the current station (MODBUS only). A valid number makes that station current and
// goes back to the parameter form; while no model has been accepted it brings the communication-
// conditions dialog back.
class StationDialog final : public QWidget {
public:
    StationDialog(Program& prog, std::function<void()> allparaDisplay, std::function<void()> showConditions);

    // Each showing: the list 1 to 255 and the current number.
    void Form_Load();
    // Once shown, and after an invalid number: the number has the focus, selected, so that a number
    // typed replaces it.
    void FocusNumber();

    [[nodiscard]] QComboBox* Combo1() const { return combo1_; }
    [[nodiscard]] QPushButton* Command1() const { return command1_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Command1_Click();
    // The box shows text; when the list holds it, it becomes the list's current item.
    void ListAtText(const QString& text);

    Program& prog_;
    std::function<void()> allparaDisplay_;
    std::function<void()> showConditions_;
    QLabel* label2_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QPushButton* command1_ = nullptr;
};

}  // namespace vq
