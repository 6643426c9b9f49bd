/*
 * Builds the Comm menu's three submenus of exclusive, checkable choices and keeps their check
 * marks in step with the serial port and ComSet. A choice writes its value, then redraws all
 * checks from the stored values. Baud rate and parity also rebuild the port's settings text; the
 * port number goes to SetCommPort alone. InitComDefault sets COM1, 9600 baud and no parity without
 * touching the settings text.
 */
#include "app/ui/SerialMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace vq {

SerialMenu::SerialMenu(QMenu* mnuCom, Program& prog, SerialPort& port)
    : QObject(mnuCom), prog_(prog), port_(port) {
    mnuComPort = mnuCom->addMenu(QStringLiteral("&Port"));
    mnuComPort->setObjectName(QStringLiteral("mnuComPort"));
    mnuComBaud = mnuCom->addMenu(QStringLiteral("Baud rate"));
    mnuComBaud->setObjectName(QStringLiteral("mnuComBaud"));
    mnuComPari = mnuCom->addMenu(QStringLiteral("P&arity"));
    mnuComPari->setObjectName(QStringLiteral("mnuComPari"));

    auto* ports = new QActionGroup(this);
    // Ports 1 to 5: item n is stored at index n - 1, and the ampersand makes its digit the
    // mnemonic.
    for (int n = 1; n <= 5; ++n) {
        QAction* a = AddChoice(mnuComPort, ports, QStringLiteral("COM&%1").arg(n),
                               QStringLiteral("mnuComPort%1").arg(n));
        // n is captured by value, so each item chooses its own port number.
        connect(a, &QAction::triggered, this, [this, n] { ChoosePort(n); });
        mnuComPortN[n - 1] = a;
    }

    auto* bauds = new QActionGroup(this);
    mnuComBaud96 = AddChoice(mnuComBaud, bauds, QStringLiteral("9600"), QStringLiteral("mnuComBaud96"));
    mnuComBaud192 = AddChoice(mnuComBaud, bauds, QStringLiteral("19200"), QStringLiteral("mnuComBaud192"));
    mnuComBaud384 = AddChoice(mnuComBaud, bauds, QStringLiteral("38400"), QStringLiteral("mnuComBaud384"));
    connect(mnuComBaud96, &QAction::triggered, this, [this] { ChooseBaud(9600); });
    connect(mnuComBaud192, &QAction::triggered, this, [this] { ChooseBaud(19200); });
    connect(mnuComBaud384, &QAction::triggered, this, [this] { ChooseBaud(38400); });

    auto* parities = new QActionGroup(this);
    mnuComPariOdd = AddChoice(mnuComPari, parities, QStringLiteral("&Odd"), QStringLiteral("mnuComPariOdd"));
    mnuComPariEven =
        AddChoice(mnuComPari, parities, QStringLiteral("&Even"), QStringLiteral("mnuComPariEven"));
    mnuComPariNon = AddChoice(mnuComPari, parities, QStringLiteral("&No"), QStringLiteral("mnuComPariNon"));
    connect(mnuComPariOdd, &QAction::triggered, this, [this] { ChooseParity('O'); });
    connect(mnuComPariEven, &QAction::triggered, this, [this] { ChooseParity('E'); });
    connect(mnuComPariNon, &QAction::triggered, this, [this] { ChooseParity('N'); });

    // Run last, since it touches every action; the menu then opens showing the values in force.
    ShowChecks();
}

QAction* SerialMenu::AddChoice(QMenu* menu, QActionGroup* group, const QString& caption,
                               const QString& name) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    a->setCheckable(true);
    group->addAction(a);  // exclusive: one checked item per group
    return a;
}

void SerialMenu::InitComDefault() {
    // The port number is held by the port, not in ComSet.
    port_.SetCommPort(1);
    prog_.settings.Com.BaudRate = 9600;
    prog_.settings.Com.Parity = 'N';
    ShowChecks();
}

void SerialMenu::ChoosePort(int port) {
    // No settings rebuild here: the settings text carries only baud rate, parity, data and stop
    // bits.
    port_.SetCommPort(port);
    ShowChecks();
}

void SerialMenu::ChooseBaud(std::int32_t baud) {
    prog_.settings.Com.BaudRate = baud;
    ShowChecks();
    RebuildSettings();
}

void SerialMenu::ChooseParity(char parity) {
    prog_.settings.Com.Parity = parity;
    ShowChecks();
    RebuildSettings();
}

std::string SerialMenu::SettingsText(const ComSet& com) {
    // For BaudRate 19200 and Parity 'E' the result is "19200,E,8,1".
    return std::to_string(com.BaudRate) + "," + std::string(1, com.Parity) + ",8,1";
}

void SerialMenu::RebuildSettings() {
    port_.SetSettings(SettingsText(prog_.settings.Com));
}

// The check marks always show the values in force, whoever set them.
void SerialMenu::ShowChecks() {
    const int commPort = port_.CommPort();
    // A port number outside 1 to 5 leaves every port item unchecked.
    for (int n = 1; n <= 5; ++n) mnuComPortN[n - 1]->setChecked(n == commPort);
    const std::int32_t baud = prog_.settings.Com.BaudRate;
    mnuComBaud96->setChecked(baud == 9600);
    mnuComBaud192->setChecked(baud == 19200);
    mnuComBaud384->setChecked(baud == 38400);
    const char parity = prog_.settings.Com.Parity;
    mnuComPariOdd->setChecked(parity == 'O');
    mnuComPariEven->setChecked(parity == 'E');
    mnuComPariNon->setChecked(parity == 'N');
}

}  // namespace vq
