/*
 * Runs the program's start-up as one linear sequence: refuse a second copy, wait on the type
 * dialog, reset the program-wide state, read the message file, wait on the protocol dialog, then
 * create and show the main window. The dialogs report back by clearing WaitTypeSel or WaitProtSel,
 * and possibly setting EndFlag, in the shared Settings. Meanwhile WaitWhile keeps the clock's
 * events flowing. Each early return yields Ended before the main window is loaded.
 */
#include "app/StartSequence.h"

#include <filesystem>

#include "core/MessageFile.h"
#include "platform/FileRead.h"

namespace vq {
namespace {

// Keeps processing the clock's events until a handler clears the flag. The flag is taken by
// reference, so a change made during WaitForEvents is seen. If nothing clears it, this never
// returns.
void WaitWhile(const bool& flag, Clock& clock) {
    while (flag) clock.WaitForEvents();
}

}  // namespace

std::string MakeVerStr() {
    // The program's version numbers, set by the build.
    return "Version " + std::to_string(VQ_VERSION_MAJOR) + "." + std::to_string(VQ_VERSION_MINOR) + "." +
           std::to_string(VQ_VERSION_REVISION);
}

void ReadMsgFile(Program& prog, Prompter& prompter, const std::string& folder) {
    std::string bytes;
    // The path is the folder joined with the message file's name, and the read is capped at
    // kMsgFileMaxBytes.
    if (!ReadOrdinaryFile(std::filesystem::path(folder) / kMsgFileName, kMsgFileMaxBytes, bytes).ok()) {
        prompter.Ask({std::string(kMsgFileName) + " file Error", std::nullopt, Buttons::Ok, Icon::None});
        // Callers learn of the failure through MsgFileErr, not a return value; MsgText is left as
        // it was.
        prog.settings.MsgFileErr = true;
        return;
    }
    prog.MsgText = ParseMsgFile(bytes);
}

StartOutcome Main(Program& prog, StartHost& host, Prompter& prompter, Clock& clock) {
    Settings& s = prog.settings;

    if (host.OtherInstanceRunning()) {
        prompter.Ask({"System is already opened", std::nullopt, Buttons::Ok, Icon::Warning});
        return StartOutcome::Ended;
    }

    host.ShowTypeDialog();
    s.WaitTypeSel = true;
    WaitWhile(s.WaitTypeSel, clock);
    host.CloseTypeDialog();
    if (s.EndFlag) return StartOutcome::Ended;

    s.VerStr = MakeVerStr();
    prog.stations.Reset();
    s.MbLockIdx = {-1, -1, -1, -1};
    s.StartDir = host.CurrentFolder();

    s.DefLoaded = false;
    s.MsgFileErr = false;
    // MsgFileErr was cleared just above, so only a failure of this read ends the start here.
    ReadMsgFile(prog, prompter, s.StartDir);
    if (s.MsgFileErr) return StartOutcome::Ended;
    s.MsgTitle = kMsgTitle;

    host.ShowProtocolDialog();
    s.Quiet = false;
    s.WaitProtSel = true;
    WaitWhile(s.WaitProtSel, clock);
    host.CloseProtocolDialog();
    if (s.EndFlag) return StartOutcome::Ended;

    host.LoadMainWindow();
    // ModbusMode is whatever the protocol dialog left in Settings while the sequence waited.
    host.StartProtocolTimer(s.ModbusMode);
    host.SetPortSettings("9600,N,8,1");
    host.SetMainCaption("VQM Nimbrel " + s.VerStr);
    host.ShowMainWindow();
    return StartOutcome::Running;
}

}  // namespace vq
