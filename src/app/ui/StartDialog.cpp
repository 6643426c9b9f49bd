/*
 * Shows one of two start choices, controller type or protocol, as a dialog that does not block,
 * with the texts picked by its Kind. The constructor builds the widgets and then calls Form_Load
 * to fill in their texts and the version string. A button writes its choice into the program
 * settings and clears the wait flag that WaitFlag picks for this Kind. The close box asks a Yes/No
 * question unless CloseQuietly is closing the dialog, and Esc is swallowed.
 */
#include "app/ui/StartDialog.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/StartSequence.h"
#include "app/ui/ProgramIcon.h"

namespace vq {
namespace {

// The prompt and button texts of one Kind, held as pointers to string literals.
struct DialogTexts {
    const char* objectName;
    const char* prompt;
    const char* button0;
    const char* button1;
};

// Any Kind other than ControllerType gets the protocol texts.
DialogTexts TextsFor(StartDialog::Kind kind) {
    if (kind == StartDialog::Kind::ControllerType)
        return {"frmSplash0", "Select type of controller.", "VQM", "Others"};
    return {"frmSplash", "Select the communication protocol.", "MODBUS", "Ostrel own"};
}

}  // namespace

StartDialog::StartDialog(Kind kind, Program& prog, Prompter& prompter, QWidget* parent)
    : QDialog(parent), kind_(kind), prog_(prog), prompter_(prompter) {
    const DialogTexts texts = TextsFor(kind);
    setObjectName(QString::fromLatin1(texts.objectName));
    setWindowTitle(QStringLiteral("VQM"));
    setModal(false);

    auto* fraMainFrame = new QFrame(this);
    fraMainFrame->setFrameShape(QFrame::StyledPanel);
    picLogo_ = new QLabel(fraMainFrame);
    lblProductName_ = new QLabel(fraMainFrame);
    QFont big = lblProductName_->font();
    // Scales the label's own default size, so a 9 pt font becomes 19.8 pt.
    big.setPointSizeF(big.pointSizeF() * 2.2);
    big.setBold(true);
    lblProductName_->setFont(big);
    lblCompanyProduct_ = new QLabel(fraMainFrame);
    lblVersion_ = new QLabel(fraMainFrame);

    auto* labels = new QVBoxLayout;
    labels->addWidget(lblCompanyProduct_);
    labels->addWidget(lblProductName_);
    labels->addStretch();
    labels->addWidget(lblVersion_);
    auto* frameLayout = new QHBoxLayout(fraMainFrame);
    frameLayout->addWidget(picLogo_);
    frameLayout->addSpacing(12);
    frameLayout->addLayout(labels, 1);

    Label1_ = new QLabel(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Each lambda captures its own i, so button 0 calls Command1_Click(0) and button 1 calls
    // Command1_Click(1).
    for (int i = 0; i < 2; ++i) {
        command1_[i] = new QPushButton(this);
        command1_[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        command1_[i]->setMinimumWidth(110);
        connect(command1_[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        buttons->addWidget(command1_[i]);
    }
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraMainFrame);
    layout->addSpacing(8);
    layout->addWidget(Label1_);
    layout->addLayout(buttons);
    // Laid out to its contents; nothing to gain from a larger or maximised window.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Has to run after every widget exists, because Form_Load sets text on each pointer.
    Form_Load();
}

void StartDialog::Form_Load() {
    const DialogTexts texts = TextsFor(kind_);
    // The version string goes into settings first, and the label then shows that stored value.
    prog_.settings.VerStr = MakeVerStr();
    picLogo_->setPixmap(ProgramIcon().pixmap(96, 96));
    lblProductName_->setText(QStringLiteral("VQM"));
    lblCompanyProduct_->setText(QStringLiteral("Cordmere"));
    lblVersion_->setText(QString::fromStdString(prog_.settings.VerStr));
    Label1_->setText(QString::fromLatin1(texts.prompt));
    command1_[0]->setText(QString::fromLatin1(texts.button0));
    command1_[1]->setText(QString::fromLatin1(texts.button1));
}

bool& StartDialog::WaitFlag() {
    // Returns a reference into settings, so assigning through it clears the flag of this dialog's
    // Kind only.
    return kind_ == Kind::ControllerType ? prog_.settings.WaitTypeSel : prog_.settings.WaitProtSel;
}

void StartDialog::Command1_Click(int index) {
    // On the controller-type dialog, button 0 changes no setting and only ends the wait.
    if (kind_ == Kind::ControllerType) {
        if (index == 1) {
            // No window of this program stays open while the older program runs.
            CloseQuietly();
            // Runs the older program to its end before EndFlag is set.
            if (runOlderProgram_) runOlderProgram_();
            prog_.settings.EndFlag = true;
        }
    } else {
        // On the protocol dialog, button 0 selects MODBUS mode and button 1 clears it.
        prog_.settings.ModbusMode = index != 1;
    }
    // Reached on every click, including after the older program has ended.
    WaitFlag() = false;
}

void StartDialog::CloseQuietly() {
    // Set only for the length of close(), which calls closeEvent directly; resetting it means a
    // later close by the user asks the question again.
    closingByProgram_ = true;
    close();
    closingByProgram_ = false;
}

void StartDialog::closeEvent(QCloseEvent* event) {
    if (closingByProgram_) {
        event->accept();
        return;
    }
    // The controller-type dialog asks before the message title is set: its box has an empty title.
    const Answer a =
        prompter_.Ask({"May we terminate?", prog_.settings.MsgTitle, Buttons::YesNo, Icon::None});
    // Any answer but Yes ignores the event, and the dialog stays open.
    if (a != Answer::Yes) {
        event->ignore();
        return;
    }
    // Yes ends the program, and clearing the wait flag releases the start sequence.
    prog_.settings.EndFlag = true;
    WaitFlag() = false;
    event->accept();
}

void StartDialog::keyPressEvent(QKeyEvent* event) {
    // Esc must not close the dialog: only a button or the close box answers it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Every other key gets the default dialog handling.
    QDialog::keyPressEvent(event);
}

}  // namespace vq
