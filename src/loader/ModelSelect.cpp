/*
 * Identifies the connected controller's model through the protocol tick and loads the definition
 * file for it. SelectModelDef runs ReadModelCode and judges the code it leaves in the current
 * station. If the code is accepted, it loads the definition into every station. ReloadDef
 * refreshes only the current station before a transfer.
 */
#include "loader/ModelSelect.h"

#include "comm/ProtocolTick.h"
#include "core/AsciiText.h"
#include "loader/DefLoader.h"
#include "loader/DefinitionFile.h"

namespace vq {

bool IsModelM512(std::string_view model) {
    return EqualsNoCase(model, kModelM512);
}

int ReadModelCode(Program& prog, Clock& clock, MainWindowHandle& mainWindow) {
    mainWindow.SetMainEnabled(false);
    // Quiet is set only for the request, so a failed model read shows no message.
    prog.settings.Quiet = true;
    RequestAndWait(prog, clock, &Transfer::ReqModel);
    prog.settings.Quiet = false;
    mainWindow.SetMainEnabled(true);
    return 0;
}

ModelSelectResult SelectModelDef(Program& prog, Prompter& prompter, Clock& clock,
                                 MainWindowHandle& mainWindow) {
    mainWindow.SetMainEnabled(false);
    ReadModelCode(prog, clock, mainWindow);

    StationRec& st = prog.Cur();
    ModelSelectResult result = ModelSelectResult::NothingLoaded;
    // For example, "ABCD" is accepted and stored as "::::", while four blanks are accepted only
    // while the hidden key is held.
    const bool accepted = IsModelM512(st.Model) || !(st.Model == "    ") || prog.settings.HiddenKeyDown;
    if (accepted) {
        if (!IsModelM512(st.Model)) st.Model.Set(kModelGeneric);
        prog.settings.DefFileName = kDefFileName;
        const bool ok = LoadDefAll(prog, prompter, prog.settings.DefFileName);
        if (ok) prog.settings.DefLoaded = true;
        result = ok ? ModelSelectResult::Loaded : ModelSelectResult::LoadFailed;
    }
    mainWindow.SetMainEnabled(true);
    return result;
}

bool ReloadDef(Program& prog, Prompter& prompter, MainWindowHandle& mainWindow) {
    const bool ok = LoadDefCur(prog, prompter, prog.settings.DefFileName);
    mainWindow.SetMainEnabled(true);
    return ok;
}

}  // namespace vq
