#pragma once

#include <QDialog>
#include <functional>

#include "core/Program.h"
#include "platform/Prompter.h"

class QLabel;
class QPushButton;

namespace vq {

// The two start dialogs, frmSplash0 (controller type: "VQM" / "Others") and frmSplash (protocol:
// "MODBUS" / "Ostrel own"). Shown without being modal while the start sequence waits on its flag;
// a button clears the flag and the start sequence closes the dialog.
class StartDialog final : public QDialog {
public:
    enum class Kind { ControllerType, Protocol };

    StartDialog(Kind kind, Program& prog, Prompter& prompter, QWidget* parent = nullptr);

    // Runs the older program and returns when it has ended ("Others" on the controller-type dialog).
    void SetOlderProgramRunner(std::function<void()> run) { runOlderProgram_ = std::move(run); }

    // A close by the program: passes without the question.
    void CloseQuietly();

    [[nodiscard]] QPushButton* Command1(int index) const { return command1_[index]; }
    [[nodiscard]] Kind kind() const { return kind_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();
    void Command1_Click(int index);
    [[nodiscard]] bool& WaitFlag();

    Kind kind_;
    Program& prog_;
    Prompter& prompter_;
    std::function<void()> runOlderProgram_;
    bool closingByProgram_ = false;

    QLabel* picLogo_ = nullptr;
    QLabel* lblProductName_ = nullptr;
    QLabel* lblCompanyProduct_ = nullptr;
    QLabel* lblVersion_ = nullptr;
    QLabel* Label1_ = nullptr;
    QPushButton* command1_[2] = {nullptr, nullptr};
};

}  // namespace vq
