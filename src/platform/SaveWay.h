#pragma once

#include <sys/types.h>

namespace vq {

// What the system says of a save's target: the file at the name (once its links are followed), the
// user and the folder the file is in.
struct SaveFacts {
    bool exists = false;    // something is at the name
    mode_t mode = 0;        // its type and permission bits (st_mode)
    nlink_t links = 1;      // its names
    bool extended = false;  // it carries an access list or other extended attributes
    bool root = false;      // the user saving is root
    bool mayWrite = false;  // the system lets the user write the file (faccessat, AT_EACCESS)
    // A new file the user makes can have the file's owner and group: root, or a file of the user's own
    // in one of their groups.
    bool mayGive = false;
    mode_t folderMode = 0;   // the folder's permission bits
    bool mayCreate = false;  // the system lets the user make a file in the folder
    // Where a new file was tried and given up before the old one changed: why (errno), else 0.
    int replaceFailed = 0;
};

enum class SaveWay {
    Replace,  // a complete new file takes the name
    InPlace,  // the file itself is written
    Refuse,
};

struct SaveChoice {
    SaveWay way;
    int err = 0;  // errno of a refusal
};

// How a save goes: a new file where it can stand for the old one in all it is, the old file written
// in place where it cannot, nothing where the user may not write.
[[nodiscard]] SaveChoice ChooseSaveWay(const SaveFacts& facts);

// A link is followed as the system's protected-links rule has it: in a folder that is sticky and
// writable by all, only one of the follower's own or of the folder's owner, so that nobody can point
// another user's save elsewhere from a shared folder such as /tmp.
[[nodiscard]] bool MayFollowLink(mode_t folderMode, uid_t folderOwner, uid_t linkOwner, uid_t user);

}  // namespace vq
