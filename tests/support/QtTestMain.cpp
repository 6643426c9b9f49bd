#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QSettings>

#include "TempFolder.h"

// One QApplication for every window test; the tests run offscreen.
int main(int argc, char** argv) {
    // What Qt keeps for the user (the file dialogs' history, in QtProject.conf) and its runtime files
    // go to a folder of this run, removed once the application is gone: a test run leaves nothing in
    // the user's settings or in the temporary folder.
    const vq::test::TempFolder run;
    const std::filesystem::path runtime = run / "runtime";
    ::mkdir(runtime.c_str(), 0700);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QString::fromStdString((run / "config").string()));
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VQLoader"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
