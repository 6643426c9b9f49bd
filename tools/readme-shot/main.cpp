// Takes the README's pictures: the program started as ./run starts it, against the simulator with
// three stations, OK in the conditions dialog, an upload, then
//   parameter-form.png   the main window with the parameter form,
//   multi-download.png   the multi-station dialog while it writes the second of three stations,
//   report.png           the main window with the report window,
// each as it is drawn, saved as a PNG into the folder given.
// Usage: readme_shot FOLDER (under a display; scripts/readme-screenshot runs it in Xvfb).

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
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
#include "loader/ui/MultiDwnDialog.h"
#include "params/ui/ParamForm.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtSerialPort.h"

namespace {

// Every box is answered with its first button: the confirmations, and OK to the Break question
// that stops the multi-station run once its picture is taken.
class YesPrompter final : public vq::Prompter {
public:
    vq::Answer Ask(const vq::Prompt& prompt) override {
        return prompt.buttons == vq::Buttons::YesNo ? vq::Answer::Yes : vq::Answer::Ok;
    }
};

// Lets the window system draw what changed before a picture is taken. A loop of its own: quitting
// the application's would close its windows.
void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool Save(QWidget& w, const QString& folder, const char* name) {
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    if (w.grab().save(path)) return true;
    std::fprintf(stderr, "readme_shot: %s not saved\n", qPrintable(path));
    return false;
}

// The Multi command's dialog: three stations ticked and Down Load; the picture while the second
// station is written, then Cancel (the run stops at the Break question) and Cancel again (closed).
bool ShootMulti(vq::MainWindow& main, const QString& folder) {
    bool saved = false;
    QTimer::singleShot(300, [&] {
        auto* dlg = dynamic_cast<vq::MultiDwnDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        for (int slot : {0, 1, 2}) dlg->Check1(slot)->click();
        QTimer watch;
        watch.setInterval(50);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (dlg->LabelDL()->text() != QLatin1String("2") || dlg->ProgressBar1()->value() < 400) return;
            watch.stop();
            saved = Save(*dlg, folder, "multi-download.png");
            dlg->Command3()->click();
        });
        watch.start();
        dlg->Command1()->click();
        watch.stop();
        dlg->Command3()->click();
    });
    main.DoMulti();
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VQLoader"));
    if (argc < 2) {
        std::fprintf(stderr, "usage: readme_shot FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    vq::test::SimProcess sim;
    if (!sim.Start({QStringLiteral("--definition"), QStringLiteral(VQ_BINARY_DIR "/VQMM512.dat"),
                    QStringLiteral("--stations"), QStringLiteral("1,2,3")})) {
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
    main.ParaForm()->SSTab1()->setCurrentIndex(vq::kPidTab);
    main.activateWindow();
    Settle(1500);
    bool saved = Save(main, folder, "parameter-form.png");

    saved = ShootMulti(main, folder) && saved;

    main.DoReport();
    Settle(1500);
    saved = Save(main, folder, "report.png") && saved;
    main.Unload();
    return saved ? 0 : 1;
}
