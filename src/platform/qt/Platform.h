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

}  // namespace vq::platform
