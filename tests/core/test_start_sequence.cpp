/*
 * Runs Main, the start sequence, with a FakeHost for the windows, a FakeClock whose window events
 * deliver the user's dialog answers, and a ScriptedPrompter for message boxes. SetUp writes a
 * two-line message file into a fresh temporary folder that the host reports as current. Each test
 * checks the StartOutcome, the host calls as one ordered string, and what the sequence stored in
 * Program.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakeClock.h"
#include "ScriptedPrompter.h"
#include "app/StartSequence.h"

namespace vq {
namespace {

// Plays the user at the start dialogs and records what the sequence asked of the windows.
class FakeHost final : public StartHost {
public:
    // Holds the Program by reference so that answers land in the settings the sequence polls; the
    // Program must outlive the host.
    explicit FakeHost(Program& p) : prog(p) {}

    bool OtherInstanceRunning() override { return otherInstance; }
    std::string CurrentFolder() override { return folder; }
    void ShowTypeDialog() override { calls += "type;"; }
    void CloseTypeDialog() override { calls += "closeType;"; }
    void ShowProtocolDialog() override { calls += "prot;"; }
    void CloseProtocolDialog() override { calls += "closeProt;"; }
    void LoadMainWindow() override { calls += "load;"; }
    void StartProtocolTimer(bool modbus) override { calls += modbus ? "modTimer;" : "adjTimer;"; }
    void SetPortSettings(const std::string& s) override { calls += "settings=" + s + ";"; }
    void SetMainCaption(const std::string& c) override { calls += "caption=" + c + ";"; }
    void ShowMainWindow() override { calls += "show;"; }

    // The user's answer to whichever dialog is waiting, given on the next window event.
    void Answer(Clock& clock, bool endAtType, bool modbus) {
        // Assumes the clock is a test::FakeClock. Each event answers at most one dialog, the type
        // dialog before the protocol dialog, so one callback serves both in turn. The callback
        // captures this, so the host must outlive the clock's use of it.
        static_cast<test::FakeClock&>(clock).onEvents = [this, endAtType, modbus] {
            Settings& s = prog.settings;
            if (s.WaitTypeSel) {
                // True makes the sequence end at the type dialog.
                s.EndFlag = endAtType;
                s.WaitTypeSel = false;
            } else if (s.WaitProtSel) {
                s.ModbusMode = modbus;
                s.WaitProtSel = false;
            }
        };
    }

    Program& prog;
    bool otherInstance = false;
    std::string folder;
    std::string calls;
};

class StartSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent test runs in separate folders.
        dir = std::filesystem::temp_directory_path() / ("vq_start_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // Two quoted lines split by CR LF; the full start expects MsgText[1] to be "one", without
        // its quotes.
        std::ofstream(dir / kMsgFileName, std::ios::binary) << "\"zero\"\r\n\"one\"";
        host.folder = dir.string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    Program prog;
    // Declared after prog, so it binds to a Program that is already constructed.
    FakeHost host{prog};
    test::FakeClock clock;
    test::ScriptedPrompter prompts;
};

TEST_F(StartSequenceTest, SecondInstanceEndsAtOnce) {
    host.otherInstance = true;
    prompts.Expect("System is already opened", Answer::Ok);
    EXPECT_EQ(StartOutcome::Ended, Main(prog, host, prompts, clock));
    EXPECT_EQ("", host.calls);
    EXPECT_EQ(Icon::Warning, prompts.shown.at(0).icon);
    EXPECT_FALSE(prompts.shown.at(0).title.has_value());
}

// The file holds "zero" for entry 0, so an empty MsgText[0] shows the file was never read.
TEST_F(StartSequenceTest, EndAtTypeDialogReadsNoMessageFile) {
    host.Answer(clock, /*endAtType=*/true, true);
    EXPECT_EQ(StartOutcome::Ended, Main(prog, host, prompts, clock));
    EXPECT_EQ("type;closeType;", host.calls);
    EXPECT_EQ("", prog.MsgText[0]);
}

// Without the file, the sequence stops after the type dialog with an error prompt and leaves
// MsgTitle empty.
TEST_F(StartSequenceTest, MissingMessageFileEndsBeforeProtocolDialog) {
    std::filesystem::remove(dir / kMsgFileName);
    host.Answer(clock, false, true);
    prompts.Expect("MsgFileVQM.dat file Error", Answer::Ok);
    EXPECT_EQ(StartOutcome::Ended, Main(prog, host, prompts, clock));
    EXPECT_EQ("type;closeType;", host.calls);
    EXPECT_EQ("", prog.settings.MsgTitle);
}

// A fresh Program and host serve each protocol, and h.Answer points the shared clock at the new
// host. The timer follows the chosen protocol and comes before the port settings. Stations are
// numbered 1 to 255 in slots 0 to 254, and slot 255 is left at 0.
TEST_F(StartSequenceTest, FullStartWithEachProtocol) {
    for (const bool modbus : {true, false}) {
        Program fresh;
        FakeHost h{fresh};
        h.folder = dir.string();
        h.Answer(clock, false, modbus);
        EXPECT_EQ(StartOutcome::Running, Main(fresh, h, prompts, clock));
        const std::string timer = modbus ? "modTimer;" : "adjTimer;";
        EXPECT_EQ("type;closeType;prot;closeProt;load;" + timer +
                      "settings=9600,N,8,1;caption=VQM Nimbrel Version 3.2.3;show;",
                  h.calls);
        EXPECT_EQ(modbus, fresh.settings.ModbusMode);
        EXPECT_EQ("Version 3.2.3", fresh.settings.VerStr);
        EXPECT_EQ("VQ Loader", fresh.settings.MsgTitle);
        EXPECT_EQ(dir.string(), fresh.settings.StartDir);
        EXPECT_EQ("one", fresh.MsgText[1]);
        EXPECT_EQ(255, fresh.stations[254].STNO);
        EXPECT_EQ(0, fresh.stations[255].STNO);
        EXPECT_EQ((std::array<std::int16_t, 4>{-1, -1, -1, -1}), fresh.settings.MbLockIdx);
    }
    EXPECT_TRUE(prompts.shown.empty());
}

}  // namespace
}  // namespace vq
