#pragma once

#include <string>

namespace vq {

// Why a file is refused where the system has no error number for it. The values lie above every
// errno, so that one int carries either; ReasonText words both for the user.
enum FileRefusal : int {
    kSharedLink = 1 << 16,  // another user's link in a folder all users share: not followed
    kSharedFile,            // another user's file in such a folder: not written into
    kNotOrdinary,           // a pipe, a device or a socket at the name
    kNoProcFs,              // no /proc, through which a file looked at is opened
    kReplacedMeanwhile,     // another file took the name while the save wrote
};

// The reason for the user: the system's words for an errno, the program's for a refusal.
[[nodiscard]] std::string ReasonText(int err);

}  // namespace vq
