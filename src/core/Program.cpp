/*
 * Message lookup by number: an index outside 0 to 128 gets a static empty string.
 */
#include "core/Program.h"

namespace vq {

const std::string& Program::Msg(int index) const {
    static const std::string kEmpty;
    return index >= 0 && index < kMsgCount ? MsgText[static_cast<std::size_t>(index)] : kEmpty;
}

}  // namespace vq
