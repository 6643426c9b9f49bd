#include "platform/qt/Platform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

namespace vq::platform {

SingleInstance::SingleInstance(const QString& lockPath) : lock_(std::make_unique<QLockFile>(lockPath)) {
    lock_->setStaleLockTime(0);  // only a live process holds the lock
}

bool SingleInstance::Acquire() {
    if (lock_->tryLock(0)) return true;
    // Only a lock held by another copy means "already running"; a lock that cannot be made at all
    // (no writable folder) must not keep the program from starting.
    return lock_->error() != QLockFile::LockFailedError;
}

QString SingleInstance::DefaultLockPath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir + QStringLiteral("/vqloader.lock");
}

QString DocumentsFolder() {
    // The desktop names a documents folder even where none was ever made; a file dialog sent there
    // would open in its parent and offer the missing folder's name as the file name.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

QString ProgramFolder() { return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()); }

QString CurrentFolder() { return QDir::toNativeSeparators(QDir::currentPath()); }

void SetStaysOnTop(QWidget& window, bool onTop) {
    const Qt::WindowFlags flags = window.windowFlags().setFlag(Qt::WindowStaysOnTopHint, onTop);
    if (flags == window.windowFlags()) return;
    QWindow* native = window.windowHandle();
    if (!native) {
        // Not made yet: the flag goes with it when it is shown.
        window.setWindowFlags(flags);
        return;
    }
    // QWidget::setWindowFlags would hide a showing window and make its window anew, so that a window
    // manager (and a screen reader) loses it; the window system takes this hint on the window as it is.
    window.overrideWindowFlags(flags);
    native->setFlags(flags);
}

void MakeDialogOf(QWidget& dialog, QWidget& owner) {
    // Both need their window of the window system for the tie; made now, they are shown later.
    dialog.winId();
    owner.winId();
    dialog.windowHandle()->setTransientParent(owner.windowHandle());
}

QWidget* DialogOwner() {
    for (QWidget* w : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        if (w && w->isVisible()) return w;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->windowType() == Qt::Window) return top;
    }
    return nullptr;
}

}  // namespace vq::platform
