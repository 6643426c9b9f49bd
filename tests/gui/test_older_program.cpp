/*
 * Checks how the application host runs an older program kept in an Old_Loader folder inside the
 * program folder. The host must wait for it to end on the real clock, run it with that folder as
 * its working directory, and report a program that is missing or will not start in an Ok-only
 * prompt naming its path. The fixture gives each test a fresh temporary program folder holding the
 * lock file. The serial port runs on a fake clock, so only the older program's wait uses real
 * time.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <ctime>

#include "FakeSerialPort.h"
#include "GuiTestUtil.h"
#include "ScriptedPrompter.h"
#include "app/ui/AppHost.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/ShellWait.h"

namespace vq {
namespace {

using test::ScriptedPrompter;

class OlderProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // Both the program folder and the lock path point into this folder, so it must exist
        // first; each test then starts with no leftover lock.
        ASSERT_TRUE(dir.isValid());
        options.programFolder = dir.path();
        options.lockPath = dir.filePath(QStringLiteral("lock"));
    }
    QString OldFolder() const { return dir.filePath(QStringLiteral("Old_Loader")); }

    QTemporaryDir dir;
    AppHostOptions options;
    Program prog;
    ScriptedPrompter prompts;
    QtClock clock;
    test::FakeClock fakeClock;
    test::FakeSerialPort port{fakeClock};
};

// The wait lasts as long as the older program runs, on the real clock, without keeping a core busy.
TEST_F(OlderProgram, WaitsForItsEndWithoutSpinning) {
    QDir().mkpath(OldFolder());
    ASSERT_TRUE(test::WriteScript(OldFolder() + "/Nimbrel.exe", "sleep 0.4\npwd -P > cwd.txt\n"));
    AppHost host(prog, prompts, clock, port, options);
    const double t0 = clock.Now();
    // std::clock counts this process's CPU time, not wall time: a wait of at least 0.4 s that
    // costs under 0.2 s of CPU shows the host blocked instead of polling.
    const std::clock_t cpu0 = std::clock();
    host.RunOlderProgram();
    const double cpuSec = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
    EXPECT_GE(clock.Now() - t0, 0.4);
    EXPECT_LT(cpuSec, 0.2);
    // pwd -P resolves links, so the folder it wrote is compared with the canonical path.
    EXPECT_EQ(QString::fromUtf8(test::ReadFile(OldFolder() + "/cwd.txt")).trimmed(),
              QDir(OldFolder()).canonicalPath());
    EXPECT_TRUE(prompts.shown.empty());
}

// Mend: a missing or unstartable older program is reported with its path; the program then ends.
TEST_F(OlderProgram, MissingOrUnstartableIsReportedWithThePath) {
    const QString path = QDir::toNativeSeparators(OldFolder() + "/Nimbrel.exe");
    AppHost host(prog, prompts, clock, port, options);

    prompts.Expect(std::nullopt, Answer::Ok);
    host.RunOlderProgram();  // no Old_Loader folder at all

    QDir().mkpath(OldFolder());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a program");
    f.close();
    // Removing the execute bits keeps the file present but makes it unstartable, which is the
    // second failure case.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    prompts.Expect(std::nullopt, Answer::Ok);
    host.RunOlderProgram();  // there, but cannot be started

    ASSERT_EQ(prompts.shown.size(), 2u);
    for (const Prompt& p : prompts.shown) {
        EXPECT_NE(p.text.find("could not be started"), std::string::npos) << p.text;
        EXPECT_NE(p.text.find(path.toStdString()), std::string::npos) << p.text;
        EXPECT_EQ(p.buttons, Buttons::Ok);
    }
}

TEST(ShellWait, ReportsWhyItDidNotStart) {
    QtClock clock;
    // A path that cannot exist must give started false and a non-empty reason.
    const auto missing = platform::ShellWait("/nonexistent/Nimbrel.exe", "/tmp", clock);
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.error.empty());
}

}  // namespace
}  // namespace vq
