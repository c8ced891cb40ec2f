/*
 * Covers searching a transcript from the plain search over stored lines up to the find bar in a
 * room or dialog, and at the end the placement of new child windows. LineSearch finds matches in a
 * LineStore, the bar in the TranscriptView shows their count and selects one, and markedOnScreen
 * checks the painted result by colour. The window tests need the frame shown and active before any
 * key is sent, because they follow the keyboard focus from the talk line to the bar and back.
 */
#include "support/named.h"
#include "conversation/findbar.h"
#include "conversation/linesearch.h"
#include "conversation/linestore.h"
#include "conversation/talkline.h"
#include "conversation/transcript.h"
#include "conversation/transcriptlines.h"
#include "conversation/transcriptview.h"
#include "windowsfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QTest>

namespace {

TEST(LineSearchTest, CountsFindsWithWrapAroundAndListsARange) {
    LineStore lines;
    for (const char* line :
         {"anna: Kuchen?", "bob: kein KUCHEN", "anna: schade", "bob: kuchenkuchen"}) {
        // Each line has to be begun before text is appended, otherwise the words would not fall
        // into four separate lines.
        lines.beginLine(TextStyle());
        lines.append(QString::fromUtf8(line), TextStyle());
    }
    const QString text = lines.plainText();
    LineSearch search(&lines);
    search.setNeedle(QStringLiteral("kuchen"));
    // Case is ignored and the doubled word counts twice: 1 + 1 + 0 + 2 = 4.
    EXPECT_EQ(search.count(), 4);

    const LineSearch::Match first = search.find(0, false);
    EXPECT_EQ(text.mid(first.start, first.end - first.start), QStringLiteral("Kuchen"));
    // True searches backwards. From the last character this finds the second half of
    // "kuchenkuchen", the same place lastIndexOf gives.
    const LineSearch::Match last = search.find(lines.characterCount() - 1, true);
    EXPECT_EQ(last.start, text.lastIndexOf("kuchen"));
    // Past the last match the search starts again at the top, and the other way round.
    EXPECT_EQ(search.find(last.end, false).start, first.start);
    EXPECT_EQ(search.find(first.start, true).start, last.start);

    // Line numbers count from 0, so the range runs from the start of "bob: kein KUCHEN" to the
    // start of "anna: schade" and holds one match.
    const int secondLine = lines.position(1);
    const int thirdLine = lines.position(2);
    EXPECT_EQ(search.matchesBetween(secondLine, thirdLine).size(), 1);

    search.setNeedle(QStringLiteral("torte"));
    EXPECT_EQ(search.count(), 0);
    EXPECT_TRUE(search.find(0, false).isNull());
    // An empty needle yields no match, rather than an empty one at each position.
    search.setNeedle(QString());
    EXPECT_TRUE(search.find(0, false).isNull());
}

// The occurrences of a text on screen that the view marks, as matches or as the selected one.
int markedOnScreen(TranscriptView* view, const QString& needle) {
    const QImage picture = view->viewport()->grab().toImage();
    const QString text = view->transcript()->lines().plainText();
    const QPalette palette = view->palette();
    // The selected match is painted in the palette's highlight, which can differ between a focused
    // and an unfocused view, so both variants count as marks.
    const QList<QColor> marks = {transcript::kFoundMatch,
                                 palette.color(QPalette::Active, QPalette::Highlight),
                                 palette.color(QPalette::Inactive, QPalette::Highlight)};
    int marked = 0;
    // Continues behind the whole occurrence, so "kuchenkuchen" gives two places and none overlap.
    for (qsizetype at = text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(needle, at + needle.size(), Qt::CaseInsensitive)) {
        const QRect from = view->positionRect(static_cast<int>(at));
        const QRect to = view->positionRect(static_cast<int>(at + needle.size()));
        // Above the glyphs, where only a background shows.
        const int y = from.top() + 1;
        // Occurrences scrolled out of the picture are passed over, so the result counts only what
        // is visible.
        if (y < 0 || y >= picture.height()) {
            continue;
        }
        bool found = false;
        for (int x = from.left() + 1; x < to.left() && !found; ++x) {
            found = marks.contains(QColor(picture.pixel(x, y)));
        }
        marked += found ? 1 : 0;
    }
    return marked;
}

class FindBarWindowTest : public WindowsTest {};

TEST_F(FindBarWindowTest, CtrlFFromTheTalkLineSearchesTheTranscriptAndEscapeCloses) {
    frmChannel* window = joinRoom(QStringLiteral("Lobby"));
    // Fills the transcript well ahead of the two matches, which puts them at its end, where a new
    // line would normally draw the view.
    for (int i = 0; i < 50; ++i) {
        server(QStringLiteral("*Lobby#G#anna#Zeile %1").arg(i));
    }
    server(QStringLiteral("*Lobby#G#bob#wer will Kuchen?"));
    server(QStringLiteral("*Lobby#G#anna#ich, kuchen!"));
    frame()->show();
    // Focus checks such as hasFocus hold only in the active window.
    QApplication::setActiveWindow(frame());
    window->focusWindow();
    window->talkLine()->setFocus();
    QTest::keyClick(window->talkLine(), Qt::Key_F, Qt::ControlModifier);

    TranscriptView* view = window->transcriptView();
    FindBar* bar = named<FindBar>(view, "findBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(named<QLineEdit>(bar, "txtFind")->hasFocus());
    // The bar sits above the text instead of covering its first lines.
    EXPECT_GT(view->viewport()->geometry().top(), bar->geometry().bottom());

    QTest::keyClicks(named<QLineEdit>(bar, "txtFind"), QStringLiteral("kuchen"));
    // Bob's "Kuchen" and anna's "kuchen" both count for the lower-case needle. The selected text
    // keeps its own spelling, which tells the two apart in the checks below.
    EXPECT_EQ(named<QLabel>(bar, "lblStatus")->text(), QStringLiteral("2 Treffer"));
    EXPECT_EQ(view->selectedText(), QStringLiteral("kuchen"));  // the newest
    EXPECT_EQ(markedOnScreen(view, QStringLiteral("kuchen")), 2);

    // Shift and Return step back to the older match, F3 then forward to the newer one.
    QTest::keyClick(named<QLineEdit>(bar, "txtFind"), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(view->selectedText(), QStringLiteral("Kuchen"));
    QTest::keyClick(named<QLineEdit>(bar, "txtFind"), Qt::Key_F3);
    EXPECT_EQ(view->selectedText(), QStringLiteral("kuchen"));

    // A new line does not pull the view away while the user searches.
    const int at = view->selectionStart();
    server(QStringLiteral("*Lobby#G#anna#noch eine Zeile"));
    // Waits until no follow-up scrolling is pending; checked earlier, the position could still be
    // the old one by chance.
    ASSERT_TRUE(QTest::qWaitFor([view] { return !view->followsSoon(); }));
    EXPECT_EQ(view->selectionStart(), at);

    // With everything selected the typed word replaces the old needle instead of being added to
    // it.
    named<QLineEdit>(bar, "txtFind")->selectAll();
    QTest::keyClicks(named<QLineEdit>(bar, "txtFind"), QStringLiteral("torte"));
    EXPECT_EQ(named<QLabel>(bar, "lblStatus")->text(), QStringLiteral("Keine Treffer"));
    EXPECT_EQ(named<QLabel>(bar, "lblStatus")->accessibleName(), QStringLiteral("Keine Treffer"));

    QTest::keyClick(named<QLineEdit>(bar, "txtFind"), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(markedOnScreen(view, QStringLiteral("kuchen")), 0);
    // The bar keeps its geometry while hidden, so this shows that the text has taken back the
    // space reserved for it.
    EXPECT_LT(view->viewport()->geometry().top(), bar->geometry().bottom());
}

// Closing the bar, by Escape or by its close box, gives the talk line the focus back: what the
// user types next, and Enter, go into the room or the dialog.
TEST_F(FindBarWindowTest, ClosingTheBarGivesTheTalkLineTheFocus) {
    joinRoom(QStringLiteral("Lobby"));
    server(QStringLiteral("-bob#G#hallo"));
    frame()->show();
    QApplication::setActiveWindow(frame());
    struct Case {
        ConversationWindow* window;
        bool byCloseBox;
        const char* sent;
    };
    // Each window appears twice, once per way of closing, so the second round also opens a bar
    // that was closed before.
    const Case cases[] = {
        {channel(QStringLiteral("Lobby")), false, "*Lobby#G#weiter"},
        {channel(QStringLiteral("Lobby")), true, "*Lobby#G#weiter"},
        {dialog(QStringLiteral("bob")), false, "-bob#G#weiter"},
        {dialog(QStringLiteral("bob")), true, "-bob#G#weiter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sent << (c.byCloseBox ? " close box" : " Escape"));
        ASSERT_NE(c.window, nullptr);
        c.window->focusWindow();
        c.window->talkLine()->setFocus();
        // The key goes to the widget that really holds the focus, which may be an inner child of
        // the talk line; the check after closing allows for this too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        FindBar* bar = named<FindBar>(c.window->transcriptView(), "findBar");
        // The bar is tested first, so a missing one fails the assertion before its text field is
        // looked up.
        ASSERT_TRUE(bar && named<QLineEdit>(bar, "txtFind")->hasFocus());
        QTest::keyClicks(named<QLineEdit>(bar, "txtFind"), QStringLiteral("hallo"));
        if (c.byCloseBox) {
            QAbstractButton* close = nullptr;
            for (QAbstractButton* b : bar->findChildren<QAbstractButton*>()) {
                // The close box is recognised by its accessible name, so changing that text makes
                // the assertion below fail.
                if (b->accessibleName() == QStringLiteral("Suche schließen")) close = b;
            }
            ASSERT_NE(close, nullptr);
            QTest::mouseClick(close, Qt::LeftButton);
        } else {
            QTest::keyClick(named<QLineEdit>(bar, "txtFind"), Qt::Key_Escape);
        }
        ASSERT_FALSE(bar->isVisible());
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(focus == c.window->talkLine() || c.window->talkLine()->isAncestorOf(focus))
            << focus->metaObject()->className();
        // Empties the record of sent lines, so the comparison below sees exactly what Return
        // sends. The word is typed into the focused widget, which proves that the focus leads to
        // the right room or dialog.
        socket->takeSentLines();
        QTest::keyClicks(focus, QStringLiteral("weiter"));
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_EQ(socket->takeSentLines(), QStringList{QString::fromUtf8(c.sent)});
    }
}

}  // namespace

namespace {

class ChildPlacementTest : public WindowsTest {};

TEST_F(ChildPlacementTest, NewWindowsStayInsideASmallChildArea) {
    frame()->resize(1024, 768);
    frame()->show();
    QTest::qWait(20);  // the frame lays out its child area
    QStringList rooms;
    // Eight rooms and one dialog give nine windows, enough for a stepwise placement to approach
    // the lower right edge.
    for (int i = 0; i < 8; ++i) {
        rooms << QStringLiteral("Raum%1").arg(i);
        joinRoom(rooms.last());
    }
    server(QStringLiteral("-bob#G#hallo"));
    QCoreApplication::processEvents();
    const QRect area = named<QMdiArea>(frame(), "mdiArea")->viewport()->rect();
    // An empty area would make the size conditions below false for normal windows, and the test
    // would pass without checking their right and bottom edges.
    ASSERT_FALSE(area.isEmpty());
    for (QMdiSubWindow* sub : named<QMdiArea>(frame(), "mdiArea")->subWindowList()) {
        SCOPED_TRACE(qPrintable(sub->windowTitle()));
        // A window wider than the area cannot fit and need only start at 0 or later. For one that
        // fits, right() is x + width - 1: in an area 800 wide, ending at 799, a window of 300 may
        // start at 500 at most.
        if (sub->width() <= area.width()) {
            EXPECT_LE(sub->geometry().right(), area.right())
                << sub->geometry().x() << "," << sub->geometry().width() << " in " << area.width();
        }
        if (sub->height() <= area.height()) {
            EXPECT_LE(sub->geometry().bottom(), area.bottom());
        }
        EXPECT_GE(sub->x(), 0);
        EXPECT_GE(sub->y(), 0);
    }
}

}  // namespace
