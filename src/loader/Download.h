#pragma once

#include "comm/ProgressView.h"
#include "core/MainWindowHandle.h"
#include "core/Program.h"
#include "params/ParaFormControls.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

namespace vq {

// The DownLoad operation on the parameter form: after the confirmation (kDownloadConfirm) the whole form is
// taken into the current station with its write marks; values outside their limits are reported
// (kRangeReportGoOn), and after a Yes the text entries among them are written at their limits. The tick
// writes the marked parameters with the main window and the progress window kept on top; a
// successful download ends with a FIX; after a failed or stopped one every value changed stays
// marked as changed, as the controller may hold any part of them. With MODBUS the communication
// parameters are never written from the form.
void DwnLMain(Program& prog, Prompter& prompter, Clock& clock, MainWindowHandle& mainWindow,
              ProgressView& progress, ParaFormControls& form);

// The current station's form into its record with the write marks a download gives it (every
// visible value within its limits; with MODBUS never the communication parameters). Values outside
// their limits are reported with kRangeReportGoOn; false when the user answers No (kStopped shown).
bool CollectMarks(Program& prog, Prompter& prompter, ParaFormControls& form);

// After a Yes to the range report: the text boxes it listed, last first, committed at their limits
// (asking nothing while DwnSilent is set, as the DownLoad command sets it) and marked for writing,
// except what MODBUS never writes from the form. Lists, pairs and times outside their limits are not
// listed: they stay unwritten.
void TakeListedAtLimits(Program& prog, Prompter& prompter, ParaFormControls& form);

// The controller stores what was written: the FIX through the tick, which reports its own outcome.
void FixMain(Program& prog, Clock& clock, MainWindowHandle& mainWindow, ProgressView& progress,
             ParaFormControls& form);

}  // namespace vq
