#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Program.h"
#include "params/ParaFormControls.h"
#include "params/ui/KeptWindow.h"
#include "platform/Prompter.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace vq {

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
    // The frame round the communication parameters on their tab.
    [[nodiscard]] QGroupBox* ComFrame() const { return comFrame_; }
    // The "Parameter mask" frame beside the tabs.
    [[nodiscard]] QGroupBox* MaskFrame() const { return maskFrame_; }
    [[nodiscard]] std::optional<CtlRef> RefOf(const QWidget* w) const;

signals:
    // A text box, time box or list lost the focus: its entry is to be committed.
    void EntryLeft(vq::CtlRef ref);
    // An option button was chosen (a click, Space or an arrow key): its pair takes its value.
    void OptionChosen(vq::CtlRef ref);
    void BlockClicked(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Metrics;
    struct Columns;
    struct EditorSpot;
    using Parts = std::vector<QWidget*>;

    void Build();
    void BuildPage(const Metrics& m, int tab, QWidget* container, QPoint origin);
    void AddBlock(const Metrics& m, const FormBlock& b, QWidget* container, QPoint at, int editorColumn);
    // The block's label with its change mark; then each editor kind's controls, unit labels
    // included, returned so that a hidden editor can be hidden whole.
    QWidget* AddBlockLabel(const Metrics& m, const FormBlock& b, QWidget* container, QPoint at);
    Parts AddEditor(const Metrics& m, const EditorSpot& at, const FormEditor& e);
    Parts AddText(const Metrics& m, const EditorSpot& at, const FormEditor& e);
    Parts AddList(const Metrics& m, const EditorSpot& at, const FormEditor& e);
    Parts AddHoursMinutes(const Metrics& m, const EditorSpot& at, const FormEditor& e);
    Parts AddPair(const Metrics& m, const EditorSpot& at, const FormEditor& e);
    Parts AddEmptyFrame(const Metrics& m, const EditorSpot& at, const FormEditor& e);
    QLineEdit* NewLineEdit(QWidget* parent, int maxLength, int width, CtlRef ref);
    QLabel* NewUnitLabel(const std::string& caption, CtlRef ref, QWidget* parent, QRect at);
    // Files a control as its array's element and names it after it.
    void Register(QWidget* w, CtlRef ref);
    void Watch(QWidget* w);

    void FormKeyDown(QKeyEvent* event);
    bool KeyPress(QLineEdit* box, CtlRef ref, QKeyEvent* event);
    void LeaveEntry(CtlRef ref);
    // Keeps the Tab stop of an on/off pair on its selected button.
    void KeepPairTabStop(int pair);
    void ShowAdjTab(bool shown);

    Program& prog_;
    Prompter& prompter_;
    QTabWidget* tabs_ = nullptr;
    QGroupBox* comFrame_ = nullptr;
    QGroupBox* maskFrame_ = nullptr;

    // Every control array's widgets, by array (the Ctl's value) and element; refs_ goes back.
    std::array<std::vector<QWidget*>, kCtlKinds> controls_;
    std::map<const QWidget*, CtlRef> refs_;

    std::function<bool()> isActive_;
    bool refilling_ = false;
    bool forwarding_ = false;
    std::optional<CtlRef> committing_;
};

}  // namespace vq
