#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

#include "core/Program.h"
#include "comm/ProgressView.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace vq {

// The progress dialog "Communication": a window of its own (not an MDI child), fixed in size and
// centred on the screen, shown modeless while a transfer runs. It lives from Load to Unload; each
// load is a dialog of the owner (the main window), kept in front of it, with no window button that
// could hide it (or the owner) while the transfer goes on.
class ProgressDialog final : public ProgressView {
public:
    static constexpr int kBarMax = 1000;
    static constexpr int kTimerMs = 100;

    explicit ProgressDialog(Program& prog, QWidget* owner = nullptr);
    ~ProgressDialog() override;
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    void Load() override;
    [[nodiscard]] bool IsLoaded() const override;
    void SetLabel(const std::string& text) override;
    void SetBreakVisible(bool visible) override;
    void SetStep(double step) override;
    void Show() override;
    void Hide() override;
    void SetOnTop(bool onTop) override;
    void Unload() override;

    // Runs at every unload: the main window stops staying on top of other windows.
    void SetOnUnload(std::function<void()> f) { onUnload_ = std::move(f); }

    // One event of the bar timer: the bar moves by the rounded step and stays full once full.
    void AdvanceBar();

    // The window and its parts while loaded (null otherwise), for tests.
    [[nodiscard]] QDialog* Window() const { return dialog_; }
    [[nodiscard]] QLabel* Label() const { return label_; }
    [[nodiscard]] QPushButton* BreakButton() const { return breakButton_; }
    [[nodiscard]] QProgressBar* Bar() const { return bar_; }
    [[nodiscard]] QTimer* BarTimer() const { return timer_; }

private:
    Program& prog_;
    QPointer<QWidget> owner_;
    std::function<void()> onUnload_;
    QPointer<QDialog> dialog_;
    QLabel* label_ = nullptr;
    QPushButton* breakButton_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QTimer* timer_ = nullptr;
    int step_ = 0;
};

}  // namespace vq
