/*
 * Tests Tab completion and pasting in real channel and dialog windows on top of the windows
 * fixture. Keys and clipboard go in through the talk line, and the result is read from its text,
 * its focus, the recorded message boxes and the lines on the fake socket. Lines sent while a room
 * is opened have to be taken off the socket before a paste is counted.
 */
#include "conversation/talkline.h"
#include "windowsfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

namespace {

class TalkAssistWindowTest : public WindowsTest {
protected:
    frmChannel* openLobby() {
        // Andreas, anna and bob are the names that the completion tests rely on.
        frmChannel* window =
            joinRoom(QStringLiteral("Lobby"), QStringLiteral("0xme#0xAndreas#3xanna#0xbob"));
        // The window must be shown and active before the talk line can really hold the focus,
        // which the Tab tests ask for.
        frame()->show();
        QApplication::setActiveWindow(frame());
        window->talkLine()->setFocus();
        return window;
    }
    // Returns the channel lines sent since the last call, which start with a star, and drops the
    // others. Taking empties the socket's list, so two calls in a row never count a line twice.
    QStringList talkLinesSent() {
        QStringList talk;
        for (const QString& line : socket->takeSentLines()) {
            if (line.startsWith(QLatin1Char('*'))) {
                talk << line;
            }
        }
        return talk;
    }
};

TEST_F(TalkAssistWindowTest, TabCompletesFromTheRoomAndStaysInTheTalkLine) {
    frmChannel* window = openLobby();
    TalkLine* line = window->talkLine();
    QTest::keyClicks(line, QStringLiteral("an"));
    QTest::keyClick(line, Qt::Key_Tab);
    EXPECT_EQ(line->lineEdit()->text(), QStringLiteral("Andreas: "));
    QTest::keyClick(line, Qt::Key_Tab);
    EXPECT_EQ(line->lineEdit()->text(), QStringLiteral("anna: "));
    // The focus may sit on the combo box or on the line edit inside it; both count as the talk
    // line.
    EXPECT_TRUE(line->hasFocus() || line->lineEdit()->hasFocus());

    // The capital B still finds bob, and in the middle of a line the name is followed by a blank
    // without a colon.
    QTest::keyClicks(line, QStringLiteral("hallo B"));
    QTest::keyClick(line, Qt::Key_Tab);
    EXPECT_EQ(line->lineEdit()->text(), QStringLiteral("anna: hallo bob "));
}

// A dialog completes its partner's name and the user's own, with the keys and rules of a room.
TEST_F(TalkAssistWindowTest, TabCompletesBothNamesInADialog) {
    // An incoming private message is what makes the dialog exist; the next line merely looks it
    // up.
    server(QStringLiteral("-Andreas#G#Hallo"));
    frmDialog* window = dialog(QStringLiteral("Andreas"));
    ASSERT_NE(window, nullptr);
    frame()->show();
    QApplication::setActiveWindow(frame());
    TalkLine* line = window->talkLine();
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("an"));
    QTest::keyClick(line, Qt::Key_Tab);
    EXPECT_EQ(line->lineEdit()->text(), QStringLiteral("Andreas: "));
    QTest::keyClicks(line, QStringLiteral("ich bin "));
    // Types the first letter of the user's own name, read from the client so that the test works
    // with whatever name the fixture logs in.
    QTest::keyClicks(line, client->NickName().left(1));
    QTest::keyClick(line, Qt::Key_Tab);
    EXPECT_EQ(line->lineEdit()->text(),
              QStringLiteral("Andreas: ich bin ") + client->NickName() + QLatin1Char(' '));
    EXPECT_TRUE(line->hasFocus() || line->lineEdit()->hasFocus());
}

TEST_F(TalkAssistWindowTest, TabWithNothingToCompleteStillMovesTheFocus) {
    frmChannel* window = openLobby();
    TalkLine* line = window->talkLine();
    ASSERT_TRUE(line->hasFocus() || line->lineEdit()->hasFocus());
    // The line is empty, so there is nothing to complete and Tab keeps its usual meaning.
    // Otherwise keyboard users could not leave the field.
    QTest::keyClick(line, Qt::Key_Tab);
    EXPECT_FALSE(line->hasFocus() || line->lineEdit()->hasFocus());
}

TEST_F(TalkAssistWindowTest, ALongPasteAsksFirstAndSendsNothingWhenRefused) {
    frmChannel* window = openLobby();
    socket->takeSentLines();
    // Lines end in bare line feeds, as text copied on this desktop does.
    QApplication::clipboard()->setText(QStringLiteral("1\n2\n3\n4\n5\n6\n7"));
    // The answer has to be set before the paste, because the question is asked and answered while
    // the key is handled.
    services.answers = {IPlatformServices::Answer::No};
    QTest::keySequence(window->talkLine(), QKeySequence::Paste);
    ASSERT_EQ(services.boxes.size(), 1);
    EXPECT_EQ(services.boxes.first().text, QStringLiteral("7 Zeilen senden?"));
    EXPECT_TRUE(talkLinesSent().isEmpty());

    services.answers = {IPlatformServices::Answer::Yes};
    QTest::keySequence(window->talkLine(), QKeySequence::Paste);
    // All seven are counted without waiting, so this holds only while the pacer's limit is at
    // least 7.
    EXPECT_EQ(talkLinesSent().size(), 7);
}

TEST_F(TalkAssistWindowTest, AShortPasteGoesOutAtOnceWithoutAQuestion) {
    frmChannel* window = openLobby();
    socket->takeSentLines();
    QApplication::clipboard()->setText(QStringLiteral("eins\r\nzwei\r\ndrei"));
    QTest::keySequence(window->talkLine(), QKeySequence::Paste);
    EXPECT_TRUE(services.boxes.isEmpty());
    // A carriage return with its line feed is one break, so this is three lines with no empty ones
    // between.
    EXPECT_EQ(talkLinesSent().size(), 3);
}

TEST_F(TalkAssistWindowTest, AVeryLongPasteIsPacedAndArrivesWhole) {
    frmChannel* window = openLobby();
    socket->takeSentLines();
    QStringList lines;
    for (int i = 1; i <= 12; ++i) {
        lines << QStringLiteral("Zeile %1").arg(i);
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    QTest::keySequence(window->talkLine(), QKeySequence::Paste);
    PastePacer* pacer = named<PastePacer>(window->talkLine(), "pacer");
    ASSERT_NE(pacer, nullptr);
    const int limit = pacer->linesPerSecond();
    QStringList sent = talkLinesSent();
    // The pacer runs on the real clock here, so the first batch is counted before the event loop
    // gets a chance to release more.
    EXPECT_EQ(sent.size(), limit);
    // The rest follows once a second has passed, in order.
    QTRY_COMPARE_WITH_TIMEOUT(pacer->pending(), 0, 5000);
    // Added to the first batch, so the size checked next covers the whole paste and would show
    // lost or doubled lines.
    sent << talkLinesSent();
    ASSERT_EQ(sent.size(), 12);
    // Compares the end only, since the protocol prefix stands before the text.
    EXPECT_TRUE(sent.last().endsWith(QStringLiteral("Zeile 12")));
}

}  // namespace
