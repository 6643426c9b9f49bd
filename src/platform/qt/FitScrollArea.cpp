#include "platform/qt/FitScrollArea.h"

#include <QAbstractScrollArea>
#include <QRect>
#include <QScrollBar>
#include <QStyle>

namespace vq::platform {
namespace {

// How far the view along one axis must move for [lo, hi] to be in sight in [viewLo, viewHi]. What
// is larger than the view (the form itself, when it takes the focus) moves only when it is wholly
// out of sight.
int Shift(int lo, int hi, int viewLo, int viewHi) {
    if (lo >= viewLo && hi <= viewHi) return 0;
    if (hi - lo > viewHi - viewLo) return lo <= viewHi && hi >= viewLo ? 0 : lo - viewLo;
    return lo < viewLo ? lo - viewLo : hi - viewHi;
}

}  // namespace

void ScrollIntoView(QAbstractScrollArea& area, const QWidget& child, const QRect& rect) {
    QWidget* viewport = area.viewport();
    if (!viewport->isAncestorOf(&child)) return;
    const QRect r(child.mapTo(viewport, rect.topLeft()), rect.size());
    const QRect view = viewport->rect();
    QScrollBar* h = area.horizontalScrollBar();
    h->setValue(h->value() + Shift(r.left(), r.right(), view.left(), view.right()));
    QScrollBar* v = area.verticalScrollBar();
    v->setValue(v->value() + Shift(r.top(), r.bottom(), view.top(), view.bottom()));
}

FitScrollArea::FitScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(content);
}

void FitScrollArea::SetLimit(QSize limit) {
    limit_ = limit.expandedTo(QSize(0, 0));
    updateGeometry();
}

QSize FitScrollArea::sizeHint() const {
    if (!widget()) return {};
    const QSize whole = widget()->sizeHint().expandedTo(widget()->minimumSizeHint());
    bool across = whole.width() > limit_.width();
    bool down = whole.height() > limit_.height();
    // A bar takes its thickness from the view the other way, which may then need a bar too.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (across && !down) down = whole.height() + bar > limit_.height();
    if (down && !across) across = whole.width() + bar > limit_.width();
    return (whole + QSize(down ? bar : 0, across ? bar : 0)).boundedTo(limit_);
}

}  // namespace vq::platform
