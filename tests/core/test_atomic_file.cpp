#include <gtest/gtest.h>
#include <sys/stat.h>

#include <iterator>

#include "TempFolder.h"
#include "platform/AtomicFile.h"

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

// Who may read the file holds from its first byte, not only once it is complete: a parameter file
// holds passwords. A new file has the mode an ordinary open gives.
TEST(WriteFileAtomic, TheModeHoldsFromTheFirstByte) {
    TempFolder dir;
    mode_t during = 0;
    const FileWriter watch = [&during](std::FILE* f, std::string_view bytes) {
        struct stat st {};
        if (::fstat(::fileno(f), &st) == 0) during = st.st_mode & 07777;
        return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    };
    for (const mode_t mode : {0600, 0640}) {
        SCOPED_TRACE(mode);
        const auto target = dir / "plant.vqm";
        WriteBytes(target, "old");
        ASSERT_EQ(0, ::chmod(target.c_str(), mode));
        ASSERT_TRUE(WriteFileAtomic(target, "new", watch).ok());
        EXPECT_EQ(mode, during);
    }

    const mode_t mask = ::umask(027);
    const bool written = WriteFileAtomic(dir / "new.vqm", "new", watch).ok();
    ::umask(mask);
    ASSERT_TRUE(written);
    EXPECT_EQ(0640u, during);
    struct stat st {};
    ASSERT_EQ(0, ::stat((dir / "new.vqm").c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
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
