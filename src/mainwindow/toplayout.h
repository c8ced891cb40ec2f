#pragma once

#include <QRect>

// Places of the frame's top strip, in pixels inside the strip: the tool bar at the left, the
// advertising text strip (with the MP3 player line) below it, the news panel or advertising
// view between the tool bar and the status panel, and the status panel at the right edge.
struct TopStripLayout {
    static constexpr int kHeight = 81;            // 1215 twips
    static constexpr int kToolBarHeight = 54;     // the tool bar's designed 780 twips and a margin
    static constexpr int kDesignedAdsLeft = 432;  // 6480 twips
    static constexpr int kAdTextTop = 56;         // 840 twips
    static constexpr int kAdTextHeight = 23;      // 350 twips
    static constexpr int kNewsHeight = 79;        // 1180 twips
    static constexpr int kNewsMaxWidth = 472;     // 7080 twips
    static constexpr int kStatusPanelSize = 81;   // 1215 twips
    static constexpr int kStatusPanelGap = 9;     // 135 twips right of the panel
    static constexpr int kSpacing = 4;            // between neighbours

    QRect toolBar;
    QRect adText;
    QRect news;
    QRect statusPanel;
};

// The places for a strip `stripWidth` wide whose tool bar needs `toolBarWidth`. The status
// panel's left edge is always the strip width minus its width minus 135 twips; the news panel
// shrinks (down to nothing) so that it never reaches under the status panel.
TopStripLayout LayoutTopStrip(int stripWidth, int toolBarWidth);

// The narrowest strip in which the tool bar and the status panel do not overlap.
int TopStripMinimumWidth(int toolBarWidth);
