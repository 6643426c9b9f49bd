/*
 * Runs a program to its end without blocking window events: it checks the file and the folder,
 * starts a QProcess that shares this process's input and output, and loops on the clock's event
 * wait until a connected handler sets one of the two flags below.
 */
#include "platform/qt/ShellWait.h"

#include <QFileInfo>
#include <QProcess>

namespace vq::platform {

ShellWaitResult ShellWait(const QString& program, const QString& workFolder, Clock& clock) {
    const QFileInfo file(program);
    if (!file.isFile()) return {false, "The file does not exist."};
    if (!QFileInfo(workFolder).isDir()) return {false, "The folder does not exist."};

    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(workFolder);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);

    bool ended = false;
    bool failedToStart = false;
    QObject::connect(&process, &QProcess::finished, [&ended] { ended = true; });
    // Only a failed start ends the wait here; other errors, such as a crash, are followed by
    // finished, which sets the other flag.
    QObject::connect(&process, &QProcess::errorOccurred, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) failedToStart = true;
    });

    process.start();
    while (!ended && !failedToStart) clock.WaitForEvents();
    if (failedToStart) return {false, process.errorString().toStdString()};
    return {true, {}};
}

}  // namespace vq::platform
