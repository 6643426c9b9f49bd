/*
 * Runs a single-station download from the parameter form, followed by the FIX. DwnLMain fixes the
 * order: confirm, reload the definition into the current station, lock the main window, collect
 * write marks, and commit the listed out-of-range text boxes at their limits. It then raises
 * ReqDwnL and waits for the protocol tick. The outcome is read from prog.xfer.XferOK, and only a
 * successful download goes on to FixMain.
 */
#include "loader/Download.h"

#include <cstdint>
#include <vector>

#include "comm/ProtocolTick.h"
#include "core/Messages.h"
#include "loader/ModelSelect.h"
#include "params/EditCommits.h"
#include "params/FormToRec.h"
#include "params/Lookups.h"
#include "params/ParaMask.h"

namespace vq {
namespace {

// The parameters a MODBUS download leaves to the controller (see ExcludeComParas).
bool IsExcludedWithModbus(const std::string& code) {
    return code == "STNO" || code == ":COM" || code == "COM1" || code == ":SCC" || code == "PCOL";
}

// Back to the form in every outcome: pointer, main window, focus.
void Release(MainWindowHandle& mainWindow, ParaFormControls& form) {
    mainWindow.SetBusyCursor(false);
    mainWindow.SetMainEnabled(true);
    form.FocusForm();
}

}  // namespace

bool CollectMarks(Program& prog, Prompter& prompter, ParaFormControls& form) {
    StationRec& st = prog.Cur();
    const int last = st.ParaMax < kParaCount ? st.ParaMax : kParaCount - 1;
    // Marks are cleared up to ParaMax, capped at the last table index, so marks from an earlier
    // download do not carry over.
    for (int k = 0; k <= last; ++k) st.Para[static_cast<std::size_t>(k)].WrtFlag = false;
    RangeErrors& errors = prog.rangeErrors;
    errors.RngErrFlag = false;
    errors.RngErrText = prog.Msg(msg::kRangeReportHead) + "\r\n";
    FormToRec(prog, form, false);
    ExcludeComParas(prog);
    // With no range error the marks stand as collected and no question is asked.
    if (!errors.RngErrFlag) return true;
    const std::string report = errors.RngErrText + "\r\n" + prog.Msg(msg::kRangeReportGoOn);
    if (ShowText(prompter, prog, report, Buttons::YesNo) == Answer::Yes) return true;
    ShowMsg(prompter, prog, msg::kStopped);
    return false;
}

void TakeListedAtLimits(Program& prog, Prompter& prompter, ParaFormControls& form) {
    const RngErrRec& row = prog.rangeErrors.RngErrList[static_cast<std::size_t>(prog.stations.CurSTNO)];
    std::vector<int> boxes;
    // The row's indices are pushed from the last to the first, so the boxes are committed last
    // first.
    for (int j = row.Cnt - 1; j >= 0; --j) boxes.push_back(row.Idx[static_cast<std::size_t>(j)]);
    Text1CommitAll(prog, prompter, form, boxes);
    StationRec& st = prog.Cur();
    for (const int box : boxes) {
        const std::string tag = form.Tag({Ctl::Text1, box});
        const int p = ParaIndexByCode(st, tag);
        // A tag that names no parameter, or a communication code under MODBUS, is still committed
        // above but is not marked for writing.
        if (IsAbsent(st, p) || (prog.settings.ModbusMode && IsExcludedWithModbus(tag))) continue;
        st.Para[static_cast<std::size_t>(p)].WrtFlag = true;
    }
}

void DwnLMain(Program& prog, Prompter& prompter, Clock& clock, MainWindowHandle& mainWindow,
              ProgressView& progress, ParaFormControls& form) {
    if (ShowMsg(prompter, prog, msg::kDownloadConfirm, Buttons::OkCancel) != Answer::Ok) {
        Release(mainWindow, form);
        return;
    }
    ReloadDef(prog, prompter, mainWindow);
    mainWindow.SetMainEnabled(false);
    mainWindow.SetBusyCursor(true);
    if (!CollectMarks(prog, prompter, form)) {
        Release(mainWindow, form);
        return;
    }
    TakeListedAtLimits(prog, prompter, form);

    StationRec& st = prog.Cur();
    // What the controller was known to hold, for a download that fails: it may then hold a part of
    // the new values, so every value changed stays marked as changed, to be written again.
    std::vector<std::int32_t> held;
    // Taken after the marks are set and before the request, so it holds OrgValue as it stood
    // before this write.
    for (const ParaRec& p : st.Para) held.push_back(p.OrgValue);

    if (!progress.IsLoaded()) progress.Load();
    mainWindow.SetOnTop(true);
    progress.SetOnTop(true);
    RequestAndWait(prog, clock, &Transfer::ReqDwnL);
    if (!prog.xfer.XferOK) {
        // Putting the snapshot back makes OrgValue again the last values known to be held, so
        // changed values still differ from it.
        for (std::size_t k = 0; k < held.size(); ++k) st.Para[k].OrgValue = held[k];
    } else {
        ParaMaskDisplay(prog, form);
    }
    mainWindow.SetOnTop(false);
    if (prog.xfer.XferOK) FixMain(prog, clock, mainWindow, progress, form);
    Release(mainWindow, form);
}

void FixMain(Program& prog, Clock& clock, MainWindowHandle& mainWindow, ProgressView& progress,
             ParaFormControls& form) {
    progress.Load();
    mainWindow.SetMainEnabled(false);
    mainWindow.SetBusyCursor(true);
    RequestAndWait(prog, clock, &Transfer::ReqFix);
    Release(mainWindow, form);
}

}  // namespace vq
