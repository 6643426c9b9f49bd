#include "platform/qt/QtFileDialogs.h"

#include <QDir>
#include <QFileDialog>

#include "platform/qt/FileFilter.h"
#include "platform/qt/Platform.h"

namespace vq {
namespace {

// The dialog starts in the request's folder, the file name box holding the proposed name or nothing.
// Folder and name are set apart: a path given whole would be split at its last separator.
std::optional<std::string> Run(const FileDialogRequest& r, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(platform::DialogOwner(), QString(), QString(), platform::DialogFilter(r.filter));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!r.initDir.empty()) dialog.setDirectory(QString::fromStdString(r.initDir));
    if (!r.fileName.empty()) dialog.selectFile(QString::fromStdString(r.fileName));
    // The dialog's own question would name what was typed, which may not be the file written.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(path).toStdString();
}

}  // namespace

std::optional<std::string> QtFileDialogs::Open(const FileDialogRequest& request) {
    return Run(request, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtFileDialogs::Save(const FileDialogRequest& request) {
    return Run(request, QFileDialog::AcceptSave);
}

}  // namespace vq
