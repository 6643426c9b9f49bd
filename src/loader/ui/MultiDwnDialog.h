#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <string>

#include "core/Program.h"
#include "loader/MultiDownload.h"
#include "loader/MultiDwnView.h"
#include "params/ParaFormControls.h"
#include "platform/qt/FitScrollArea.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTimer;

namespace vq {

// frmMultiDwn2, "Multi Down Load": 255 station slots on nine tabs, each with its address box, tick
// box and lamp; "Down Load" writes the parameters marked on the current station to every ticked
// slot's address. Shown modal by the Multi command with the main window disabled; however the
// dialog goes (Cancel, the close box, Escape, destruction) the main window is given back once.
class MultiDwnDialog final : public QDialog, public MultiDwnView {
public:
    static constexpr int kTimerMs = kMultiBarTimerMs;

    // form: the parameter form the run collects from and redisplays. giveBack: enables and focuses
    // the main window.
    MultiDwnDialog(Program& prog, Prompter& prompter, Clock& clock, ParaFormControls& form,
                   std::function<void()> giveBack, QWidget* parent = nullptr);
    ~MultiDwnDialog() override;

    // MultiDwnView
    bool Ticked(int slot) const override;
    void SetTicked(int slot, bool ticked) override;
    void SetTicksEnabled(bool enabled) override;
    void SetAddressText(int slot, const std::string& text) override;
    Rgb Lamp(int slot) const override;
    void SetLamp(int slot, Rgb colour) override;
    void SetTabPicture(int tab, bool on) override;
    void ShowTab(int tab) override;
    void SetCountCaption(const std::string& title, const std::string& value) override;
    void SetStatus(const std::string& text) override;
    void SetDownLoadEnabled(bool enabled) override;
    void StartBar(double step) override;
    void RaiseBar(double position) override;
    void StopBar() override;
    void ResetBar() override;
    void SetBusyCursor(bool busy) override;

    // Controls by their names, for tests.
    [[nodiscard]] QCheckBox* Check1(int i) const { return check1_[static_cast<std::size_t>(i)]; }
    [[nodiscard]] QLineEdit* Text1(int i) const { return text1_[static_cast<std::size_t>(i)]; }
    [[nodiscard]] QWidget* Shape1(int i) const { return shape1_[static_cast<std::size_t>(i)]; }
    [[nodiscard]] QTabBar* SSTab1() const { return tabBar_; }
    [[nodiscard]] QLabel* Label1() const { return label1_; }
    [[nodiscard]] QLabel* Label5() const { return label5_; }
    [[nodiscard]] QLabel* LabelDL() const { return labelDL_; }
    [[nodiscard]] QProgressBar* ProgressBar1() const { return bar_; }
    [[nodiscard]] QTimer* Timer2() const { return timer2_; }
    [[nodiscard]] double Timer2Tag() const { return timer2Tag_; }
    [[nodiscard]] QPushButton* Command1() const { return command1_; }
    [[nodiscard]] QPushButton* Command3() const { return command3_; }
    [[nodiscard]] bool DwnFlag() const { return logic_.DwnFlag(); }
    // Whether tab t shows the "ON" picture.
    [[nodiscard]] bool TabPictureOn(int tab) const;
    // The tab bar and the slots, which scroll where the dialog would not fit the screen.
    [[nodiscard]] platform::FitScrollArea* SlotsArea() const { return slots_; }

    // Keeps the dialog within `room` (the screen's, when it is shown): the slots scroll where the
    // dialog of its own size would not fit.
    void FitTo(QSize room);

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildPage(int tab);
    QWidget* BuildHeader();
    QWidget* BuildFooter();
    void Command3_Click();
    void Timer2_Timer();
    void GiveBack();
    [[nodiscard]] int SlotOf(const QObject* box) const;

    MultiDownload logic_;
    std::function<void()> giveBack_;
    std::array<QCheckBox*, kMultiSlots> check1_{};
    std::array<QLineEdit*, kMultiSlots> text1_{};
    std::array<QWidget*, kMultiSlots> shape1_{};
    std::array<bool, kMultiTabs> tabOn_{};
    QTabBar* tabBar_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    platform::FitScrollArea* slots_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label5_ = nullptr;
    QLabel* labelDL_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QTimer* timer2_ = nullptr;
    double timer2Tag_ = 0;    // the bar's step, carried by the timer that moves it
    double barPosition_ = 0;  // the bar shows it rounded
    QPushButton* command1_ = nullptr;
    QPushButton* command3_ = nullptr;
    bool busyCursor_ = false;
};

}  // namespace vq
