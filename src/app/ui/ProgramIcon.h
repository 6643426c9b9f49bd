#pragma once

#include <QIcon>

namespace vq {

// The program's own icon, for its windows and the start dialogs' logo. Drawn as SVG in the program's
// resources, rendered at each size by Qt's SVG icon engine.
[[nodiscard]] inline QIcon ProgramIcon() {
    return QIcon(QStringLiteral(":/vqloader.svg"));
}

}  // namespace vq
