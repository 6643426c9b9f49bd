#pragma once

#include <QString>
#include <string>

#include "platform/Clock.h"

namespace vq::platform {

struct ShellWaitResult {
    bool started = false;
    std::string error;  // why the program could not be started; empty when it ran
};

// Starts `program` (an absolute path) with `workFolder` as its current folder and returns when it
// has ended. The wait sleeps in the clock's event wait, so window events go on being handled and no
// core is kept busy. A missing file or a failed start returns at once with the reason.
ShellWaitResult ShellWait(const QString& program, const QString& workFolder, Clock& clock);

}  // namespace vq::platform
