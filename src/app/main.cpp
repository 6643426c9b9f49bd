/*
 * Starts the program: sets up the toolkit, builds the shared program state and platform services,
 * runs the start sequence and, unless it ended the program, runs window events.
 */
#include <QApplication>

#include "app/StartSequence.h"
#include "app/ui/AppHost.h"
#include "core/Program.h"
#include "platform/AtomicFile.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtPrompter.h"
#include "platform/qt/QtSerialPort.h"

int main(int argc, char** argv) {
    vq::CatchFileSizeSignal();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VQLoader"));
    // Closing the start dialogs must not end the program; AppHost::Run quits when the main window
    // unloads.
    QApplication::setQuitOnLastWindowClosed(false);

    vq::Program prog;
    vq::QtPrompter prompter;
    vq::QtClock clock;
    vq::QtSerialPort port;
    vq::AppHost host(prog, prompter, clock, port);

    if (vq::Main(prog, host, prompter, clock) == vq::StartOutcome::Ended) return 0;
    return host.Run();
}
