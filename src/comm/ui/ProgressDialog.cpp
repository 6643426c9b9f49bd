/*
 * Puts ProgressView into practice with a Qt dialog that Load creates and Unload deletes. Its
 * label, bar, Break button and timer are children of the dialog and die with it. Break only sets
 * BreakReq. After SetStep, each timeout adds the step to the bar until the bar reaches its
 * maximum. Every setter first checks that the dialog exists, so calls made after Unload do
 * nothing.
 */
#include "comm/ui/ProgressDialog.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "platform/qt/InSight.h"
#include "platform/qt/Platform.h"

namespace vq {
namespace {

// The transfer, not the user, ends the dialog: Escape and the close box do nothing; Break is the way
// to stop.
class TransferDialog final : public QDialog {
public:
    // These flags ask for a title bar without system buttons. closeEvent covers window managers
    // that show a close box anyway.
    TransferDialog() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}
    // Escape calls reject; leaving it empty keeps the dialog open.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

}  // namespace

ProgressDialog::ProgressDialog(Program& prog, QWidget* owner) : prog_(prog), owner_(owner) {}

ProgressDialog::~ProgressDialog() {
    // Deleting null does nothing; the child widgets go with the dialog.
    delete dialog_;
}

void ProgressDialog::Load() {
    if (dialog_) return;
    auto* dlg = new TransferDialog;
    dlg->setWindowTitle(QStringLiteral("Communication"));
    dlg->setModal(false);
    label_ = new QLabel(QString::fromLatin1(kProgressWait), dlg);
    label_->setAlignment(Qt::AlignCenter);
    label_->setMinimumWidth(260);
    bar_ = new QProgressBar(dlg);
    bar_->setRange(0, kBarMax);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    breakButton_ = new QPushButton(QStringLiteral("Break"), dlg);
    breakButton_->setAutoDefault(false);
    // The dialog is the connection's context, so the lambda cannot run once the dialog is deleted.
    QObject::connect(breakButton_, &QPushButton::clicked, dlg, [this] { prog_.xfer.BreakReq = true; });
    timer_ = new QTimer(dlg);
    QObject::connect(timer_, &QTimer::timeout, dlg, [this] { AdvanceBar(); });

    auto* layout = new QVBoxLayout(dlg);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(breakButton_, 0, Qt::AlignHCenter);
    // The dialog keeps the size its layout asks for, so a longer label widens it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (owner_) platform::MakeDialogOf(*dlg, *owner_);
    platform::KeepInSight(*dlg, owner_);
    dialog_ = dlg;
    // The step is 0 until SetStep starts the timer.
    step_ = 0;
}

bool ProgressDialog::IsLoaded() const {
    return !dialog_.isNull();
}

void ProgressDialog::SetLabel(const std::string& text) {
    if (label_ && dialog_) label_->setText(QString::fromStdString(text));
}

void ProgressDialog::SetBreakVisible(bool visible) {
    if (breakButton_ && dialog_) breakButton_->setVisible(visible);
}

void ProgressDialog::SetStep(double step) {
    if (!dialog_) return;
    // Rounding changes the timing. kStepOwnTransfer of about 6.67 becomes 7, so the bar fills in
    // 143 ticks instead of 150; kStepFix becomes 17, so it fills in 59 ticks.
    step_ = static_cast<int>(std::nearbyint(step));
    // Starting a timer that is already running restarts its interval.
    timer_->start(kTimerMs);
}

void ProgressDialog::Show() {
    if (!dialog_) return;
    dialog_->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = dialog_->frameGeometry();
        // The dialog is centred on the primary screen's free area, not on its owner.
        r.moveCenter(screen->availableGeometry().center());
        dialog_->move(r.topLeft());
    }
    dialog_->show();
    // Typed as a toolbar, it is not given the focus by every window manager on its own; Break is
    // to be at hand from the keyboard too.
    dialog_->activateWindow();
}

void ProgressDialog::SetOnTop(bool onTop) {
    if (dialog_) platform::SetStaysOnTop(*dialog_, onTop);
}

void ProgressDialog::Hide() {
    if (dialog_) dialog_->hide();
}

void ProgressDialog::Unload() {
    if (!dialog_) return;
    // dialog_ turns null by itself once the dialog is deleted, so IsLoaded then reports false. The
    // raw child pointers are cleared by hand because their widgets were deleted along with it.
    delete dialog_;
    label_ = nullptr;
    breakButton_ = nullptr;
    bar_ = nullptr;
    timer_ = nullptr;
    // The callback runs only after the dialog is gone.
    if (onUnload_) onUnload_();
}

void ProgressDialog::AdvanceBar() {
    if (!bar_) return;
    const int value = bar_->value();
    // The bar stops at its maximum: at 990 with a step of 17 it goes to 1000, not 1007.
    bar_->setValue(bar_->maximum() < value + step_ ? bar_->maximum() : value + step_);
}

}  // namespace vq
