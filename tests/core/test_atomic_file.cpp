#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <iterator>
#include <optional>

#include "TempFolder.h"
#include "TracedChild.h"
#include "platform/AtomicFile.h"
#include "platform/FileReason.h"

namespace vq {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

TEST(WriteFileAtomic, NewFileAndReplacedFileHoldExactlyTheContent) {
    TempFolder dir;
    const auto target = dir / "report.txt";
    ASSERT_TRUE(WriteFileAtomic(target, std::string("a\r\nb\0c", 6)).ok());
    EXPECT_EQ(std::string("a\r\nb\0c", 6), ReadBytes(target));

    ASSERT_TRUE(WriteFileAtomic(target, "new").ok());
    EXPECT_EQ("new", ReadBytes(target));
    EXPECT_EQ(std::vector<std::string>{"report.txt"}, dir.Names());
}

// A write that breaks off part way leaves the earlier file whole and no temporary file behind.
TEST(WriteFileAtomic, FailedWriteKeepsTheOldFile) {
    TempFolder dir;
    const auto target = dir / "report.txt";
    WriteBytes(target, "earlier report");
    const FileWriter failsAfterFour = [](std::FILE* f, std::string_view bytes) {
        std::fwrite(bytes.data(), 1, 4, f);
        return false;
    };

    const FileWriteResult r = WriteFileAtomic(target, "a much longer new report", failsAfterFour);

    EXPECT_EQ(FileError::Other, r.error);
    EXPECT_EQ("earlier report", ReadBytes(target));
    EXPECT_EQ(std::vector<std::string>{"report.txt"}, dir.Names());
}

// Replacing the file must not change what saving into it would keep: a link stays a link to the
// file it names, and the file keeps its permissions.
TEST(WriteFileAtomic, ALinkAndThePermissionsStay) {
    namespace fs = std::filesystem;
    TempFolder dir;
    fs::create_directory(dir / "kept");
    const auto real = dir / "kept" / "plant.vqm";
    WriteBytes(real, "old");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(real, dir / "link.vqm");

    ASSERT_TRUE(WriteFileAtomic(dir / "link.vqm", "new").ok());

    EXPECT_TRUE(fs::is_symlink(dir / "link.vqm"));
    EXPECT_EQ("new", ReadBytes(real));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
              fs::status(real).permissions());
    EXPECT_EQ(1, std::distance(fs::directory_iterator(dir / "kept"), fs::directory_iterator{}))
        << "no temporary file left beside the file";
}

