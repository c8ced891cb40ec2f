#include "conversation/linelayouts.h"
#include "conversation/linestore.h"
#include "conversation/transcript.h"
#include "conversation/transcriptlines.h"
#include "conversation/transcriptview.h"
#include "support/paintcounter.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

const QString kBob = QStringLiteral("bob");

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(400, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void fill(int lines, const QString& text = QStringLiteral("Zeile")) {
        for (int i = 0; i < lines; ++i) {
            transcript.AddUserMessage(kBob, QStringLiteral("%1 %2").arg(text).arg(i));
        }
        follow();
    }
    // New lines are followed with the next picture.
    void follow() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !view.followsSoon(); }));
    }
    QPoint pointOf(int position) { return view.positionRect(position).center(); }
    // The line shown at the top edge of the view, as a reader sees it there.
    int lineAtTop() { return transcript.lines().lineAt(view.positionAt(QPoint(0, 0))); }
    int positionOf(const QString& text) {
        return static_cast<int>(transcript.lines().plainText().indexOf(text));
    }

    Transcript transcript;
    TranscriptView view{&transcript};
};

// However long the transcript and wherever the user scrolls, only about a screenful of lines is
// laid out.
TEST_F(ViewTest, KeepsOnlyTheLinesAroundTheScreenLaidOut) {
    fill(5000);
    QScrollBar* bar = view.verticalScrollBar();
    EXPECT_TRUE(bar->isVisible()) << "a transcript longer than the screen has its scroll bar";
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(view.endOfVisibleLines(), 5000);
    const int onScreen = view.endOfVisibleLines() - lineAtTop();
    // Paging through the whole transcript, as a reader scrolling back would.
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
        bar->setValue(value);
        view.viewport()->repaint();
        ASSERT_EQ(lineAtTop(), value);
        ASSERT_LE(view.laidOutLineCount(), onScreen + 2 * 64 + 2) << value;
    }
}

// Lines arriving one by one, as in a quiet room: the scroll bar appears once they fill the
// screen, and not before.
TEST_F(ViewTest, ScrollBarAppearsWhenTheLinesFillTheScreen) {
    QScrollBar* bar = view.verticalScrollBar();
    bool shownEarly = false;
    for (int i = 0; i < 40; ++i) {
        transcript.AddUserMessage(kBob, QStringLiteral("Zeile %1").arg(i));
        QTest::qWait(20);  // a frame passes between the lines
        if (i < 3) {
            shownEarly = shownEarly || bar->isVisible();
        }
    }
    EXPECT_FALSE(shownEarly);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_GT(bar->maximum(), 0);
}

// In a busy room the bar's range grows with every picture; it is repainted while its handle
// still shrinks or moves, and left alone once the handle sits, at its smallest, at the end.
TEST_F(ViewTest, ScrollBarRepaintsOnlyWhenItsHandleChanges) {
    QScrollBar* bar = view.verticalScrollBar();
    fill(30);
    PaintCounter counter(bar);
    for (int burst = 0; burst < 5; ++burst) {
        fill(10);
        QTest::qWait(50);  // a picture is shown after each burst
    }
    EXPECT_GT(counter.paints, 0) << "the handle shrinks while the transcript is short";

    fill(20000);
    QTest::qWait(50);
    counter.paints = 0;
    for (int burst = 0; burst < 5; ++burst) {
        fill(10);
        QTest::qWait(50);
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(counter.paints, 0) << "the handle no longer moves";

    bar->setValue(0);
    QTest::qWait(50);
    EXPECT_GT(counter.paints, 0) << "the handle went to the top";
}

// Positions and points convert both ways, in wrapped lines too and after scrolling.
TEST_F(ViewTest, PositionsAndPointsRoundTripInWrappedLines) {
    fill(30);
    transcript.AddUserMessage(kBob, QStringLiteral("lang ").repeated(60));
    follow();
    view.viewport()->repaint();
    const int start = transcript.lines().position(30);
    const int end = start + transcript.lines().length(30);
    EXPECT_GT(view.positionRect(end - 1).top(), view.positionRect(start).top() + 30)
        << "a long line wraps onto several rows";
    for (int p = start; p <= end; p += 37) {
        EXPECT_EQ(view.positionAt(pointOf(p)), p) << p;
    }
    view.verticalScrollBar()->setValue(10);
    const int tenth = transcript.lines().position(12) + 3;
    EXPECT_EQ(view.positionAt(pointOf(tenth)), tenth);
    EXPECT_EQ(view.positionAt(QPoint(5, 5000)), transcript.characterCount() - 1);
}

// A line taller than the screen: the view following new lines shows its end (the newest
// text), and the wheel reaches every row of it, up and down again.
TEST_F(ViewTest, EveryRowOfALineTallerThanTheScreenCanBeReached) {
    fill(5);
    transcript.AddUserMessage(kBob, QStringLiteral("sehr lang ").repeated(400));
    follow();
    const int start = transcript.lines().position(5);
    const int end = start + transcript.lines().length(5);
    const QRect screen = view.viewport()->rect();
    EXPECT_TRUE(screen.contains(view.positionRect(end).center()));
    EXPECT_LT(view.positionRect(start).top(), 0) << "its beginning is above the screen";
    const auto wheel = [this](int notches) {
        const QPointF at(50, 50);
        QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    };
    int turns = 0;
    for (; turns < 100 && !screen.contains(view.positionRect(start).center()); ++turns) {
        wheel(1);
    }
    EXPECT_TRUE(screen.contains(view.positionRect(start).center())) << turns << " turns up";
    EXPECT_GT(turns, 2) << "the line's rows pass by, not the line at once";
    for (int i = 0; i < 100 && !screen.contains(view.positionRect(end).center()); ++i) {
        wheel(-1);
    }
    EXPECT_TRUE(screen.contains(view.positionRect(end).center()));
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
}

TEST_F(ViewTest, DragSelectsDoubleClickSelectsAWordAndKeysCopy) {
    fill(3);
    const int from = positionOf(QStringLiteral("Zeile 0")) + 2;
    const int to = positionOf(QStringLiteral("Zeile 1")) + 5;
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, pointOf(from));
    QTest::mouseMove(view.viewport(), pointOf(to));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, pointOf(to));
    EXPECT_EQ(view.selectedText(), QStringLiteral("ile 0\nbob: Zeile"));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ile 0\nbob: Zeile"));

    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, pointOf(to - 2));
    EXPECT_EQ(view.selectedText(), QStringLiteral("Zeile"));

    QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), QStringLiteral("Zeile 1"));
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view.selectedText(), transcript.lines().plainText());
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_FALSE(view.hasSelection());
}

