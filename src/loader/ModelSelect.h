#pragma once

#include <string_view>

#include "core/FixedText.h"
#include "core/MainWindowHandle.h"
#include "core/Program.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

namespace vq {

inline constexpr const char* kModelM512 = "M512";
inline constexpr const char* kModelGeneric = "::::";

// The one test for the model of the definition file: "M512" in any letter case.
[[nodiscard]] bool IsModelM512(std::string_view model);
[[nodiscard]] inline bool IsModelM512(const FixedText<4>& model) {
    return IsModelM512(model.Str());
}
// A model whose definition is loaded and whose form opens: "M512" in any letter case, or the generic
// code any other answer became.
[[nodiscard]] inline bool IsAcceptedModel(const FixedText<4>& model) {
    return IsModelM512(model) || model == kModelGeneric;
}

// Hands a model read to the protocol tick (quietly: a failed read shows nothing) and waits,
// handling window events, until the tick has cleared ReqModel; the current station's Model then
// holds the code read or four blanks. The main window is disabled meanwhile. Answers 0.
int ReadModelCode(Program& prog, Clock& clock, MainWindowHandle& mainWindow);

enum class ModelSelectResult { NothingLoaded, Loaded, LoadFailed };

// Identifies the model and loads the definition into the whole table: "M512" keeps its code, any
// other non-blank code (or a blank one while HiddenKeyDown is set) becomes "::::" and loads the
// same file. A blank code without the hidden key loads nothing. DefLoaded is set only by a load
// that succeeded, so a failed one leaves the model to be identified again.
ModelSelectResult SelectModelDef(Program& prog, Prompter& prompter, Clock& clock,
                                 MainWindowHandle& mainWindow);

// Re-reads the definition into the current station before a transfer, then enables the main window.
bool ReloadDef(Program& prog, Prompter& prompter, MainWindowHandle& mainWindow);

}  // namespace vq
