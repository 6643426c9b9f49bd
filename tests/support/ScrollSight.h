#pragma once

#include <QAbstractScrollArea>
#include <QRect>
#include <QWidget>

#include "platform/qt/FitScrollArea.h"

namespace vq::test {

// Whether `rect` of `w`, a widget in the content of `area`, lies wholly in the area's view.
inline bool InSight(const QAbstractScrollArea& area, const QWidget& w, const QRect& rect) {
    const QWidget* view = area.viewport();
    return view->rect().contains(QRect(w.mapTo(view, rect.topLeft()), rect.size()));
}

// Whether `rect` of `w` can be brought into the view of `area`: scrolled as far as the area lets it,
// it lies wholly in sight.
inline bool CanBeScrolledIntoSight(QAbstractScrollArea& area, const QWidget& w, const QRect& rect) {
    platform::ScrollIntoView(area, w, rect);
    return InSight(area, w, rect);
}

}  // namespace vq::test
