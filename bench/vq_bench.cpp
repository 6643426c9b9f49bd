// Prints one "name value" line per figure; each figure is described in its header.

#include <QApplication>

#include "DownloadCommandBench.h"
#include "FormOpenBench.h"
#include "ModbusUploadBench.h"
#include "MultiDownloadBench.h"
#include "OwnUploadBench.h"
#include "UploadCommandBench.h"
#include "WaitBench.h"
#include "WriteBackBench.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchWait();
    BenchFormOpen();
    BenchUploadCommand();
    BenchDownloadCommand();
    BenchModbusUpload();
    BenchOwnUpload();
    BenchMultiDownload();
    BenchWriteBack();
    return 0;
}
