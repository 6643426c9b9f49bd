#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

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

}  // namespace vq::platform
