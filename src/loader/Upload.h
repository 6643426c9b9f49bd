#pragma once

#include "core/MainWindowHandle.h"
#include "core/Program.h"
#include "params/ParaFormControls.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

namespace vq {

// The UpLoad operation on the parameter form: after the confirmation (kUploadModbus with MODBUS,
// kUploadOwn with the own protocol) the definition is read again into the current station, the tick reads the
// controller's memory with the main window disabled, and a successful read becomes the station's
// values and is shown with its mask; UpLoaded is set only then.
void UpLMain(Program& prog, Prompter& prompter, Clock& clock, MainWindowHandle& mainWindow,
             ParaFormControls& form);

}  // namespace vq
