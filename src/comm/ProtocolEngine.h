#pragma once

#include <string>

#include "core/Program.h"
#include "comm/ProgressView.h"
#include "platform/Prompter.h"

namespace vq {

// The FIX of both protocols: the pause that lets the controller store, then at most this many polls
// for the store to be done.
inline constexpr double kFixPauseSec = 6.0;
inline constexpr int kFixPolls = 51;

// The last line of a download's failure once it has sent a write: what was written went to working
// memory without the FIX, lost at the next power cut and a mixture until then.
inline constexpr const char* kPartWritten =
    "The controller may now hold a part of the new values, in its working memory only. DownLoad again to "
    "write them all.";

// The last line of a FIX that was not confirmed after a download that wrote everything: the values
// are in working memory without the store.
inline constexpr const char* kNotStored =
    "The controller holds the new values in its working memory only, not stored: they are lost at its next "
    "power cycle. DownLoad again to store them.";

// The operations one protocol tick runs for a request. Each opens the serial port at its start and
// closes it at its end, on failure too, and shows its own messages.
class ProtocolEngine {
public:
    virtual ~ProtocolEngine() = default;

    // The model code read from the controller; "" or blanks on failure, with the communication-error
    // message unless Quiet.
    virtual std::string ReadModel() = 0;
    // Reads [StartAdr, EndAdr) of the current station into the memory image; sets XferOK.
    virtual bool UpL() = 0;
    // Writes the packed image; 0 done, 1 communication error, 2 stopped. Sets XferOK.
    virtual int DwnL(bool showMsg) = 0;
    // FIX (store) command, the 6 s pause and the polls, after a download that wrote everything;
    // reports only through its messages, which end with kNotStored where the store was not confirmed.
    virtual void Fix() = 0;
    // One station of a multi-station download (MODBUS only); sets the multi-station result.
    virtual void MultiDwnOne() {}

    // The progress dialog of the transfer being served (null: none), put out of sight before a box
    // that ends the transfer.
    void SetProgress(ProgressView* view) { progress_ = view; }

protected:
    // The message that ends an operation (communication error, stopped, FIX not done), with the
    // progress dialog out of sight first, and a last line where there is one (kPartWritten,
    // kNotStored).
    void ShowFailure(Program& prog, Prompter& prompter, int index, const char* lastLine = nullptr) const;

private:
    ProgressView* progress_ = nullptr;
};

}  // namespace vq
