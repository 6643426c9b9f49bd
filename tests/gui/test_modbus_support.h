#pragma once

#include <string>
#include <vector>

#include "RecordingPort.h"
#include "core/Program.h"

namespace vq::test {

// Message i reads "msg<i>", titled as the program titles its boxes.
inline void NumberedMessages(Program& prog) {
    for (int i = 0; i < kMsgCount; ++i) prog.MsgText[static_cast<std::size_t>(i)] = "msg" + std::to_string(i);
    prog.settings.MsgTitle = "VQ Loader";
}

}  // namespace vq::test
