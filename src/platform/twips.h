#pragma once

#include <QRect>
#include <QSize>

#include <optional>

// Positions and sizes of the windows were designed in twips, 1/1440 inch: 15 twips make one
// pixel on a 96-dpi screen. Every conversion of a design number to pixels goes through here,
// so that all windows agree on the pixel a number lands on.
namespace twips {

constexpr int kPerPixel = 15;

// The nearest pixel. 15 being odd, no whole number of twips lies halfway between two pixels;
// negative values mirror positive ones, so a control above the top edge keeps its distance.
// Exact for every int (no intermediate sum that could overflow).
constexpr int toPixels(int value) {
    const int whole = value / kPerPixel;
    const int rest = value % kPerPixel;
    if (rest > kPerPixel / 2) {
        return whole + 1;
    }
    if (rest < -(kPerPixel / 2)) {
        return whole - 1;
    }
    return whole;
}

// A size or a position that must not go below zero: nothing for a negative value (a window too
// small for the rule), so that the control keeps what it had.
std::optional<int> nonNegativeToPixels(int value);

constexpr int fromPixels(int pixels) {
    return pixels * kPerPixel;
}
QSize fromPixels(const QSize& pixels);

QPoint toPixels(const QPoint& point);
// A design rectangle or size; a negative width or height comes out as 0, never below.
QRect toPixels(const QRect& rect);
QSize toPixels(const QSize& size);
QRect rect(int left, int top, int width, int height);

// The rules of a window were made for its outer size: the client area plus the border and
// caption (chrome, in twips) of the window they were designed in. The outer size in twips.
QSize outerSize(const QSize& clientPixels, const QSize& chromeTwips);

// Rule steps on a rectangle in pixels with a value in twips. A width or height below zero is
// skipped and the rectangle keeps it; a position may go below zero.
void setWidth(QRect& rect, int widthTwips);
void setHeight(QRect& rect, int heightTwips);
void moveTop(QRect& rect, int topTwips);

}  // namespace twips
