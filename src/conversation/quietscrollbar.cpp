/*
 * Holds back repaints that would draw the same bar again. sliderChange() defers range, value and
 * step changes to a zero timer; when it fires, repaintIfChanged() compares the current picture()
 * with the one noted at the last paintEvent() and asks for a repaint only if they differ.
 */
#include "conversation/quietscrollbar.h"

#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

QuietScrollBar::QuietScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent), settleTimer_(new QTimer(this)) {
    settleTimer_->setSingleShot(true);
    connect(settleTimer_, &QTimer::timeout, this, &QuietScrollBar::repaintIfChanged);
}

QuietScrollBar::Picture QuietScrollBar::picture() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    Picture picture;
    picture.handle =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // The arrows may be drawn disabled at either end.
    picture.atMinimum = value() == minimum();
    picture.atMaximum = value() == maximum();
    return picture;
}

void QuietScrollBar::sliderChange(SliderChange change) {
    const bool moves =
        change == SliderRangeChange || change == SliderValueChange || change == SliderStepsChange;
    // Until the first paint shown_ holds nothing to compare with, so changes go straight to the
    // base class, as do those of other kinds.
    if (!moves || !painted_ || !isVisible()) {
        QScrollBar::sliderChange(change);
    } else if (!settleTimer_->isActive()) {
        // A zero timer, not a posted call: it costs the event loop no wake-up.
        settleTimer_->start(0);
    }
}

void QuietScrollBar::repaintIfChanged() {
    if (!(picture() == shown_)) {
        // The base class answers a value change by requesting a repaint.
        QScrollBar::sliderChange(SliderValueChange);
    }
}

void QuietScrollBar::paintEvent(QPaintEvent* event) {
    shown_ = picture();
    painted_ = true;
    QScrollBar::paintEvent(event);
}
