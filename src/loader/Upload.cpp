/*
 * Runs the UpLoad command on the parameter form. After the confirmation, the station's definition
 * is reloaded and UpLoaded is cleared, the transfer is requested and awaited, and only a transfer
 * with XferOK set is decoded, shown with its mask and marked UpLoaded.
 */
#include "loader/Upload.h"

#include "comm/ProtocolTick.h"
#include "core/Messages.h"
#include "loader/ModelSelect.h"
#include "loader/UploadDecode.h"
#include "params/FormDisplay.h"
#include "params/ParaMask.h"

namespace vq {

void UpLMain(Program& prog, Prompter& prompter, Clock& clock, MainWindowHandle& mainWindow,
             ParaFormControls& form) {
    const int question = prog.settings.ModbusMode ? msg::kUploadModbus : msg::kUploadOwn;
    if (ShowMsg(prompter, prog, question, Buttons::OkCancel) == Answer::Ok) {
        prog.Cur().UpLoaded = false;
        ReloadDef(prog, prompter, mainWindow);
        mainWindow.SetMainEnabled(false);
        mainWindow.SetBusyCursor(true);
        RequestAndWait(prog, clock, &Transfer::ReqUpL);
        if (prog.xfer.XferOK) {
            UpLDataConv(prog);
            Form1ParaDisplay(prog, form);
            ParaMaskDisplay(prog, form);
            prog.Cur().UpLoaded = true;
        }
    }
    // Runs after a Cancel too; restoring an enabled window and normal cursor that were never
    // changed does nothing harmful.
    mainWindow.SetBusyCursor(false);
    mainWindow.SetMainEnabled(true);
    form.FocusForm();
}

}  // namespace vq
