/*
 * Turns an int holding either an errno or a FileRefusal value into the sentence the user is shown.
 */
#include "platform/FileReason.h"

#include <cstring>

namespace vq {

std::string ReasonText(int err) {
    switch (err) {
        // Each refusal needs its own case, since strerror knows no such number.
        case kSharedLink:
            return "Permission denied: the name is a link that another user put into a folder that all users "
                   "share, and such a link is not followed";
        case kSharedFile:
            return "Permission denied: the file belongs to another user and lies in a folder that all users "
                   "share, where another user's file is not written into";
        case kNotOrdinary:
            return "not an ordinary file";
        case kNoProcFs:
            return "the proc file system is not mounted at /proc, and files are opened through it";
        case kReplacedMeanwhile:
            return "another program put a file of its own at this name while it was saved, and that file is "
                   "left as it is; save again";
        // Any other value goes to strerror as an errno, so the system's own wording is shown.
        default:
            return std::strerror(err);
    }
}

}  // namespace vq
