#include "app/ui/StationDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/StationNumber.h"
#include "comm/Waits.h"

namespace vq {

StationDialog::StationDialog(Program& prog, std::function<void()> allparaDisplay,
                             std::function<void()> showConditions)
    : prog_(prog), allparaDisplay_(std::move(allparaDisplay)), showConditions_(std::move(showConditions)) {
    setObjectName(QStringLiteral("frmSTNO2"));
    label2_ = new QLabel(this);
    combo1_ = new QComboBox(this);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setEditable(true);
    combo1_->setInsertPolicy(QComboBox::NoInsert);
    combo1_->setMaxVisibleItems(16);
    // Three digits at most: a fourth would be cut off unseen ("1000" taken as 100).
    combo1_->lineEdit()->setMaxLength(3);
    // Keys reach the combo box, which hands them to its line edit without the line edit's filters.
    combo1_->installEventFilter(this);
    command1_ = new QPushButton(this);
    command1_->setObjectName(QStringLiteral("Command1_0"));
    command1_->setMinimumWidth(88);
    // Enter on the button presses it, as on the buttons of a dialog.
    command1_->setAutoDefault(true);
    connect(command1_, &QPushButton::clicked, this, &StationDialog::Command1_Click);

    auto* row = new QHBoxLayout;
    row->addWidget(label2_);
    row->addWidget(combo1_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(command1_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(16);
    layout->addLayout(row);
    layout->addLayout(buttons);
    setFixedSize(300, 120);
}

void StationDialog::Form_Load() {
    setWindowTitle(QStringLiteral("Station No. selection"));
    label2_->setText(QStringLiteral("Station No."));
    combo1_->clear();
    for (int n = 1; n <= kMaxStationNo; ++n) combo1_->addItem(QString::number(n));
    // The list's current item is the current station too, so that the arrow keys and the opened
    // list start from it.
    ListAtText(QString::number(prog_.stations.CurSTNO + 1));
    command1_->setText(QStringLiteral("OK"));
}

void StationDialog::FocusNumber() {
    combo1_->setFocus(Qt::OtherFocusReason);
    combo1_->lineEdit()->selectAll();
}

void StationDialog::Command1_Click() {
    const int n = StationNumberOf(combo1_->currentText().toStdString());
    if (n >= 1 && n <= kMaxStationNo) {
        prog_.stations.CurSTNO = static_cast<std::int16_t>(n - 1);
        // The model the conditions dialog accepted: record 0 holds it only when no station was
        // chosen before that OK.
        prog_.Cur().Model.Set(prog_.settings.AcceptedModel);
        allparaDisplay_();
    } else {
        // Selected, with the focus, so that the next digit typed replaces it.
        combo1_->setEditText(QStringLiteral("1"));
        FocusNumber();
    }
    if (!prog_.settings.DefLoaded) showConditions_();
}

void StationDialog::ListAtText(const QString& text) {
    const int index = combo1_->findText(text, Qt::MatchExactly);
    if (index >= 0) {
        combo1_->setCurrentIndex(index);
    } else {
        combo1_->setEditText(text);
    }
}

bool StationDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == combo1_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Command1_Click();
            return true;
        }
        // The combo box steps from its current item, not from what was typed: step from the number
        // in the box.
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp ||
            key->key() == Qt::Key_PageDown) {
            ListAtText(combo1_->currentText());
        }
        // A character typed is a digit or nothing. Keys without one (BackSpace, Delete, arrows) and
        // commands (Ctrl+V, Ctrl+A), which type nothing into the box, edit as usual: a pasted text is
        // read when the number is taken.
        const bool command = (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
        const QString text = key->text();
        const bool other = std::any_of(text.begin(), text.end(),
                                       [](QChar c) { return c.isPrint() && KeyNumOnly(c.unicode()) == 0; });
        if (other && !command) return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vq
