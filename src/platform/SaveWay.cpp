#include "platform/SaveWay.h"

#include <sys/stat.h>

#include <cerrno>
#include <initializer_list>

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

}  // namespace

SaveChoice ChooseSaveWay(const SaveFacts& f) {
    if (f.exists && S_ISDIR(f.mode)) return {SaveWay::Refuse, EISDIR};
    if (f.exists && !S_ISREG(f.mode)) return {SaveWay::Refuse, EINVAL};
    // Root may write anything, so for root the bits stand for the owner's wish: a file or folder that
    // nobody may write is left alone, one that someone may write is root's to write.
    const bool mayWrite = f.mayWrite && (!f.root || SomeoneMay(f.mode, S_IWUSR));
    const bool mayCreate = f.mayCreate && (!f.root || SomeoneMay(f.folderMode, S_IWUSR | S_IXUSR));
    if (!f.exists) {
        if (f.replaceFailed != 0) return {SaveWay::Refuse, f.replaceFailed};
        return mayCreate ? SaveChoice{SaveWay::Replace} : SaveChoice{SaveWay::Refuse, EACCES};
    }
    if (!mayWrite) return {SaveWay::Refuse, EACCES};
    switch (f.replaceFailed) {
        case 0:
            break;
        // The folder took no new file, the new file could not take the old one's owner, or the name
        // is a mount point (a file bound into a container): the file itself can still be written.
        case EACCES:
        case EPERM:
        case EBUSY:
        case EXDEV:
            return {SaveWay::InPlace};
        default:
            return {SaveWay::Refuse, f.replaceFailed};
    }
    // A new file would part the file from its other names, lose its access list and attributes, or
    // belong to someone else; a folder where nothing new may be made leaves no other way.
    if (f.links > 1 || f.extended || !f.mayGive || !mayCreate) return {SaveWay::InPlace};
    return {SaveWay::Replace};
}

bool MayFollowLink(mode_t folderMode, uid_t folderOwner, uid_t linkOwner, uid_t user) {
    const bool shared = (folderMode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || linkOwner == user || linkOwner == folderOwner;
}

}  // namespace vq