// Who may read the file holds from the moment the new file is made, not only once it is complete: a
// parameter file holds passwords, and a file opened while its mode let anyone read it stays open to
// them. Over a file, the new one is its owner's alone until it has the file's mode, which it has by
// its first byte; a new name has the mode an ordinary open gives. Seen from outside the saving
// process, at the calls that make the file and write its first byte.
TEST(WriteFileAtomic, TheModeHoldsFromTheMomentTheFileIsMade) {
    TempFolder dir;
    struct Seen {
        mode_t made = 0;
        mode_t firstByte = 0;
    };
    const auto save = [](const std::filesystem::path& target) {
        Seen seen;
        std::int64_t made = -1;
        const std::optional<bool> saved = test::RunTraced(
            [&target] { return WriteFileAtomic(target, "new").ok(); },
            [&](const test::Syscall& call) {
                if (call.nr == SYS_openat && call.exit && call.result >= 0 && (call.args[2] & O_CREAT) != 0) {
                    made = call.result;
                    seen.made = call.OpenFile(made).st_mode & 07777;
                }
                if (call.nr == SYS_write && !call.exit && static_cast<std::int64_t>(call.args[0]) == made &&
                    seen.firstByte == 0)
                    seen.firstByte = call.OpenFile(made).st_mode & 07777;
            });
        return saved ? std::optional<Seen>(seen) : std::nullopt;
    };
    for (const mode_t mode : {0600, 0640, 0664}) {
        SCOPED_TRACE(mode);
        const auto target = dir / "plant.vqm";
        WriteBytes(target, "old");
        ASSERT_EQ(0, ::chmod(target.c_str(), mode));
        const std::optional<Seen> seen = save(target);
        if (!seen) GTEST_SKIP() << "this system lets no process trace another";
        EXPECT_EQ(0600u, seen->made);
        EXPECT_EQ(mode, seen->firstByte);
        EXPECT_EQ("new", ReadBytes(target));
    }

    const mode_t mask = ::umask(027);
    const std::optional<Seen> seen = save(dir / "new.vqm");
    ::umask(mask);
    ASSERT_TRUE(seen);
    EXPECT_EQ(0640u, seen->made);
    EXPECT_EQ(0640u, seen->firstByte);
    struct stat st {};
    ASSERT_EQ(0, ::stat((dir / "new.vqm").c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
}

// Between the checks of a save in place and its open, or while it writes, another program gives the
// name to something else: another file (a sync client, an editor saving by rename), or a link to a
// device (a pipe here, watched). The save fails with its own reason: its bytes would be in no file at
// that name. What was put at the name stays as it was, nothing is opened through the link, and the
// file checked, which its other name still shows, holds its old bytes again.
TEST(WriteFileAtomic, ASaveInPlaceWhoseNameIsTakenMeanwhileFailsAndLeavesBothFiles) {
    namespace fs = std::filesystem;
    const struct {
        const char* what;
        const char* putAtTheName;
        long swappedAt;  // the system call of the save at whose entry the name is taken
    } rows[] = {{"another file, before the open", "other.vqm", SYS_openat},
                {"a link to a device, before the open", "link.vqm", SYS_openat},
                {"another file, during the write", "other.vqm", SYS_write}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TempFolder dir;
        const auto target = dir / "plant.vqm";
        WriteBytes(target, "checked");
        // Another name makes the save write in place.
        fs::create_hard_link(target, dir / "second.vqm");
        WriteBytes(dir / "other.vqm", "the user's other file");
        ASSERT_EQ(0, ::mkfifo((dir / "device").c_str(), 0600));
        fs::create_symlink(dir / "device", dir / "link.vqm");
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_LE(0, ::inotify_add_watch(watch, (dir / "device").c_str(), IN_OPEN));

        bool swapped = false;
        const std::optional<bool> toldWhy = test::RunTraced(
            [&target] {
                const FileWriteResult r = WriteFileAtomic(target, "new");
                return r.error == FileError::Other && r.detail == ReasonText(kReplacedMeanwhile);
            },
            [&](const test::Syscall& call) {
                const auto flags = call.args[2];
                const bool writeOpen =
                    (flags & O_ACCMODE) != O_RDONLY && (flags & O_CREAT) == 0 && (flags & O_PATH) == 0;
                if (!swapped && call.nr == row.swappedAt && !call.exit &&
                    (call.nr != SYS_openat || writeOpen))
                    swapped = ::rename((dir / row.putAtTheName).c_str(), target.c_str()) == 0;
            });
        if (!toldWhy) GTEST_SKIP() << "this system lets no process trace another";
        char events[4096];
        EXPECT_EQ(-1, ::read(watch, events, sizeof events)) << "the device was opened";
        ::close(watch);
        EXPECT_TRUE(swapped);
        EXPECT_TRUE(*toldWhy) << "failed, as a file replaced meanwhile";
        EXPECT_EQ("checked", ReadBytes(dir / "second.vqm"));
        if (fs::is_symlink(target)) {
            EXPECT_EQ(dir / "device", fs::read_symlink(target));
        } else {
            EXPECT_EQ("the user's other file", ReadBytes(target));
        }
    }
}

// The same on the way of a new file: one that another program puts at the name just after the new
// file took it is left there, and the save fails.
TEST(WriteFileAtomic, ANewFileWhoseNameIsTakenAtOnceFails) {
    TempFolder dir;
    const auto target = dir / "plant.vqm";
    WriteBytes(target, "old");
    WriteBytes(dir / "other.vqm", "the user's other file");
    bool swapped = false;
    const std::optional<bool> toldWhy = test::RunTraced(
        [&target] { return WriteFileAtomic(target, "new").detail == ReasonText(kReplacedMeanwhile); },
        [&](const test::Syscall& call) {
            if (!swapped && call.nr == SYS_renameat && call.exit && call.result == 0)
                swapped = ::rename((dir / "other.vqm").c_str(), target.c_str()) == 0;
        });
    if (!toldWhy) GTEST_SKIP() << "this system lets no process trace another";
    EXPECT_TRUE(swapped);
    EXPECT_TRUE(*toldWhy);
    EXPECT_EQ("the user's other file", ReadBytes(target));
    EXPECT_EQ(std::vector<std::string>{"plant.vqm"}, dir.Names());
}

// Under a file size limit (ulimit -f) a save that would pass it fails as a full disk does, on either
// way: the program goes on with its edits, the old file stays whole and no temporary file is left.
// A file already longer than the limit is written in place up to the limit only, and then put back
// whole from there: a plain failure, not a file that may be incomplete. Only where even the old
// bytes cannot go back (the limit falls below them while the save writes) may it be incomplete. In
// a child process, which the limit's signal would end.
TEST(WriteFileAtomic, AFileSizeLimitFailsTheSaveWholeAndEndsNothing) {
    const struct {
        const char* what;
        bool inPlace;
        std::size_t oldBytes, newBytes;
        rlim_t limit;
        bool limitFallsWhileWriting;
        FileError error;
    } rows[] = {
        {"replaced", false, 7, 100, 16, false, FileError::Other},
        {"in place, past the limit", true, 7, 100, 16, false, FileError::Other},
        {"in place, an old file longer than the limit", true, 40, 30, 16, false, FileError::Other},
        {"in place, the limit below what was written", true, 40, 30, 1 << 20, true, FileError::Incomplete},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TempFolder dir;
        const auto target = dir / "plant.vqm";
        const std::string earlier(row.oldBytes, 'o');
        WriteBytes(target, earlier);
        if (row.inPlace) std::filesystem::create_hard_link(target, dir / "second.vqm");
        const pid_t child = ::fork();
        ASSERT_LE(0, child);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_DFL);
            CatchFileSizeSignal();
            const auto limitTo = [](rlim_t bytes) {
                rlimit limit{};
                ::getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = bytes;
                return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
            };
            if (!limitTo(row.limit)) ::_exit(2);
            const FileWriter fallsWhileWriting = [&](std::FILE* f, std::string_view bytes) {
                std::fwrite(bytes.data(), 1, bytes.size(), f);
                std::fflush(f);
                limitTo(4);
                return std::fputc('x', f) != EOF && std::fflush(f) == 0;
            };
            const FileWriteResult r =
                WriteFileAtomic(target, std::string(row.newBytes, 'x'),
                                row.limitFallsWhileWriting ? fallsWhileWriting : FileWriter{});
            ::_exit(r.error == row.error && r.detail == "File too large" ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(0, WEXITSTATUS(status)) << "1: not \"File too large\" of the row's kind";
        if (!row.limitFallsWhileWriting) {
            EXPECT_EQ(earlier, ReadBytes(target));
        }
        const std::vector<std::string> names = row.inPlace
                                                   ? std::vector<std::string>{"plant.vqm", "second.vqm"}
                                                   : std::vector<std::string>{"plant.vqm"};
        EXPECT_EQ(names, dir.Names());
    }
}

// A program started from this one meets the file size limit as anywhere else: the signal that the
// program catches is not ignored in it, and ends it at the limit.
TEST(CatchFileSizeSignal, AProgramStartedFromHereGetsTheSignalsDefault) {
    const pid_t child = ::fork();
    ASSERT_LE(0, child);
    if (child == 0) {
        CatchFileSizeSignal();
        ::execl("/bin/sh", "sh", "-c", "ulimit -c 0; kill -XFSZ $$; exit 0", static_cast<char*>(nullptr));
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
}

TEST(WriteFileAtomic, MissingFolderIsNotFound) {
    TempFolder dir;
    EXPECT_EQ(FileError::NotFound, WriteFileAtomic(dir / "no-such-folder" / "r.txt", "x").error);
    EXPECT_TRUE(dir.Names().empty());
}

TEST(WriteFileAtomic, FolderInTheWayIsAnErrorAndLeavesNothing) {
    TempFolder dir;
    std::filesystem::create_directory(dir / "r.txt");
    std::filesystem::create_directory(dir / "r.txt" / "inside");

    EXPECT_EQ(FileError::Other, WriteFileAtomic(dir / "r.txt", "x").error);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "r.txt" / "inside"));
    EXPECT_EQ(std::vector<std::string>{"r.txt"}, dir.Names());
}

}  // namespace
}  // namespace vq
