#include "support/named.h"
#include "support/paintcounter.h"
#include "mainwindow/caretblink.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CaretBlinkTest : public ::testing::Test {
protected:
    void SetUp() override { QGuiApplication::styleHints()->setCursorFlashTime(200); }
    void TearDown() override { QGuiApplication::styleHints()->setCursorFlashTime(1000); }
};

// After the quiet time the caret stands still (the text box is no longer repainted), a key
// makes it blink again and starts the quiet time anew; without blinking to begin with
// nothing is touched.
TEST_F(CaretBlinkTest, QuietTimeStopsTheBlinkingAndInputRestartsIt) {
    CaretBlinkTimeout blink(60000);
    const QTimer* quiet = named<QTimer>(&blink, "tmrCaretBlink");
    EXPECT_TRUE(quiet->isActive());
    EXPECT_EQ(quiet->interval(), 60000);
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    // The caret's blinking shows as repaints of the focused text box.
    PaintCounter counter(&edit);
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints >= 2, 5000);

    blink.stopBlinking();
    EXPECT_FALSE(blink.isBlinking());
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 0);
    QCoreApplication::processEvents();
    counter.paints = 0;
    QTest::qWait(500);  // more than two flash periods
    EXPECT_EQ(counter.paints, 0) << "a still caret repaints nothing";

    QTest::keyClick(&edit, Qt::Key_A);
    EXPECT_TRUE(blink.isBlinking());
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 200);
    EXPECT_EQ(edit.text(), QStringLiteral("a"));
    EXPECT_TRUE(quiet->isActive());
    counter.paints = 0;
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints >= 2, 5000);

    QGuiApplication::styleHints()->setCursorFlashTime(0);
    CaretBlinkTimeout never(60000);
    EXPECT_FALSE(named<QTimer>(&never, "tmrCaretBlink")->isActive());
}

}  // namespace
