#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

class QWidget;

namespace vq::platform {

// Previous-instance test: holds a lock file for the life of the program.
class SingleInstance {
public:
    // The default lock lives in the user's runtime folder; tests pass a path of their own.
    explicit SingleInstance(const QString& lockPath = DefaultLockPath());
    // False when another running copy holds the lock.
    [[nodiscard]] bool Acquire();
    static QString DefaultLockPath();

private:
    std::unique_ptr<QLockFile> lock_;
};

[[nodiscard]] QString DocumentsFolder();  // the home folder when the user has no documents folder
[[nodiscard]] QString ProgramFolder();
[[nodiscard]] QString CurrentFolder();    // native separators, no trailing one

// Keeps a window above the others, or releases it, in place: a window that is showing stays the same
// window of the window system, neither hidden nor made anew.
void SetStaysOnTop(QWidget& window, bool onTop);

// Makes `dialog` a dialog of `owner` for the window manager, which keeps it in front of the owner
// whatever the user clicks there. It stays a window of its own: disabling the owner while it waits
// for a transfer leaves the dialog's buttons working.
void MakeDialogOf(QWidget& dialog, QWidget& owner);

// The window a message box or a file or print dialog belongs to: the modal dialog in front, else the
// active window, else the main window. One of no window, or of a window out of sight (the progress
// window hidden just before an error box), could go under the main window.
[[nodiscard]] QWidget* DialogOwner();

}  // namespace vq::platform
