#pragma once

#include <QScrollArea>
#include <QSize>

class QAbstractScrollArea;
class QRect;

namespace vq::platform {

// Scrolls `area` the least that brings `rect` of `child`, a widget in its content, into sight; where
// it does not fit, its top left, unless part of it is in sight already.
void ScrollIntoView(QAbstractScrollArea& area, const QWidget& child, const QRect& rect);

// Keeps what has the keyboard focus in `area`'s content in sight: a widget as it takes the focus;
// on a tab bar, its selected tab, also each time the arrow keys or the wheel select another.
void KeepFocusInSight(QAbstractScrollArea& area);

// A frameless scroll area that takes the size of its content, so that a window laid out to its
// content looks as it would without it, within a limit; beyond the limit the content scrolls.
class FitScrollArea final : public QScrollArea {
public:
    explicit FitScrollArea(QWidget* content, QWidget* parent = nullptr);

    // The most the area takes, scroll bars included; no limit at first.
    void SetLimit(QSize limit);
    // The content's own size with the bars it needs within the limit.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

private:
    QSize limit_{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};

}  // namespace vq::platform
