#include "platform/twips.h"

#include <limits>
#include <optional>

#include <gtest/gtest.h>

namespace {

// One rule for every window: the nearest pixel, negative values mirrored ("up": cutting the
// rest off would give one pixel less). Where a value must not go negative, a negative one
// gives nothing.
TEST(Twips, RoundToTheNearestPixel) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const struct {
        int twips;
        int pixels;
    } cases[] = {
        {0, 0},
        {7, 0},
        {8, 1},  // past the half: up
        {15, 1},
        {22, 1},
        {23, 2},  // up
        {-7, 0},
        {-8, -1},
        {-15, -1},
        {-40, -3},    // a channel bar's top in a tiny window
        {385, 26},    // the channel bar's height: up
        {1000, 67},   // up
        {1440, 96},   // an inch
        {2050, 137},  // up
        {4815, 321},
        {kMax, 143165576},
        {kMin, -143165577},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.twips);
        EXPECT_EQ(twips::toPixels(c.twips), c.pixels);
        if (c.twips != kMin) {
            EXPECT_EQ(twips::toPixels(-c.twips), -c.pixels) << "mirrored";
        }
        EXPECT_EQ(twips::nonNegativeToPixels(c.twips),
                  c.twips < 0 ? std::nullopt : std::optional<int>(c.pixels));
    }
}

// Rectangles and sizes convert edge by edge, sizes never below zero; rule steps skip a
// negative size and move a position past the edge.
TEST(Twips, RectanglesSizesAndRuleSteps) {
    EXPECT_EQ(twips::rect(2050, -40, 385, 15), QRect(137, -3, 26, 1));
    EXPECT_EQ(twips::toPixels(QSize(-40, 8)), QSize(0, 1));
    EXPECT_EQ(twips::toPixels(QRect(8, 7, -15, 23)), QRect(1, 0, 0, 2));
    EXPECT_EQ(twips::outerSize(QSize(900, 600), QSize(120, 480)), QSize(13620, 9480));

    QRect r(5, 6, 70, 80);
    twips::setWidth(r, -1);
    twips::setHeight(r, -15);
    EXPECT_EQ(r, QRect(5, 6, 70, 80));
    twips::setWidth(r, 0);
    twips::setHeight(r, 23);
    twips::moveTop(r, -40);
    EXPECT_EQ(r, QRect(5, -3, 0, 2));
}

}  // namespace
