#pragma once

#include <filesystem>
#include <string>

#include "platform/Fd.h"

namespace vq {

// Where a name leads: the folder that holds what it stands for, held open so that every later step
// acts in the folder that was looked at, the name in that folder, and a handle (O_PATH) on what is
// there, which is never a link.
struct Place {
    Fd folder;
    std::string leaf;
    Fd file;  // none where nothing is at the name
};

// Follows name one folder and one link at a time, as the system would, to the place of what it
// stands for, which need not exist. Nothing is opened on the way but handles, so that a device or a
// pipe is never acted on. The system's rule for links in shared folders (MayFollowLink) holds at
// each link whatever the system's own switch says, for reads and saves alike. 0, or errno, or
// kSharedLink.
[[nodiscard]] int FindPlace(const std::filesystem::path& name, Place& place);

}  // namespace vq
