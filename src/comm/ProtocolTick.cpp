#include "comm/ProtocolTick.h"

#include "core/Messages.h"
#include "comm/DownloadImage.h"

namespace vq {
namespace {

enum class Kind { UpL, DwnL, Multi, Fix, Model, None };

Kind FirstRequest(const Transfer& x, bool modbus) {
    if (x.ReqUpL) return Kind::UpL;
    if (x.ReqDwnL) return Kind::DwnL;
    if (modbus && x.ReqMulti) return Kind::Multi;
    if (x.ReqFix) return Kind::Fix;
    if (x.ReqModel) return Kind::Model;
    return Kind::None;
}

bool& FlagOf(Transfer& x, Kind k) {
    switch (k) {
        case Kind::UpL:
            return x.ReqUpL;
        case Kind::DwnL:
            return x.ReqDwnL;
        case Kind::Multi:
            return x.ReqMulti;
        case Kind::Fix:
            return x.ReqFix;
        default:
            return x.ReqModel;
    }
}

// Whatever the operation does, even throw, the dialog goes, the flag and the busy mark are cleared.
class ServeGuard {
public:
    ServeGuard(Transfer& x, bool* flag, ProgressView* view) : x_(x), flag_(flag), view_(view) {}
    ~ServeGuard() {
        if (view_ && view_->IsLoaded()) view_->Unload();
        if (flag_) *flag_ = false;
        x_.TimerBusy = false;
    }
    ServeGuard(const ServeGuard&) = delete;
    ServeGuard& operator=(const ServeGuard&) = delete;

private:
    Transfer& x_;
    bool* flag_;
    ProgressView* view_;
};

void ShowProgress(ProgressView& view, Kind k, bool modbus) {
    if (!view.IsLoaded()) view.Load();
    if (k == Kind::Fix) view.SetBreakVisible(false);
    double step = kStepFix;
    if (k == Kind::UpL) step = modbus ? kStepModUpL : kStepOwnTransfer;
    if (k == Kind::DwnL) step = modbus ? kStepModDwnL : kStepOwnTransfer;
    view.SetStep(step);
    if (k == Kind::Fix) view.SetLabel(kProgressFixing);
    view.Show();
}

void Serve(Program& prog, ProtocolEngine& engine, ProgressView& view, Prompter& prompter, Kind k,
           bool modbus) {
    Transfer& x = prog.xfer;
    const bool withDialog = k == Kind::UpL || k == Kind::DwnL || k == Kind::Fix;
    ServeGuard guard(x, &FlagOf(x, k), withDialog ? &view : nullptr);
    // A Break pressed after the last check of an earlier transfer must not stop this one. The
    // multi-station driver owns BreakReq between its stations, so its Cancel is kept.
    if (k != Kind::Multi) x.BreakReq = false;
    x.PortError.clear();
    engine.SetProgress(withDialog ? &view : nullptr);
    try {
        if (withDialog) ShowProgress(view, k, modbus);
        switch (k) {
            case Kind::UpL:
                engine.UpL();
                break;
            case Kind::DwnL:
                MakeDwnImage(prog.Cur(), prog.image);
                engine.DwnL(true);
                break;
            case Kind::Multi:
                MakeDwnImage(prog.Cur(), prog.image);
                engine.MultiDwnOne();
                break;
            case Kind::Fix:
                engine.Fix();
                break;
            case Kind::Model:
                prog.Cur().Model.Set(engine.ReadModel());
                break;
            case Kind::None:
                break;
        }
    } catch (...) {
        // The engines trap their own failures; anything that still escapes counts as a failed transfer,
        // told as one, rather than ending the program from inside a timer event. The engine has closed
        // its port by now. A multi-station step reports through its own dialog, a quiet model read not
        // at all.
        x.XferOK = false;
        if (k == Kind::Multi) x.Result = MultiResult::CommError;
        if (k == Kind::Model) prog.Cur().Model.Set("");
        if (k != Kind::Multi && !(k == Kind::Model && prog.settings.Quiet)) {
            if (withDialog && view.IsLoaded()) view.Hide();
            ShowCommError(prompter, prog);
        }
    }
}

void Tick(Program& prog, ProtocolEngine& engine, ProgressView& view, Prompter& prompter, bool modbus) {
    Transfer& x = prog.xfer;
    if (x.TimerBusy) return;
    x.TimerBusy = true;
    const Kind k = FirstRequest(x, modbus);
    if (k == Kind::None) {
        x.TimerBusy = false;
        return;
    }
    Serve(prog, engine, view, prompter, k, modbus);
}

}  // namespace

void AdjTimerProc(Program& prog, ProtocolEngine& engine, ProgressView& view, Prompter& prompter) {
    Tick(prog, engine, view, prompter, false);
}

void ModTimerProc(Program& prog, ProtocolEngine& engine, ProgressView& view, Prompter& prompter) {
    Tick(prog, engine, view, prompter, true);
}

void RequestAndWait(Program& prog, Clock& clock, bool Transfer::*flag) {
    prog.xfer.*flag = true;
    while (prog.xfer.*flag) clock.WaitForEvents();
}

}  // namespace vq
