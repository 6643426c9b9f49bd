// Prints one "name value" line per figure; each figure is described in its header.

#include <QApplication>
#include <QTextStream>

#include <algorithm>
#include <iterator>

#include "DownloadCommandBench.h"
#include "FormOpenBench.h"
#include "ModbusUploadBench.h"
#include "MultiDownloadBench.h"
#include "OwnUploadBench.h"
#include "UploadCommandBench.h"
#include "WaitBench.h"
#include "WriteBackBench.h"

namespace {

struct Bench {
    const char* name;
    void (*run)();
};

// In the order they print; the names are what the command line may choose.
constexpr Bench kBenches[] = {{"wait", BenchWait},
                              {"form_open", BenchFormOpen},
                              {"upload_command", BenchUploadCommand},
                              {"download_command", BenchDownloadCommand},
                              {"modbus_upload", BenchModbusUpload},
                              {"own_upload", BenchOwnUpload},
                              {"multi_download", BenchMultiDownload},
                              {"write_back", BenchWriteBack}};

}  // namespace

// Without arguments every bench runs; with names, only those (vq_bench upload_command own_upload).
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList chosen = QApplication::arguments().mid(1);
    // A mistyped name would otherwise print nothing and look like a run.
    for (const QString& name : chosen) {
        const bool known = std::any_of(std::begin(kBenches), std::end(kBenches),
                                       [&](const Bench& b) { return name == QLatin1String(b.name); });
        if (known) continue;
        QTextStream err(stderr);
        err << "vq_bench: no bench named " << name << "; the benches are:";
        for (const Bench& b : kBenches) err << ' ' << b.name;
        err << '\n';
        return 2;
    }
    for (const Bench& b : kBenches) {
        if (chosen.isEmpty() || chosen.contains(QLatin1String(b.name))) b.run();
    }
    return 0;
}
