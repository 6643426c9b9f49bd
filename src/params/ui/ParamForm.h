#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/Program.h"
#include "params/ParaFormControls.h"
#include "params/ui/KeptWindow.h"
#include "platform/Prompter.h"

class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace vq {

class BlockLabel;

// VQM00Form1: the parameter form, built from the form's table. It holds the values being edited in
// its controls; the logic reaches them through ParaFormControls. Created once and kept: its close
// box asks the main window what to do instead.
class ParamForm final : public KeptWindow, public ParaFormControls {
    Q_OBJECT

public:
    ParamForm(Program& prog, Prompter& prompter, QWidget* parent = nullptr);
    ~ParamForm() override;

    // Once, after the form has been put into the main window and before its first activation.
    void Form_Load();
    // Every time the form becomes the main window's active child: every editor from the current
    // station's record, the mask and the change marks.
    void Form_Activate();

    // Whether the form is the main window's active child; without one, whether its window is active.
    void SetActiveTest(std::function<bool()> test) { isActive_ = std::move(test); }

    // ParaFormControls
    bool Visible(CtlRef ref) const override;
    void SetVisible(CtlRef ref, bool visible) override;
    bool Enabled(CtlRef ref) const override;
    void SetEnabled(CtlRef ref, bool enabled) override;
    std::string Text(CtlRef ref) const override;
    void SetText(CtlRef ref, const std::string& text) override;
    std::string Caption(CtlRef ref) const override;
    void SetCaption(CtlRef ref, const std::string& caption) override;
    std::string ToolTip(CtlRef ref) const override;
    void SetToolTip(CtlRef ref, const std::string& tip) override;
    Rgb BackColor(CtlRef ref) const override;
    void SetBackColor(CtlRef ref, Rgb colour) override;
    int ListIndex(int i) const override;
    void SetListIndex(int i, int index) override;
    int ListCount(int i) const override;
    bool Value(CtlRef button) const override;
    void SetValue(CtlRef button, bool selected) override;
    std::optional<CtlRef> ActiveControl() const override;
    void SetFocus(CtlRef ref) override;
    bool IsActiveWindow() const override;
    void FocusForm() override;

    // The widget of an element; the tab control and the two frames.
    [[nodiscard]] QWidget* Widget(CtlRef ref) const;
    [[nodiscard]] QTabWidget* SSTab1() const { return tabs_; }
    [[nodiscard]] QGroupBox* ComFrame() const { return comFrame_; }    // Frame2(0)
    [[nodiscard]] QGroupBox* MaskFrame() const { return maskFrame_; }  // Frame2(13)
    [[nodiscard]] std::optional<CtlRef> RefOf(const QWidget* w) const;

signals:
    // A text box, time box or list lost the focus: its entry is to be committed.
    void EntryLeft(vq::CtlRef ref);
    // An option button received the focus: its pair takes the value of that button.
    void OptionChosen(vq::CtlRef ref);
    void BlockClicked(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Metrics;
    struct Columns;

    void Build();
    void BuildPage(const Metrics& m, int tab, QWidget* container, QPoint origin);
    void AddBlock(const Metrics& m, int blockIndex, QWidget* container, QPoint at, int editorColumn);
    QLineEdit* NewLineEdit(QWidget* parent, int maxLength, int width, CtlRef ref);
    void Register(QWidget* w, CtlRef ref);
    void Watch(QWidget* w);

    void FormKeyDown(QKeyEvent* event);
    bool KeyPress(QLineEdit* box, CtlRef ref, QKeyEvent* event);
    void LeaveEntry(CtlRef ref);
    void ShowAdjTab(bool shown);

    Program& prog_;
    Prompter& prompter_;
    QTabWidget* tabs_ = nullptr;
    QGroupBox* comFrame_ = nullptr;
    QGroupBox* maskFrame_ = nullptr;

    std::vector<BlockLabel*> blocks_;
    std::vector<QWidget*> marks_;
    std::vector<QLineEdit*> text1_;
    std::vector<QComboBox*> combo1_;
    std::vector<QLineEdit*> timeH_;
    std::vector<QLineEdit*> timeM_;
    std::vector<QFrame*> frame1_;
    std::vector<QRadioButton*> on_;
    std::vector<QRadioButton*> off_;
    std::vector<QButtonGroup*> pairGroups_;
    std::vector<QLineEdit*> pilc_;
    std::vector<QLabel*> pilct_;
    std::vector<QLabel*> label1_;
    std::vector<QLabel*> rampH_;
    std::vector<QLabel*> rampL_;
    std::vector<QLabel*> dly_;
    std::vector<QFrame*> shape1_;
    std::map<const QWidget*, CtlRef> refs_;

    std::function<bool()> isActive_;
    bool refilling_ = false;
    bool forwarding_ = false;
    // The control SetFocus is giving the focus to: the only one a focus move of the program's own
    // may commit.
    const QWidget* focusTarget_ = nullptr;
    std::optional<CtlRef> committing_;
};

}  // namespace vq
