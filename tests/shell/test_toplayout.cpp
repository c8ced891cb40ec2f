/*
 * Checks the geometry that LayoutTopStrip returns for a strip width and a tool bar width, both in
 * pixels. The table runs one set of rules over widths from 1600 down to 0, where parts may shrink
 * or vanish but must not overlap. A separate test pins the exact rectangles on a wide strip.
 */
#include "mainwindow/toplayout.h"

#include <gtest/gtest.h>

namespace {

struct StripCase {
    const char* name;
    int stripWidth;
    int toolBarWidth;
    int newsWidth;  // expected
};

class TopStripLayoutTest : public ::testing::TestWithParam<StripCase> {};

// An empty rectangle covers nothing, so a part that has vanished counts as clear of the others.
bool overlap(const QRect& a, const QRect& b) {
    return !a.isEmpty() && !b.isEmpty() && a.intersects(b);
}

TEST_P(TopStripLayoutTest, PanelAtTheRightEdgeAndNothingOverlaps) {
    const StripCase& c = GetParam();
    const TopStripLayout l = LayoutTopStrip(c.stripWidth, c.toolBarWidth);
    // 1215 twips wide, its left edge at the strip width minus its width minus 135 twips.
    EXPECT_EQ(l.statusPanel, QRect(c.stripWidth - 81 - 9, 0, 81, 81));
    EXPECT_EQ(l.news.width(), c.newsWidth);
    EXPECT_FALSE(overlap(l.toolBar, l.statusPanel));
    EXPECT_FALSE(overlap(l.adText, l.statusPanel));
    EXPECT_FALSE(overlap(l.toolBar, l.news));
    EXPECT_FALSE(overlap(l.adText, l.news));
    EXPECT_FALSE(overlap(l.news, l.statusPanel));
    EXPECT_FALSE(overlap(l.toolBar, l.adText));
    if (!l.news.isEmpty()) {
        // QRect::right() is left + width - 1, so neighbours that touch without sharing a column
        // pass.
        EXPECT_GT(l.news.left(), l.toolBar.right());
        EXPECT_LT(l.news.right(), l.statusPanel.left());
    }
    if (c.stripWidth >= TopStripMinimumWidth(c.toolBarWidth)) {
        EXPECT_EQ(l.toolBar.width(), c.toolBarWidth) << "the whole tool bar is shown";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, TopStripLayoutTest,
    ::testing::Values(StripCase{"Wide", 1600, 425, 472}, StripCase{"Xga", 1024, 425, 472},
                      StripCase{"XgaWideToolBar", 1024, 520, 404}, StripCase{"Svga", 800, 425, 274},
                      StripCase{"Narrow", 560, 425, 34}, StripCase{"AtMinimum", 519, 425, 0},
                      StripCase{"Tiny", 200, 425, 0}, StripCase{"Nothing", 0, 425, 0}),
    [](const ::testing::TestParamInfo<StripCase>& row) { return row.param.name; });

// The news starts at x = 432, just past the ad text's last column 431.
TEST(TopStripLayout, DesignedPlacesAtAWideStrip) {
    const TopStripLayout l = LayoutTopStrip(1600, 425);
    EXPECT_EQ(l.toolBar, QRect(0, 0, 425, 54));
    EXPECT_EQ(l.adText, QRect(0, 56, 432, 23));
    EXPECT_EQ(l.news, QRect(432, 0, 472, 79));
}

}  // namespace
