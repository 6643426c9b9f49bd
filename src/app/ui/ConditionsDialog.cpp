#include "app/ui/ConditionsDialog.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/ui/MainWindow.h"
#include "app/ui/SerialMenu.h"
#include "core/Messages.h"
#include "loader/ModelSelect.h"

namespace vq {

ConditionsDialog::ConditionsDialog(Program& prog, Prompter& prompter, Clock& clock, SerialPort& port,
                                   MainWindow& main)
    : prog_(prog), prompter_(prompter), clock_(clock), port_(port), main_(main) {
    setObjectName(QStringLiteral("frmVerSel"));
    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setAlignment(Qt::AlignCenter);
    label1_->setWordWrap(true);
    command1_ = new QPushButton(QStringLiteral("OK"), this);
    command1_->setObjectName(QStringLiteral("Command1_1"));
    command1_->setDefault(true);
    command2_ = new QPushButton(QStringLiteral("END"), this);
    command2_->setObjectName(QStringLiteral("Command2"));
    for (QPushButton* b : {command1_, command2_}) b->setMinimumWidth(96);
    command1_->installEventFilter(this);
    connect(command1_, &QPushButton::clicked, this, &ConditionsDialog::Command1_Click);
    connect(command2_, &QPushButton::clicked, this, &ConditionsDialog::Command2_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(command1_);
    buttons->addSpacing(24);
    buttons->addWidget(command2_);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(18);
    layout->addWidget(label1_, 1);
    layout->addLayout(buttons);
    setFixedSize(380, 150);
}

void ConditionsDialog::Form_Load() {
    setWindowTitle(QStringLiteral("Nimbrel"));
    label1_->setText(prog_.settings.ModbusMode ? QStringLiteral("Confirm communication conditions")
                                               : QString::fromStdString(prog_.Msg(msg::kOwnConditions)));
    // Centred across the main window's client area, a little above the middle, once that area has
    // its size: the main window is loaded before it is shown.
    QTimer::singleShot(0, this, [this] {
        auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
        if (!sub) return;
        const QSize area = main_.MdiArea()->viewport()->size();
        const QSize size = sub->size();
        sub->move(std::max(0, (area.width() - size.width()) / 2),
                  std::max(0, (area.height() - size.height()) * 3 / 10));
    });
}

void ConditionsDialog::Form_Activate() {
    main_.ToolBar()->hide();
    main_.Menu(QStringLiteral("mnuFile"))->setEnabled(false);
    main_.Menu(QStringLiteral("mnuControl"))->setEnabled(false);
    main_.Menu(QStringLiteral("mnuView"))->setEnabled(false);
    main_.Menu(QStringLiteral("mnuCom"))->setEnabled(true);
    QMenu* window = main_.Menu(QStringLiteral("mnuWindow"));
    QAction* multi = main_.MenuItem(QStringLiteral("winMulti"));
    if (prog_.settings.ModbusMode) {
        window->setEnabled(true);
        multi->setEnabled(false);
        main_.MenuItem(QStringLiteral("WinReport"))->setEnabled(false);
    } else {
        // Only the port can be chosen for the own protocol, and it has no stations: these stay
        // hidden for the rest of the run.
        main_.ComMenu().mnuComBaud->menuAction()->setVisible(false);
        main_.ComMenu().mnuComPari->menuAction()->setVisible(false);
        window->setEnabled(false);
        main_.MenuItem(QStringLiteral("winSTNO"))->setVisible(false);
        multi->setVisible(false);
        main_.HideStationButtons();
    }
}

bool ConditionsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == command1_) {
        const auto type = event->type();
        if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F9) {
            prog_.settings.HiddenKeyDown = type == QEvent::KeyPress;
        }
        // F9 counts only while it is held on the button: its release elsewhere would never be seen.
        // A focus taken away by the program itself (the window disabled for the model read) is no
        // leaving of the user's.
        if (type == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::OtherFocusReason) {
            prog_.settings.HiddenKeyDown = false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ConditionsDialog::Command1_Click() {
    for (int i = 0; i < kStationCount; ++i) prog_.stations[i].PilcText.Set("VQM*");
    Model_Check();
    if (prog_.settings.DefLoaded) {
        for (const char* name : {"mnuFile", "mnuControl", "mnuView", "mnuCom", "mnuWindow"}) {
            main_.Menu(QString::fromLatin1(name))->setEnabled(true);
        }
        main_.MenuItem(QStringLiteral("WinReport"))->setEnabled(true);
        main_.MenuItem(QStringLiteral("winMulti"))->setEnabled(true);
    }
}

void ConditionsDialog::Model_Check() {
    const ModelSelectResult result = SelectModelDef(prog_, prompter_, clock_, main_);
    StationRec& st = prog_.Cur();
    if (result == ModelSelectResult::LoadFailed) {
        // Its message has been shown. Without a definition the form would open empty and offer to
        // download it, so the model counts as refused and the dialog stays.
        st.Model.Set("    ");
        return;
    }
    if (IsAcceptedModel(st.Model)) {
        prog_.settings.AcceptedModel = st.Model.Str();
        parentWidget()->hide();
        main_.ToolBar()->show();
        main_.ParaForm();
        main_.ShowChild(ChildKind::ParameterForm);
        return;
    }
    ShowNotFound();
}

void ConditionsDialog::ShowNotFound() {
    // The model read is quiet, so this box is all the user learns: it names the port that was tried
    // and, when the port could not even be opened, the system's reason.
    const std::string& reason = prog_.xfer.PortError;
    const std::string where = reason.empty() ? port_.PortName() : reason;
    prompter_.Ask({prog_.Msg(msg::kModelNotAccepted) + "\r\n" + where, std::nullopt, Buttons::Ok, Icon::None});
}

void ConditionsDialog::Command2_Click() {
    if (ShowMsg(prompter_, prog_, msg::kQuit, Buttons::YesNo) == Answer::Yes) main_.Unload();
}

}  // namespace vq
