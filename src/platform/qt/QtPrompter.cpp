#include "platform/qt/QtPrompter.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "platform/qt/Platform.h"

namespace vq {

QString QtPrompter::DisplayText(const std::string& text) {
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

Answer QtPrompter::Ask(const Prompt& prompt) {
    QMessageBox box(platform::DialogOwner());
    // A title, a close box and nothing else: a question has no use for minimise or maximise, and a
    // window manager that honours these hints offers neither.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
    box.setTextFormat(Qt::PlainText);
    box.setText(DisplayText(prompt.text));
    box.setWindowTitle(prompt.title ? QString::fromStdString(*prompt.title)
                                    : QApplication::applicationName());
    box.setIcon(prompt.icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon);
    // Without an icon the text would start at the very edge; a short text still gets a box that
    // does not look cramped.
    if (QLayout* layout = box.layout()) {
        layout->setContentsMargins(24, 20, 24, 16);
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            grid->addItem(new QSpacerItem(260, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                          0, 1, grid->columnCount());
        }
    }
    switch (prompt.buttons) {
        case Buttons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case Buttons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
        case Buttons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Cancel:
            return Answer::Cancel;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return Answer::Ok;
    }
}

}  // namespace vq
