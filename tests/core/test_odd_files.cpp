#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "app/StartSequence.h"
#include "core/MessageFile.h"
#include "core/Messages.h"
#include "core/Program.h"
#include "loader/DefLoader.h"
#include "params/Report.h"
#include "platform/AtomicFile.h"
#include "platform/FileRead.h"
#include "platform/FileReason.h"

// What may stand at the name of a file the program reads by itself from the start folder: each reader
// answers at once, with its own failure, instead of waiting on a pipe's writer, reading without end or
// opening a device.

namespace vq {
namespace {

namespace fs = std::filesystem;

// One of the program's own files. read() reads it from the folder and answers "read", or what the
// user is told (for the template, how the build ended: the window tells the user).
struct Reader {
    const char* name;
    const char* fileName;
    std::size_t maxBytes;
    const char* good;  // a small file the reader takes
    std::string (*read)(const fs::path& dir);
    const char* told;
};

// Something that is not a file of the reader's kind, put at name. make answers what the reader must
// not open, where that can be watched.
struct OddFile {
    const char* name;
    fs::path (*make)(const fs::path& file, const Reader& reader);
};

void PrintTo(const Reader& r, std::ostream* os) {
    *os << r.name;
}
void PrintTo(const OddFile& f, std::ostream* os) {
    *os << f.name;
}

std::string OnlyBox(const test::ScriptedPrompter& prompts) {
    return prompts.shown.size() == 1 ? prompts.shown[0].text
                                     : std::to_string(prompts.shown.size()) + " boxes";
}

const Reader kReaders[] = {
    {"MessageFile", kMsgFileName, kMsgFileMaxBytes, "\"A\"\r\n\"B\"\r\n",
     [](const fs::path& dir) {
         Program prog;
         test::ScriptedPrompter prompts{{std::nullopt, Answer::Ok}};
         ReadMsgFile(prog, prompts, dir.string());
         return prog.settings.MsgFileErr ? OnlyBox(prompts) : "read";
     },
     "MsgFileVQM.dat file Error"},
    {"DefinitionFile", kDefFileName, kDefFileMaxBytes,
     "0,0,100,140,0,0,\"AAAA\",\"N\",0,0,0,0,0,0,10,100,0,0\r\n",
     [](const fs::path& dir) {
         Program prog;
         prog.settings.StartDir = dir.string();
         prog.MsgText[msg::kDefNotFound] = " was not found.";
         prog.MsgText[msg::kDefBad] = " cannot be read.";
         test::ScriptedPrompter prompts{{std::nullopt, Answer::Ok}};
         return LoadDefAll(prog, prompts, kDefFileName) ? "read" : OnlyBox(prompts);
     },
     "VQMM512.dat cannot be read."},
    // The report window shows message 2 for Other (tests/gui).
    {"ReportTemplate", kReportTemplate, kReportTemplateMaxBytes, "x\r\n",
     [](const fs::path& dir) {
         const ReportBuild r = BuildReportFile(ReportTemplatePath(dir.string(), false), StationRec{}, {});
         if (r.error == FileError::None) return std::string("read");
         EXPECT_EQ("", r.text);
         return std::string(r.error == FileError::Other ? "other error" : "not found");
     },
     "other error"},
};

// A terminal's device, as a serial port's is; its other end stays open for the run.
fs::path Terminal() {
    static const int other = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_TRUE(other >= 0 && ::grantpt(other) == 0 && ::unlockpt(other) == 0);
    return ::ptsname(other);
}

const OddFile kOddFiles[] = {
    {"NamedPipe",
     [](const fs::path& file, const Reader&) {
         EXPECT_EQ(0, ::mkfifo(file.c_str(), 0600));
         return file;
     }},
    {"LinkToDevZero",
     [](const fs::path& file, const Reader&) {
         fs::create_symlink("/dev/zero", file);
         return fs::path();
     }},
    // Opening it would raise a serial port's lines.
    {"LinkToATerminal",
     [](const fs::path& file, const Reader&) {
         const fs::path terminal = Terminal();
         fs::create_symlink(terminal, file);
         return terminal;
     }},
    {"Folder",
     [](const fs::path& file, const Reader&) {
         fs::create_directory(file);
         return file;
     }},
    // A good file made one byte too long, sparse so that it costs no disk: the readers would take
    // what they need from its start.
    {"OneBytePastTheCap",
     [](const fs::path& file, const Reader& reader) {
         std::ofstream(file, std::ios::binary) << reader.good;
         fs::resize_file(file, reader.maxBytes + 1);
         return fs::path();
     }},
};

// Whether something opened a file since the watch began.
class OpenWatch {
public:
    explicit OpenWatch(const fs::path& file) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_LE(0, ::inotify_add_watch(fd_, file.c_str(), IN_OPEN)) << file;
    }
    ~OpenWatch() { ::close(fd_); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    [[nodiscard]] bool Opened() const {
        char events[4096];
        return ::read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
};

class OddFileAtTheName : public ::testing::TestWithParam<std::tuple<Reader, OddFile>> {};

TEST(OddFileReaders, TakeTheirGoodFile) {
    for (const Reader& reader : kReaders) {
        const test::TempFolder dir;
        std::ofstream(dir / reader.fileName, std::ios::binary) << reader.good;
        EXPECT_EQ("read", reader.read(dir.Path())) << reader.name;
    }
}

TEST_P(OddFileAtTheName, AnsweredAtOnceWithTheReadersFailure) {
    const auto& [reader, odd] = GetParam();
    const test::TempFolder dir;
    const fs::path unopened = odd.make(dir.Path() / reader.fileName, reader);
    std::optional<OpenWatch> watch;
    if (!unopened.empty()) watch.emplace(unopened);
    const auto start = std::chrono::steady_clock::now();
    // A reader waiting on the pipe would hang the run: the alarm ends this test's process instead.
    ::alarm(10);
    EXPECT_EQ(reader.told, reader.read(dir.Path()));
    ::alarm(0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    if (watch) {
        EXPECT_FALSE(watch->Opened()) << "looked at, never opened";
    }
}

// Another user swaps the name between a small file and links to a pipe and to a terminal's device as
// fast as they can, while the readers read it: whatever each read meets, it never opens the pipe or
// the device, and it reads the file when it finds the file.
TEST(OddFileReaders, ANameSwappedWhileItIsReadOpensOnlyTheFileLookedAt) {
    const test::TempFolder dir;
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    const fs::path terminal = Terminal();
    const fs::path name = dir / "plant.vqm";
    std::ofstream(name, std::ios::binary) << "small";
    const OpenWatch pipeOpened(pipe);
    const OpenWatch terminalOpened(terminal);

    constexpr int kSwaps = 1000;
    std::atomic<int> swaps = 0;
    std::thread swapper([&] {
        const fs::path next = dir / "next";
        for (int i = 1; i <= kSwaps; ++i) {
            if (i % 3 == 0) {
                std::ofstream(next, std::ios::binary) << "small";
            } else {
                fs::create_symlink(i % 3 == 1 ? pipe : terminal, next);
            }
            fs::rename(next, name);
            swaps = i;
        }
    });
    int read = 0, refused = 0;
    while (swaps < kSwaps) {
        std::string text;
        const FileReadResult r = ReadOrdinaryFile(name, 1 << 20, text);
        if (r.ok()) {
            ++read;
            EXPECT_EQ("small", text);
        } else {
            ++refused;
            EXPECT_EQ(FileReadError::NotOrdinary, r.error) << r.detail;
        }
    }
    swapper.join();
    EXPECT_FALSE(pipeOpened.Opened());
    EXPECT_FALSE(terminalOpened.Opened());
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

// In a folder that all users share, such as /tmp, a read follows the links that a save follows: the
// reader's own and the folder owner's, and no link another user put there (to the reader's own private
// file, or to what the proc file system shows of the reader). Links of other users need root to make.
TEST(OddFileReaders, InASharedFolderOnlyTheReadersOwnLinksAndTheFolderOwnersAreFollowed) {
    constexpr uid_t kOther = 4244;
    const struct {
        const char* what;
        uid_t folderOwner, linkOwner;
        bool followed;
    } rows[] = {
        {"the reader's own link", ::geteuid(), ::geteuid(), true},
        {"the folder owner's link", kOther, kOther, true},
        {"another user's link", ::geteuid(), kOther, false},
        {"another user's link to the reader's own environment", ::geteuid(), kOther, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const test::TempFolder dir;
        std::ofstream(dir / "private.vqm", std::ios::binary) << "private";
        const fs::path shared = dir / "shared";
        fs::create_directory(shared);
        fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
        const bool environment = std::string(row.what).find("environment") != std::string::npos;
        fs::create_symlink(environment ? fs::path("/proc/self/environ") : dir / "private.vqm",
                           shared / "p.vqm");
        if ((row.folderOwner != ::geteuid() &&
             ::chown(shared.c_str(), row.folderOwner, row.folderOwner) != 0) ||
            (row.linkOwner != ::geteuid() &&
             ::lchown((shared / "p.vqm").c_str(), row.linkOwner, row.linkOwner) != 0))
            GTEST_SKIP() << "only root can make a link or a folder another user's";
        std::string text;
        const FileReadResult r = ReadOrdinaryFile(shared / "p.vqm", 1 << 20, text);
        if (row.followed) {
            EXPECT_TRUE(r.ok()) << r.detail;
            EXPECT_EQ("private", text);
        } else {
            EXPECT_EQ(FileReadError::Unreadable, r.error);
            EXPECT_EQ(ReasonText(kSharedLink), r.detail);
            EXPECT_EQ("", text);
        }
    }
}

// Without the proc file system (a minimal container or chroot), through which a file looked at is
// opened, a read and a save in place say so, instead of "No such file or directory" for a file that
// is there. In a child process with a mount namespace of its own, where /proc is an empty folder.
TEST(OddFileReaders, WithoutTheProcFileSystemAReadAndASaveSayWhy) {
    const test::TempFolder dir;
    const fs::path file = dir / "plant.vqm";
    std::ofstream(file, std::ios::binary) << "earlier";
    const pid_t child = ::fork();
    ASSERT_LE(0, child);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", "/proc", "tmpfs", 0, nullptr) != 0)
            ::_exit(2);
        std::string text;
        const FileReadResult read = ReadOrdinaryFile(file, 1 << 20, text);
        const FileWriteResult saved = WriteFileAtomic(file, "new");
        ::_exit(read.detail == ReasonText(kNoProcFs) && saved.detail == ReasonText(kNoProcFs) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no mount namespace of its own here (root only)";
    EXPECT_EQ(0, WEXITSTATUS(status)) << "not told that /proc is missing";
    EXPECT_EQ("earlier", test::ReadBytes(file));
}

INSTANTIATE_TEST_SUITE_P(Cases, OddFileAtTheName,
                         ::testing::Combine(::testing::ValuesIn(kReaders), ::testing::ValuesIn(kOddFiles)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace vq
