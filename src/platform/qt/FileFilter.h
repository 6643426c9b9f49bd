#pragma once

#include <QString>
#include <string>

namespace vq::platform {

// The message file writes file-dialog filters as "description|patterns" pairs joined by "|", with
// ";" between the patterns of one pair ("Parameter files (*.vqm)|*.vqm"). Qt wants
// "description (patterns)" joined by ";;". An empty filter gives none; a dangling description
// without patterns is dropped.
[[nodiscard]] QString DialogFilter(const std::string& filter);

}  // namespace vq::platform
