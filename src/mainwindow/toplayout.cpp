/*
 * Divides the strip by fixing the status panel at the right first and clipping its neighbours to
 * the room that leaves.
 */
#include "mainwindow/toplayout.h"

#include <QtGlobal>

namespace {
using L = TopStripLayout;

// Designed right of a 425-pixel tool bar; a wider font pushes it along.
int adsLeft(int toolBarWidth) {
    // Widths up to 426 keep 432; a width of 440 gives 446.
    return qMax(L::kDesignedAdsLeft, toolBarWidth + L::kSpacing + 2);
}
}  // namespace

TopStripLayout LayoutTopStrip(int stripWidth, int toolBarWidth) {
    TopStripLayout layout;
    const int panelLeft = stripWidth - L::kStatusPanelSize - L::kStatusPanelGap;
    layout.statusPanel = QRect(panelLeft, 0, L::kStatusPanelSize, L::kStatusPanelSize);
    const int roomLeft = qMax(0, panelLeft - L::kSpacing);
    layout.toolBar = QRect(0, 0, qMin(qMax(0, toolBarWidth), roomLeft), L::kToolBarHeight);
    const int left = adsLeft(toolBarWidth);
    layout.adText = QRect(0, L::kAdTextTop, qMin(left, roomLeft), L::kAdTextHeight);
    // In an 800-pixel strip with a 425-pixel tool bar, 706 - 432 leaves 274; a negative remainder
    // becomes 0.
    const int newsWidth = qBound(0, roomLeft - left, L::kNewsMaxWidth);
    layout.news = QRect(left, 0, newsWidth, L::kNewsHeight);
    return layout;
}

int TopStripMinimumWidth(int toolBarWidth) {
    return qMax(0, toolBarWidth) + L::kSpacing + L::kStatusPanelSize + L::kStatusPanelGap;
}
