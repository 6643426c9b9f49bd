#pragma once

#include <QColor>
#include <cstdint>

#include "params/ParaFormControls.h"

namespace vq {

// The logic's colours as Qt's and back.
[[nodiscard]] inline QColor ToQColor(Rgb c) {
    return {c.r, c.g, c.b};
}

[[nodiscard]] inline Rgb ToRgb(const QColor& c) {
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
}

}  // namespace vq
