#pragma once

#include <QObject>
#include <array>
#include <string>

#include "core/Program.h"
#include "platform/SerialPort.h"

class QAction;
class QActionGroup;
class QMenu;

namespace vq {

// The Comm menu: port, baud rate and parity. Each choice goes straight into the serial port; the
// port number lives only there, baud rate and parity in ComSet. Nothing is stored between runs.
class SerialMenu final : public QObject {
public:
    SerialMenu(QMenu* mnuCom, Program& prog, SerialPort& port);

    // COM1, 9600 baud, no parity. Leaves the port's settings text alone: start-up sets it.
    void InitComDefault();

    void ChoosePort(int port);
    void ChooseBaud(std::int32_t baud);
    void ChooseParity(char parity);

    // "19200,E,8,1": the line always has 8 data bits and 1 stop bit.
    [[nodiscard]] static std::string SettingsText(const ComSet& com);

    QMenu* mnuComPort = nullptr;
    QMenu* mnuComBaud = nullptr;
    QMenu* mnuComPari = nullptr;
    std::array<QAction*, 5> mnuComPortN{};  // mnuComPort1 .. mnuComPort5
    QAction* mnuComBaud96 = nullptr;
    QAction* mnuComBaud192 = nullptr;
    QAction* mnuComBaud384 = nullptr;
    QAction* mnuComPariOdd = nullptr;
    QAction* mnuComPariEven = nullptr;
    QAction* mnuComPariNon = nullptr;

private:
    void RebuildSettings();
    void ShowChecks();
    QAction* AddChoice(QMenu* menu, QActionGroup* group, const QString& caption, const QString& name);

    Program& prog_;
    SerialPort& port_;
};

}  // namespace vq
