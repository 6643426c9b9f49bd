#include "platform/qt/FitScrollArea.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QRect>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>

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

// Follows the focus through the application's widgets, scrolling those in the area's content into
// sight.
class FocusKeeper final : public QObject {
public:
    explicit FocusKeeper(QAbstractScrollArea& area) : QObject(&area), area_(area) {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Follow(now); });
    }

private:
    void Follow(QWidget* now) {
        disconnect(tabMoves_);
        if (!now) return;
        auto* bar = qobject_cast<QTabBar*>(now);
        if (!bar) {
            ScrollIntoView(area_, *now, now->rect());
            return;
        }
        // The bar as a whole is wider than a small view, and the focus is on one tab of it. A click
        // gives the bar the focus before the tab clicked is selected: the tab selected until then is
        // not the one to show.
        tabMoves_ = connect(bar, &QTabBar::currentChanged, this, [this, bar] { ShowSelectedTab(*bar); });
        if (QGuiApplication::mouseButtons() == Qt::NoButton) ShowSelectedTab(*bar);
    }
    void ShowSelectedTab(const QTabBar& bar) {
        if (bar.currentIndex() >= 0) ScrollIntoView(area_, bar, bar.tabRect(bar.currentIndex()));
    }

    QAbstractScrollArea& area_;
    QMetaObject::Connection tabMoves_;
};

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

void KeepFocusInSight(QAbstractScrollArea& area) {
    new FocusKeeper(area);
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
