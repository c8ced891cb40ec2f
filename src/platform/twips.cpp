/*
 * Extends the header's scalar twip conversions to points, sizes and rectangles, and applies single
 * rule values to a pixel rectangle.
 */
#include "platform/twips.h"

#include <QtGlobal>

namespace twips {

std::optional<int> nonNegativeToPixels(int value) {
    // Checked before rounding: -3 would round to 0, yet it yields nothing.
    if (value < 0) {
        return std::nullopt;
    }
    return toPixels(value);
}

QSize fromPixels(const QSize& pixels) {
    return {fromPixels(pixels.width()), fromPixels(pixels.height())};
}

QPoint toPixels(const QPoint& point) {
    return {toPixels(point.x()), toPixels(point.y())};
}

// Corner and size round separately: left 7 and width 7 both give 0, though 14 twips make 1 pixel.
QRect toPixels(const QRect& rect) {
    return {toPixels(rect.topLeft()), toPixels(rect.size())};
}

QSize toPixels(const QSize& size) {
    return {qMax(0, toPixels(size.width())), qMax(0, toPixels(size.height()))};
}

QRect rect(int left, int top, int width, int height) {
    return toPixels(QRect(left, top, width, height));
}

QSize outerSize(const QSize& clientPixels, const QSize& chromeTwips) {
    return fromPixels(clientPixels) + chromeTwips;
}

void setWidth(QRect& rect, int widthTwips) {
    // Tests for a value, not for non-zero: a width of 0 is applied.
    if (const auto width = nonNegativeToPixels(widthTwips)) {
        rect.setWidth(*width);
    }
}

void setHeight(QRect& rect, int heightTwips) {
    if (const auto height = nonNegativeToPixels(heightTwips)) {
        rect.setHeight(*height);
    }
}

// Shifts the whole rectangle and keeps its height.
void moveTop(QRect& rect, int topTwips) {
    rect.moveTop(toPixels(topTwips));
}

}  // namespace twips
