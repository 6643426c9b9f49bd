#pragma once

#include <sys/types.h>

namespace vq {

// A save in place holds the file's old bytes in memory until the new ones are on the disk, to put
// them back if the write fails. The files saved are parameter files and reports of a few kilobytes:
// a larger file, as no file of the program's, is not written without that way back.
inline constexpr off_t kInPlaceMaxBytes = 1 << 20;

// The steps of a replacing save, in their order. Each one that fails before the new file has the
// name leaves the old file as it was.
enum class ReplaceStep {
    None,
    Make,    // making the new file beside the old one
    Own,     // giving it the old one's owner, group and mode, and no access list of its own
    Keep,    // what the old one carries that the new one would not (a label the system gave it)
    Write,   // writing it whole to the disk
    Rename,  // giving it the old one's name
    Stand,   // still having the name once it took it: another program may have put its own there
};

struct ReplaceFailure {
    ReplaceStep step = ReplaceStep::None;
    int err = 0;  // errno where the step failed by the system's word
};

// What the system says of a save's target: the file at the name (once its links are followed), the
// user and the folder the file is in.
struct SaveFacts {
    bool exists = false;  // something is at the name
    mode_t mode = 0;      // its type and permission bits (st_mode)
    off_t size = 0;       // its length
    nlink_t links = 1;    // its names
    uid_t owner = 0;      // its owner
    // It carries what no new file gets: an access list, or user's or trusted extended attributes.
    bool ownAttributes = false;
    uid_t user = 0;     // the user saving
    bool root = false;  // the user saving is root
    int writeErr = 0;   // why the system does not let the user write the file (faccessat), else 0
    // A new file the user makes can have the file's owner and group: root, or a file of the user's own
    // in one of their groups.
    bool mayGive = false;
    mode_t folderMode = 0;  // the folder's type and permission bits
    uid_t folderOwner = 0;  // the folder's owner
    int createErr = 0;      // why the system does not let the user make a file in the folder, else 0
    // Where a new file was tried and given up, the step that failed.
    ReplaceFailure replaceFailed{};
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
// in place where it cannot, nothing where the user may not write. In a folder that all users share
// (SharedFolder) another user's file is not written, by root neither, whatever the system's
// protected_regular switch says: a file planted there under the name a user saves to would give its
// planter what the user saved.
[[nodiscard]] SaveChoice ChooseSaveWay(const SaveFacts& facts);

// Sticky and writable by all, as /tmp: everyone may put a file or a link there, and only its owner or
// the folder's may take it away.
[[nodiscard]] bool SharedFolder(mode_t folderMode);

// A link is followed as the system's protected-links rule has it: in a folder that is sticky and
// writable by all, only one of the follower's own or of the folder's owner, so that nobody can point
// another user's save elsewhere from a shared folder such as /tmp.
[[nodiscard]] bool MayFollowLink(mode_t folderMode, uid_t folderOwner, uid_t linkOwner, uid_t user);

}  // namespace vq
