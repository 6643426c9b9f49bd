// Takes the README's picture: the program started as ./run starts it, against the simulator, OK in
// the conditions dialog, an upload, then the main window as it is drawn saved as a PNG.
// Usage: readme_shot OUTPUT.png (under a display; scripts/readme-screenshot runs it in Xvfb).

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "SimProcess.h"
#include "app/StartSequence.h"
#include "app/ui/AppHost.h"
#include "app/ui/ConditionsDialog.h"
#include "app/ui/MainWindow.h"
#include "app/ui/StartDialog.h"
#include "params/ui/ParamForm.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtSerialPort.h"

namespace {

// Every box is answered with its first button: the upload's confirmation.
class YesPrompter final : public vq::Prompter {
public:
    vq::Answer Ask(const vq::Prompt& prompt) override {
        return prompt.buttons == vq::Buttons::YesNo ? vq::Answer::Yes : vq::Answer::Ok;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VQLoader"));
    if (argc < 2) {
        std::fprintf(stderr, "usage: readme_shot OUTPUT.png\n");
        return 2;
    }
    vq::test::SimProcess sim;
    if (!sim.Start({QStringLiteral("--definition"), QStringLiteral(VQ_BINARY_DIR "/VQMM512.dat")})) {
        std::fprintf(stderr, "readme_shot: the simulator did not start\n");
        return 1;
    }
    qputenv("VQ_COM1", sim.Device().toLocal8Bit());
    QTemporaryDir dir;
    vq::AppHostOptions options;
    options.programFolder = dir.path();
    options.currentFolder = QStringLiteral(VQ_BINARY_DIR);
    options.lockPath = dir.filePath(QStringLiteral("lock"));
    vq::Program prog;
    YesPrompter prompter;
    vq::QtClock clock;
    vq::QtSerialPort port;
    vq::AppHost host(prog, prompter, clock, port, options);
    QTimer clicker;
    clicker.setInterval(50);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (host.TypeDialog() && host.TypeDialog()->isVisible()) host.TypeDialog()->Command1(0)->click();
        if (host.ProtocolDialog() && host.ProtocolDialog()->isVisible())
            host.ProtocolDialog()->Command1(0)->click();
    });
    clicker.start();
    if (vq::Main(prog, host, prompter, clock) != vq::StartOutcome::Running) return 1;
    clicker.stop();
    vq::MainWindow& main = *host.MainForm();
    main.move(0, 0);
    host.Conditions()->Command1()->click();
    main.DoUpL();
    main.ParaForm()->SSTab1()->setCurrentIndex(2);
    main.activateWindow();
    // Let the window system draw what the upload changed before the picture is taken.
    QTimer::singleShot(1500, &app, &QCoreApplication::quit);
    QApplication::exec();
    const bool saved = main.grab().save(QString::fromLocal8Bit(argv[1]));
    main.Unload();
    return saved ? 0 : 1;
}
