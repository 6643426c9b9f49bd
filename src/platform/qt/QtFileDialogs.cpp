#include "platform/qt/QtFileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

#include "platform/qt/FileFilter.h"

namespace vq {
namespace {

QString StartPath(const FileDialogRequest& r) {
    const QString dir = QString::fromStdString(r.initDir);
    if (r.fileName.empty()) return dir;
    return dir.isEmpty() ? QString::fromStdString(r.fileName)
                         : QDir(dir).filePath(QString::fromStdString(r.fileName));
}

std::optional<std::string> Chosen(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(path).toStdString();
}

}  // namespace

std::optional<std::string> QtFileDialogs::Open(const FileDialogRequest& request) {
    return Chosen(QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), StartPath(request),
                                               platform::DialogFilter(request.filter)));
}

std::optional<std::string> QtFileDialogs::Save(const FileDialogRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(), QString(), StartPath(request),
                       platform::DialogFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return Chosen(dialog.selectedFiles().constFirst());
}

}  // namespace vq
