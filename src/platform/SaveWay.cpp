#include "platform/SaveWay.h"

#include <sys/stat.h>

#include <cerrno>
#include <initializer_list>

#include "platform/FileReason.h"

namespace vq {
namespace {

// Some class of user (owner, group, others) is granted all of `wanted` (given in the owner's bits).
bool SomeoneMay(mode_t mode, mode_t wanted) {
    for (int shift : {0, 3, 6}) {
        const mode_t bits = wanted >> shift;
        if ((mode & bits) == bits) return true;
    }
    return false;
}

// Root may write anything, so for root the bits stand for the owner's wish: a file or folder that
// nobody may write is left alone, one that someone may write is root's to write.
int RootWish(const SaveFacts& f, int err, mode_t mode, mode_t wanted) {
    return err == 0 && f.root && !SomeoneMay(mode, wanted) ? EACCES : err;
}

// Whether a replacing save that failed at its step leaves the file itself to be written: the folder
// took no new file, the new file could not be made like the old one, or the name is a mount point
// (a file bound into a container) or may not be taken from the file's owner in a sticky folder.
bool InPlaceAfter(const ReplaceFailure& r) {
    const bool refused = r.err == EACCES || r.err == EPERM;
    switch (r.step) {
        case ReplaceStep::Make:
            return refused;
        case ReplaceStep::Own:
        case ReplaceStep::Keep:
            return true;
        case ReplaceStep::Rename:
            return refused || r.err == EBUSY || r.err == EXDEV;
        case ReplaceStep::None:
        case ReplaceStep::Write:
        case ReplaceStep::Stand:
            break;
    }
    return false;
}

}  // namespace

SaveChoice ChooseSaveWay(const SaveFacts& f) {
    if (f.exists && S_ISDIR(f.mode)) return {SaveWay::Refuse, EISDIR};
    if (f.exists && !S_ISREG(f.mode)) return {SaveWay::Refuse, kNotOrdinary};
    if (f.exists && SharedFolder(f.folderMode) && f.owner != f.user && f.owner != f.folderOwner)
        return {SaveWay::Refuse, kSharedFile};
    const int writeErr = RootWish(f, f.writeErr, f.mode, S_IWUSR);
    const int createErr = RootWish(f, f.createErr, f.folderMode, S_IWUSR | S_IXUSR);
    const ReplaceFailure& failed = f.replaceFailed;
    if (!f.exists) {
        if (failed.step != ReplaceStep::None) return {SaveWay::Refuse, failed.err};
        return createErr == 0 ? SaveChoice{SaveWay::Replace} : SaveChoice{SaveWay::Refuse, createErr};
    }
    if (writeErr != 0) return {SaveWay::Refuse, writeErr};
    // A new file would part the file from its other names, lose what it carries, or belong to someone
    // else; a folder where nothing new may be made leaves no other way.
    const bool inPlace = failed.step != ReplaceStep::None
                             ? InPlaceAfter(failed)
                             : f.links > 1 || f.ownAttributes || !f.mayGive || createErr != 0;
    if (!inPlace) {
        return failed.step == ReplaceStep::None ? SaveChoice{SaveWay::Replace}
                                                : SaveChoice{SaveWay::Refuse, failed.err};
    }
    if (f.size > kInPlaceMaxBytes) return {SaveWay::Refuse, EFBIG};
    return {SaveWay::InPlace};
}

bool SharedFolder(mode_t folderMode) {
    return (folderMode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

bool MayFollowLink(mode_t folderMode, uid_t folderOwner, uid_t linkOwner, uid_t user) {
    return !SharedFolder(folderMode) || linkOwner == user || linkOwner == folderOwner;
}

}  // namespace vq
