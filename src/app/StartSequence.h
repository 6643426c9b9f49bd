#pragma once

#include <string>

#include "core/Program.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

namespace vq {

inline constexpr const char* kMsgFileName = "MsgFileVQM.dat";
inline constexpr const char* kMsgTitle = "VQ Loader";

// What the start sequence needs of the platform and of the windows. The start dialogs clear
// WaitTypeSel / WaitProtSel (and set EndFlag, ModbusMode) in the Program while the sequence waits.
class StartHost {
public:
    virtual ~StartHost() = default;

    [[nodiscard]] virtual bool OtherInstanceRunning() = 0;
    [[nodiscard]] virtual std::string CurrentFolder() = 0;

    virtual void ShowTypeDialog() = 0;
    virtual void CloseTypeDialog() = 0;
    virtual void ShowProtocolDialog() = 0;
    virtual void CloseProtocolDialog() = 0;

    // Creates and loads the main window; its load handler runs (and shows the conditions dialog).
    virtual void LoadMainWindow() = 0;
    virtual void StartProtocolTimer(bool modbus) = 0;
    virtual void SetPortSettings(const std::string& settings) = 0;
    virtual void SetMainCaption(const std::string& caption) = 0;
    virtual void ShowMainWindow() = 0;
};

enum class StartOutcome { Running, Ended };

// "Version 3.2.3" from the program's version numbers.
[[nodiscard]] std::string MakeVerStr();

// Reads MsgFileVQM.dat from `folder` into MsgText. When it is missing, unreadable, not an ordinary
// file or larger than kMsgFileMaxBytes, shows "MsgFileVQM.dat file Error" with the default title and
// sets MsgFileErr.
void ReadMsgFile(Program& prog, Prompter& prompter, const std::string& folder);

// The start sequence: single copy, controller type, program-wide set-up, message file, protocol,
// main window. Ended: the program ends without having shown the main window.
StartOutcome Main(Program& prog, StartHost& host, Prompter& prompter, Clock& clock);

}  // namespace vq
