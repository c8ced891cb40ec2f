/*
 * Checks the geometry of the main frame after login, once per row of a table of frame sizes. The
 * fixture opens a room and a browser window, applies the size and lets pending layout work finish
 * before a test measures anything. Positions in the top strip are converted to the strip's
 * coordinates, so that widgets with different parents can be compared. The task bar and side panel
 * are measured in the frame's coordinates instead.
 */
#include "support/named.h"
#include "mainwindow/mp3playerline.h"
#include "windowsfixture.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

namespace {

struct FrameSize {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    int width;  // 0: as the frame shows itself after the login
    int height;
};

// After the login, with child windows open, at the screen sizes users have: the status panel
// sits at the right edge of the top strip, no tool-bar button lies under it, the strip's parts
// do not overlap, and the task bar and the side panel are whole.
class FrameLayoutTest : public WindowsTest, public ::testing::WithParamInterface<FrameSize> {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        joinRoom(QStringLiteral("Lobby"));
        frame()->NewBrowserWindow();
        const FrameSize& size = GetParam();
        if (size.width > 0) {
            // The frame starts maximised, so it has to return to its normal state before a size of
            // its own is set.
            frame()->showNormal();
            frame()->resize(size.width, size.height);
        }
        // Runs the events already pending, so the tests see the layout after the resize and not
        // before it.
        QTest::qWait(0);
    }
    QWidget* strip() const { return frame()->statusPanel()->parentWidget(); }
    // The strip must be an ancestor of w, as mapTo() requires.
    QRect inStrip(const QWidget* w) const { return QRect(w->mapTo(strip(), QPoint()), w->size()); }
};

TEST_P(FrameLayoutTest, TopStripPartsDoNotOverlap) {
    const FrameSize& size = GetParam();
    if (size.width > 0) {
        // All later figures depend on the requested width, so the test stops if the frame didn't
        // take it.
        ASSERT_EQ(frame()->width(), size.width);
    } else {
        EXPECT_TRUE(frame()->isMaximized()) << "the frame starts maximised";
    }
    ASSERT_EQ(strip()->width(), frame()->width());
    const QRect panel = inStrip(frame()->statusPanel());
    EXPECT_EQ(panel.size(), QSize(81, 81));
    // The panel keeps a gap of 9 pixels to the right edge: in a strip 1024 wide its left edge is
    // 1024 - 81 - 9 = 934.
    EXPECT_EQ(panel.left(), strip()->width() - panel.width() - 9);

    // Starts as a null rectangle, which uniting ignores, and grows to the area that encloses all
    // the buttons.
    QRect buttons;
    for (QAction* action : named<QToolBar>(frame(), "tbaMain")->actions()) {
        QWidget* button = named<QToolBar>(frame(), "tbaMain")->widgetForAction(action);
        ASSERT_NE(button, nullptr) << action->text().toStdString();
        EXPECT_TRUE(button->isVisible()) << action->text().toStdString();
        EXPECT_FALSE(inStrip(button).intersects(panel)) << action->text().toStdString();
        buttons |= inStrip(button);
    }
    const QRect adText = inStrip(frame()->playerLine()->parentWidget());
    EXPECT_FALSE(adText.intersects(panel));
    EXPECT_FALSE(adText.intersects(buttons));

    QWidget* news = named<QWidget>(frame(), "picBox");
    ASSERT_TRUE(news->isVisible());
    EXPECT_GT(news->width(), 0);
    const QRect newsPlace = inStrip(news);
    // right() is the last column inside a rectangle, so the strict comparisons rule out a shared
    // column.
    EXPECT_GT(newsPlace.left(), buttons.right());
    EXPECT_LT(newsPlace.right(), panel.left());
    EXPECT_FALSE(newsPlace.intersects(adText));
    // This widget need not exist; where it does, it must cover exactly the place of the news box.
    if (QWidget* ads = frame()->findChild<QWidget*>(QStringLiteral("webAds"))) {
        EXPECT_EQ(inStrip(ads), newsPlace);
    }
}

// Under a window manager the frame's own resize can come before its layout has resized the
// strip; the strip's parts must follow the strip whenever it changes size.
TEST_P(FrameLayoutTest, StripPartsFollowTheStripItself) {
    // Resizes the strip alone and reads the positions without running the event loop, so the parts
    // must move during the strip's own resize. From 1024 the width drops to 874, which puts the
    // panel at 784.
    const int width = strip()->width() - 150;
    strip()->resize(width, strip()->height());
    const QRect panel = inStrip(frame()->statusPanel());
    EXPECT_EQ(panel.left(), width - panel.width() - 9);
    const QRect news = inStrip(named<QWidget>(frame(), "picBox"));
    EXPECT_LT(news.right(), panel.left());
    for (QAction* action : named<QToolBar>(frame(), "tbaMain")->actions()) {
        QWidget* button = named<QToolBar>(frame(), "tbaMain")->widgetForAction(action);
        EXPECT_FALSE(inStrip(button).intersects(panel)) << action->text().toStdString();
    }
}

TEST_P(FrameLayoutTest, TaskBarAndSidePanelAreWhole) {
    QTabBar* bar = frame()->taskBar();
    // One tab for the room and one for the browser window, both opened in SetUp().
    ASSERT_EQ(bar->count(), 2);
    EXPECT_GE(bar->height(), bar->sizeHint().height()) << "tabs cut off";
    const QRect barPlace(bar->mapTo(frame(), QPoint()), bar->size());
    EXPECT_TRUE(frame()->rect().contains(barPlace));

    QTest::mouseClick(frame()->panelButton(), Qt::LeftButton);
    QTest::qWait(0);
    QWidget* panel = named<QWidget>(frame(), "picPanel");
    const QRect panelPlace(panel->mapTo(frame(), QPoint()), panel->size());
    EXPECT_EQ(panel->width(), frmMain::kPanelWidth);
    EXPECT_EQ(panelPlace.right(), frame()->rect().right());
    EXPECT_FALSE(panelPlace.intersects(barPlace));
    for (QWidget* part :
         {static_cast<QWidget*>(frame()->panelButton()),
          static_cast<QWidget*>(frame()->friendsList()),
          static_cast<QWidget*>(frame()->friendBox()), static_cast<QWidget*>(frame()->logList())}) {
        EXPECT_TRUE(part->isVisible());
        // geometry() is relative to a widget's parent, so this comparison suits parts placed
        // directly in the panel.
        EXPECT_TRUE(panel->rect().contains(part->geometry()))
            << part->accessibleName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FrameLayoutTest,
                         ::testing::Values(FrameSize{"AsShownAfterLogin", 0, 0},
                                           FrameSize{"Uxga", 1600, 1200},
                                           FrameSize{"Xga", 1024, 768}),
                         [](const ::testing::TestParamInfo<FrameSize>& row) {
                             return row.param.name;
                         });

}  // namespace
