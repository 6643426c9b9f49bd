/*
 * Drives ChooseSaveWay and MayFollowLink through tables of rows, each carrying its own text for
 * failure messages. A ChooseSaveWay row starts from Facts, changes a few fields by designated
 * initializers, and converts to SaveFacts on the call. The expected result is a SaveWay plus an
 * errno or a named code such as kSharedFile, or 0 when there is none. The fields cover the file's
 * and folder's stat data, the user, the write and create checks, and a failed replacement step.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/FileReason.h"
#include "platform/SaveWay.h"

namespace vq {
namespace {

// Root is uid 0; the other two are distinct ordinary users, and Alice is the default saver and
// owner.
constexpr uid_t kRoot = 0, kAlice = 1000, kBob = 1001;

// What a row says: that of an ordinary user's own file of mode 0600 in their own folder, which a new
// file can stand for, but for what the row gives.
struct Facts {
    bool exists = true;
    mode_t mode = S_IFREG | 0600;
    off_t size = 200;
    nlink_t links = 1;
    uid_t owner = kAlice;
    // True marks a file with an access list or attributes of its own; the rows expect such a file
    // to be written in place.
    bool ownAttributes = false;
    uid_t user = kAlice;
    bool root = false;
    // The errno the system's write check gave for the file, or 0 when writing is allowed.
    int writeErr = 0;
    // False stands for a saver who may not give a new file the old one's owner, such as a group
    // member saving a group's file; the rows then expect InPlace.
    bool mayGive = true;
    mode_t folderMode = S_IFDIR | 0755;
    uid_t folderOwner = kAlice;
    // The errno for making a new name in the folder. For a new name it decides between Replace and
    // Refuse; for an existing file, EACCES only moves the save in place.
    int createErr = 0;
    // Value-initialized means no replacement step failed; otherwise it holds the step and its
    // errno.
    ReplaceFailure replaceFailed{};

    // Lets each row be written as Facts while ChooseSaveWay takes SaveFacts; the designated
    // initializers must follow SaveFacts' declaration order.
    operator SaveFacts() const {
        return {.exists = exists,
                .mode = mode,
                .size = size,
                .links = links,
                .owner = owner,
                .ownAttributes = ownAttributes,
                .user = user,
                .root = root,
                .writeErr = writeErr,
                .mayGive = mayGive,
                .folderMode = folderMode,
                .folderOwner = folderOwner,
                .createErr = createErr,
                .replaceFailed = replaceFailed};
    }
};

// Read together, the rows expect InPlace for a file with other links, with attributes of its own,
// or with an owner the saver may not give, and when a replacement step failed with EACCES, EPERM,
// EBUSY or EXDEV. ENOSPC or EFBIG from a step ends in Refuse with that errno. A new name never
// falls back to InPlace, so its failures refuse. In a world-writable sticky folder, another user's
// file is refused with kSharedFile even for root, unless the folder owner owns it.
TEST(ChooseSaveWay, WhatStatTheUserAndTheFolderSayDecide) {
    // One byte over the in-place limit. A file of exactly kInPlaceMaxBytes with two links is still
    // written in place, while kBig with two links is refused with EFBIG; kBig alone still gets
    // Replace.
    constexpr off_t kBig = kInPlaceMaxBytes + 1;
    const struct {
        const char* what;
        Facts facts;
        SaveWay way;
        // Defaults to 0, so rows without an error leave it out.
        int err = 0;
    } rows[] = {
        {"the user's own file", {}, SaveWay::Replace},
        {"a new name", {.exists = false}, SaveWay::Replace},
        {"a new name in a folder that takes no new file",
         {.exists = false, .createErr = EACCES},
         SaveWay::Refuse,
         EACCES},
        {"a new name on a read-only file system",
         {.exists = false, .createErr = EROFS},
         SaveWay::Refuse,
         EROFS},
        {"a folder", {.mode = S_IFDIR | 0755}, SaveWay::Refuse, EISDIR},
        {"a device", {.mode = S_IFCHR | 0666}, SaveWay::Refuse, kNotOrdinary},
        {"a file the system does not let the user write", {.writeErr = EACCES}, SaveWay::Refuse, EACCES},
        {"a file on a read-only file system",
         {.writeErr = EROFS, .createErr = EROFS},
         SaveWay::Refuse,
         EROFS},
        // For an ordinary user the system's answer counts, which an access list's entry may give.
        {"a file only an access list lets the user write",
         {.mode = S_IFREG | 0440, .ownAttributes = true},
         SaveWay::InPlace},
        {"a file of other names", {.links = 2}, SaveWay::InPlace},
        {"a file with an access list or attributes of its own", {.ownAttributes = true}, SaveWay::InPlace},
        {"a group's file saved by a member", {.mayGive = false}, SaveWay::InPlace},
        {"a file in a folder that takes no new file", {.createErr = EACCES}, SaveWay::InPlace},
        {"a large file that a new one can stand for", {.size = kBig}, SaveWay::Replace},
        {"a large file of other names", {.size = kBig, .links = 2}, SaveWay::Refuse, EFBIG},
        {"a file of 1 MiB in place", {.size = kInPlaceMaxBytes, .links = 2}, SaveWay::InPlace},
        {"root: a file someone may write", {.mode = S_IFREG | 0604, .root = true}, SaveWay::Replace},
        {"root: a file nobody may write", {.mode = S_IFREG | 0444, .root = true}, SaveWay::Refuse, EACCES},
        {"root: a file in a folder nobody may write",
         {.root = true, .folderMode = S_IFDIR | 0555},
         SaveWay::InPlace},
        {"root: a new name in a folder nobody may write",
         {.exists = false, .root = true, .folderMode = S_IFDIR | 0555},
         SaveWay::Refuse,
         EACCES},
        {"the folder refused the new file", {.replaceFailed = {ReplaceStep::Make, EACCES}}, SaveWay::InPlace},
        {"no room for the new file's name",
         {.replaceFailed = {ReplaceStep::Make, ENOSPC}},
         SaveWay::Refuse,
         ENOSPC},
        {"the new file could not take the owner",
         {.replaceFailed = {ReplaceStep::Own, EPERM}},
         SaveWay::InPlace},
        {"the new file could not take a label",
         {.replaceFailed = {ReplaceStep::Keep, EACCES}},
         SaveWay::InPlace},
        {"a large file that the new one could not stand for",
         {.size = kBig, .replaceFailed = {ReplaceStep::Keep, EACCES}},
         SaveWay::Refuse,
         EFBIG},
        {"a full disk under the new file",
         {.replaceFailed = {ReplaceStep::Write, ENOSPC}},
         SaveWay::Refuse,
         ENOSPC},
        {"the file size limit under the new file",
         {.replaceFailed = {ReplaceStep::Write, EFBIG}},
         SaveWay::Refuse,
         EFBIG},
        {"a file mounted on its name", {.replaceFailed = {ReplaceStep::Rename, EBUSY}}, SaveWay::InPlace},
        {"a name on a mount of another file system",
         {.replaceFailed = {ReplaceStep::Rename, EXDEV}},
         SaveWay::InPlace},
        {"the owner's file in their sticky folder",
         {.owner = kBob,
          .folderMode = S_IFDIR | 01777,
          .folderOwner = kBob,
          .replaceFailed = {ReplaceStep::Rename, EPERM}},
         SaveWay::InPlace},
        // Whatever the bits and the system's switch say: the planter would read what was saved.
        {"another user's file in a shared folder",
         {.owner = kBob, .folderMode = S_IFDIR | 01777, .folderOwner = kRoot},
         SaveWay::Refuse,
         kSharedFile},
        {"another user's file in a shared folder, saved by root",
         {.owner = kBob, .user = kRoot, .root = true, .folderMode = S_IFDIR | 01777, .folderOwner = kAlice},
         SaveWay::Refuse,
         kSharedFile},
        {"the user's own file in a shared folder",
         {.folderMode = S_IFDIR | 01777, .folderOwner = kRoot},
         SaveWay::Replace},
        {"the folder owner's file in a shared folder, saved by root",
         {.owner = kBob, .user = kRoot, .root = true, .folderMode = S_IFDIR | 01777, .folderOwner = kBob},
         SaveWay::Replace},
        {"another user's file in a sticky folder not all may write",
         {.owner = kBob, .folderMode = S_IFDIR | 01770, .folderOwner = kRoot},
         SaveWay::Replace},
        {"a new name in a shared folder",
         {.exists = false, .folderMode = S_IFDIR | 01777, .folderOwner = kRoot},
         SaveWay::Replace},
        {"another file took the name once the new one had it",
         {.replaceFailed = {ReplaceStep::Stand, kReplacedMeanwhile}},
         SaveWay::Refuse,
         kReplacedMeanwhile},
        {"a new name that could not be taken",
         {.exists = false, .replaceFailed = {ReplaceStep::Rename, EBUSY}},
         SaveWay::Refuse,
         EBUSY},
    };
    for (const auto& row : rows) {
        // Names the row in the messages of both expectations below, the way and the errno.
        SCOPED_TRACE(row.what);
        const SaveChoice choice = ChooseSaveWay(row.facts);
        EXPECT_EQ(row.way, choice.way);
        EXPECT_EQ(row.err, choice.err);
    }
}

// Only a sticky folder that everyone may write restricts links. There a link is followed when its
// owner is the follower or the folder's owner, and root gets no exception. Mode 0777 without
// sticky, or sticky 01775, follows any link.
TEST(MayFollowLink, InASharedFolderOnlyTheFollowersOwnOrTheFolderOwners) {
    const struct {
        const char* what;
        mode_t folder;
        uid_t folderOwner, linkOwner, user;
        bool followed;
    } rows[] = {
        {"a folder of the user's", S_IFDIR | 0755, kAlice, kBob, kAlice, true},
        {"a folder all may write, not sticky", S_IFDIR | 0777, kRoot, kBob, kAlice, true},
        {"a group's sticky folder", S_IFDIR | 01775, kRoot, kBob, kAlice, true},
        {"a shared folder, the user's own link", S_IFDIR | 01777, kRoot, kAlice, kAlice, true},
        {"a shared folder, its owner's link", S_IFDIR | 01777, kBob, kBob, kAlice, true},
        {"a shared folder, another user's link", S_IFDIR | 01777, kRoot, kBob, kAlice, false},
        {"a shared folder, another user's link followed by root", S_IFDIR | 01777, kAlice, kBob, kRoot,
         false},
        {"a shared folder, root's own link", S_IFDIR | 01777, kAlice, kRoot, kRoot, true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.followed, MayFollowLink(row.folder, row.folderOwner, row.linkOwner, row.user))
            << row.what;
    }
}

}  // namespace
}  // namespace vq
