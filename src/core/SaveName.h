#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/Program.h"
#include "platform/FileDialogs.h"
#include "platform/Prompter.h"

namespace vq {

// Whether the name ends in the extension (".vqm"), letter case aside.
[[nodiscard]] bool HasExtension(std::string_view name, std::string_view extension);

// The file a name given to a save dialog stands for: the name as it stands when it ends in the
// extension, letter case aside, else the name with the extension added, whatever dots it holds
// ("settings v1.2" is saved as "settings v1.2.vqm"). A folder's name (ending in a separator) stays as
// it is, for the save to refuse.
[[nodiscard]] std::string WithExtension(const std::string& name, std::string_view extension);

// The save dialog, and the file its answer stands for (WithExtension). Where something is at that
// name the user is asked before it is replaced; No shows the dialog again with that name. nullopt:
// Cancel.
[[nodiscard]] std::optional<std::string> ChooseSaveName(Prompter& prompter, const Program& prog,
                                                        FileDialogs& dialogs, FileDialogRequest request,
                                                        std::string_view extension);

}  // namespace vq