// Up and Down go a row at a time, through the rows of a wrapped line too, keeping to the
// same place across as near as may be.
TEST_F(ViewTest, UpAndDownStepThroughWrappedRows) {
    fill(2);
    transcript.AddUserMessage(kBob, QStringLiteral("lang ").repeated(80));
    fill(1);
    const int wrapped = transcript.lines().position(2);
    const int after = transcript.lines().position(3);
    view.setFocus();
    view.setSelection(wrapped + 2, wrapped + 2);
    const int firstRowY = view.positionRect(view.caretPosition()).top();
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_LT(view.caretPosition(), after) << "still in the wrapped line";
    EXPECT_GT(view.positionRect(view.caretPosition()).top(), firstRowY);
    EXPECT_NEAR(view.positionRect(view.caretPosition()).left(),
                view.positionRect(wrapped + 2).left(), 8);
    for (int i = 0; i < 20 && view.caretPosition() < after; ++i) {
        QTest::keyClick(&view, Qt::Key_Down);
    }
    EXPECT_GE(view.caretPosition(), after);
    EXPECT_LE(view.caretPosition(), after + 3) << "the next line's first row";
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_LT(view.caretPosition(), after);
    EXPECT_GT(view.caretPosition(), wrapped + 100) << "the wrapped line's last row";
    view.setSelection(2, 2);
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(view.caretPosition(), 2) << "the first row: the caret stays";
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), transcript.lines().plainText().mid(2, view.caretPosition() - 2));
}

// A line that concerns the user has its own background on screen; the others stay white.
TEST_F(ViewTest, MarkedLineIsDrawnOnItsBackground) {
    fill(2);
    transcript.MarkLastLine();
    QCoreApplication::processEvents();
    const QImage picture = view.viewport()->grab().toImage();
    const QRect marked = view.positionRect(transcript.lines().position(1));
    const QRect plain = view.positionRect(0);
    EXPECT_EQ(QColor(picture.pixel(view.viewport()->width() - 3, marked.center().y())),
              transcript::kMarkedLine);
    EXPECT_EQ(QColor(picture.pixel(view.viewport()->width() - 3, plain.center().y())),
              view.viewport()->palette().color(QPalette::Base));
}

TEST_F(ViewTest, ScreenReadersGetTheTextLineByLineAndTheCaret) {
    fill(3);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_TRUE(accessible->state().readOnly);
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), transcript.lines().plainText().size());
    const int second = transcript.lines().position(1);
    int start = -1;
    int end = -1;
    EXPECT_EQ(text->textAtOffset(second + 3, QAccessible::LineBoundary, &start, &end),
              QStringLiteral("bob: Zeile 1\n"));
    EXPECT_EQ(start, second);
    EXPECT_EQ(text->textBeforeOffset(second + 3, QAccessible::LineBoundary, &start, &end),
              QStringLiteral("bob: Zeile 0\n"));
    EXPECT_EQ(text->textAfterOffset(second + 3, QAccessible::LineBoundary, &start, &end),
              QStringLiteral("bob: Zeile 2"));
    EXPECT_EQ(text->textAtOffset(second + 6, QAccessible::WordBoundary, &start, &end),
              QStringLiteral("Zeile"));
    text->setCursorPosition(second);
    EXPECT_EQ(view.caretPosition(), second);
    EXPECT_EQ(text->cursorPosition(), second);
    EXPECT_EQ(text->offsetAtPoint(view.viewport()->mapToGlobal(pointOf(second + 4))), second + 4);
}

}  // namespace

namespace {

// A line far longer than any conversation (a hostile server's megabyte without a blank) wraps
// anywhere: looking for word boundaries in it would stall the window for many seconds.
TEST(LineLayoutsTest, OverlongLinesWrapAnywhere) {
    LineStore lines;
    const TextStyle style;
    lines.beginLine(style);
    lines.append(QStringLiteral("ein ganz normaler Satz"), style);
    lines.beginLine(style);
    lines.append(QString(100000, QLatin1Char('x')), style);
    LineLayouts layouts(&lines);
    layouts.setWidth(300);
    EXPECT_EQ(layouts.layout(0)->textOption().wrapMode(),
              QTextOption::WrapAtWordBoundaryOrAnywhere);
    EXPECT_EQ(layouts.layout(1)->textOption().wrapMode(), QTextOption::WrapAnywhere);
    EXPECT_GT(layouts.layout(1)->lineCount(), 100);
}

}  // namespace
