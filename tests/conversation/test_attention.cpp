/*
 * Drives a full window fixture with raw server lines and checks the two things that follow from a
 * chat line outside its own window: calls for attention (a notification, a marked tab, a marked
 * transcript line) and plain text logs on disk. Lines enter through server(), which opens rooms
 * and dialogs as needed; the effects are then read from a recording notifier, the taskbar model,
 * the line store or the log folder. Settings are mostly saved before the windows open, except in
 * the test that clicks them in the options window while a room and a dialog are already open.
 */
#include "support/named.h"
#include "app/settings.h"
#include "session/taskbarmodel.h"
#include "platform/notifier.h"
#include "windowsfixture.h"

#include "conversation/linestore.h"
#include "conversation/transcript.h"

#include <QApplication>
#include <QTest>

namespace {

// Takes the place of the desktop notifier and keeps each call as "title | body" in order. The list
// is never emptied, so a test compares everything sent since it began.
class RecordingNotifier : public INotifier {
public:
    void notify(const QString& title, const QString& body) override {
        shown << title + QStringLiteral(" | ") + body;
    }
    QStringList shown;
};

class AttentionTest : public WindowsTest {
protected:
    // The base set-up has to come first, as the application object and the windows are used
    // straight after it. The nickname is fixed here because it is the word that calls for
    // attention unless others are chosen.
    void SetUp() override {
        WindowsTest::SetUp();
        App().CurrentNickName = QStringLiteral("me");
        windows->setNotifier(&notifier);
    }
    // A window without a tab gives a negative index and counts as not marked; the check also keeps
    // at() within range.
    bool marked(IChildWindow* window) {
        const int index = tabIndex(window);
        return index >= 0 && taskbar().tabs().at(index).marked;
    }
    RecordingNotifier notifier;
};

TEST_F(AttentionTest, ALineNamingTheUserMarksItsTabAndNotifiesWhileTheProgramIsInactive) {
    frmChannel* lobby = joinRoom(QStringLiteral("Lobby"));
    frmChannel* other = joinRoom(QStringLiteral("Hilfe"));  // the active child now
    ASSERT_NE(lobby, nullptr);
    // Notifications are expected only while the program is inactive, so an active frame would make
    // the rest of the test meaningless.
    ASSERT_FALSE(frame()->isActiveWindow());

    // Neither line holds "me" as a word, so nothing is notified or marked even though Lobby is in
    // the background.
    server(QStringLiteral("*Lobby#G#anna#guten morgen"));
    server(QStringLiteral("*Lobby#G#anna#hannah, nicht du"));
    EXPECT_TRUE(notifier.shown.isEmpty());
    EXPECT_FALSE(marked(lobby));

    // "ME" followed by a comma matches the nickname "me": case does not matter and punctuation
    // ends the word.
    server(QStringLiteral("*Lobby#G#anna#hallo ME, wie gehts?"));
    EXPECT_EQ(notifier.shown, QStringList{"anna in Lobby | hallo ME, wie gehts?"});
    // The line is drawn on a background of its own; the lines before it are not.
    const LineStore& lines = lobby->transcript()->lines();
    // The store is the live one, so lineCount() - 1 means the newest line at each check.
    EXPECT_TRUE(lines.isMarked(lines.lineCount() - 1));
    EXPECT_FALSE(lines.isMarked(lines.lineCount() - 2));
    // The next ordinary line is drawn plainly, yet the tab keeps its mark: a tab mark stays until
    // the user turns to the room.
    server(QStringLiteral("*Lobby#G#anna#weiter gehts"));
    EXPECT_FALSE(lines.isMarked(lines.lineCount() - 1));
    EXPECT_TRUE(marked(lobby));
    EXPECT_FALSE(marked(other));

    // The user's own lines never call for attention.
    server(QStringLiteral("*Lobby#G#me#ich bin me"));
    EXPECT_EQ(notifier.shown.size(), 1);

    // Turning to the room and selecting its tab is what clears the mark.
    lobby->focusWindow();
    taskbar().SelectTaskbarTab(lobby);
    EXPECT_FALSE(marked(lobby));
}

// A private message needs no nickname in its text: "hallo du" is enough, and the title says
// "(privat)" instead of naming a room.
TEST_F(AttentionTest, PrivateMessagesNotifyToo) {
    server(QStringLiteral("-bob#G#hallo du"));
    ASSERT_NE(dialog(QStringLiteral("bob")), nullptr);
    EXPECT_EQ(notifier.shown, QStringList{"bob (privat) | hallo du"});
}

// The setting silences only the notifier. The tab mark is made independently of it, here for "me?"
// in a room that is not in front.
TEST_F(AttentionTest, SwitchedOffNotificationsStillMarkTheTab) {
    SaveUserSetting(QStringLiteral("Options"), QStringLiteral("Notify"), QStringLiteral("False"));
    frmChannel* lobby = joinRoom(QStringLiteral("Lobby"));
    joinRoom(QStringLiteral("Hilfe"));
    server(QStringLiteral("*Lobby#G#anna#me?"));
    EXPECT_TRUE(notifier.shown.isEmpty());
    EXPECT_TRUE(marked(lobby));
}

// The words are stored one per line. Once there are any, the nickname no longer counts: "hallo me"
// is passed over, while "kuchen" matches "Kuchen" regardless of case.
TEST_F(AttentionTest, ChosenWordsReplaceTheNickname) {
    SaveUserSetting(QStringLiteral("Options"), QStringLiteral("HighlightWords"),
                    QStringLiteral("Pizza\nKuchen"));
    joinRoom(QStringLiteral("Lobby"));
    server(QStringLiteral("*Lobby#G#anna#hallo me"));
    server(QStringLiteral("*Lobby#G#anna#wer will kuchen?"));
    EXPECT_EQ(notifier.shown, QStringList{"anna in Lobby | wer will kuchen?"});
}

TEST_F(AttentionTest, NothingIsSentWhileTheProgramIsActive) {
    frame()->show();
    QApplication::setActiveWindow(frame());
    // Some platform plugins never activate a window; there the condition under test cannot be set
    // up, so the test is skipped rather than failed.
    if (!frame()->isActiveWindow()) {
        GTEST_SKIP() << "this platform does not activate windows";
    }
    joinRoom(QStringLiteral("Lobby"));
    server(QStringLiteral("*Lobby#G#anna#hallo me"));
    EXPECT_TRUE(notifier.shown.isEmpty());
}

}  // namespace

#include "conversation/talkline.h"
#include "mainwindow/frmoptionen.h"
#include "platform/hunspellchecker.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTreeWidget>

namespace {

class TextLogWindowTest : public WindowsTest {
protected:
    // Yesterday's file too: a test that runs over midnight writes into both.
    QString todaysLog(const QString& kind, const QString& name) {
        // Both days are joined, older first. A missing file adds nothing, so an empty result means
        // that no log was written.
        QString text;
        const QDate today = QDate::currentDate();
        for (const QDate& day : {today.addDays(-1), today}) {
            QFile file(App().ProgramFolder + QStringLiteral("/logs/") + kind + QLatin1Char('/') +
                       name + QLatin1Char('/') + day.toString(QStringLiteral("yyyy-MM-dd")) +
                       QStringLiteral(".txt"));
            if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
        }
        return text;
    }
};

TEST_F(TextLogWindowTest, RoomAndDialogLinesReachTheirTextLogsWhenSwitchedOn) {
    App().CurrentNickName = QStringLiteral("me");
    SaveUserSetting(QStringLiteral("Options"), QStringLiteral("TextLogs"), QStringLiteral("True"));
    SaveUserSetting(QStringLiteral("Options"), QStringLiteral("DialogTextLogs"),
                    QStringLiteral("True"));
    joinRoom(QStringLiteral("Lobby"));
    server(QStringLiteral("*Lobby#G#anna#grüß euch"));
    server(QStringLiteral("-bob#G#psst"));
    const QString room = todaysLog(QStringLiteral("channels"), QStringLiteral("Lobby"));
    // The expected text starts at the closing bracket so that whatever stands inside the brackets
    // does not have to be predicted.
    EXPECT_TRUE(room.contains(QStringLiteral("] anna: grüß euch\n"))) << qPrintable(room);
    EXPECT_TRUE(todaysLog(QStringLiteral("dias"), QStringLiteral("bob")).contains("] bob: psst\n"));
}

// The options act on the rooms and dialogs that are open already, both ways, as the user
// clicks them in the options window.
TEST_F(TextLogWindowTest, OptionsActAtOnceOnOpenRoomsAndDialogs) {
    App().CurrentNickName = QStringLiteral("me");
    joinRoom(QStringLiteral("Lobby"));
    // This opens the dialog while logging is still off; the line must not turn up in the log
    // later.
    server(QStringLiteral("-bob#G#vorher"));
    // The clicks below go to real widgets, which have to be visible for that.
    frame()->show();
    frame()->toolAction(QStringLiteral("options"))->trigger();
    auto* options = frame()->findChild<frmOptionen*>();
    ASSERT_NE(options, nullptr);
    // The item is scrolled into view before its rectangle is read, as the rectangle is relative to
    // the viewport that receives the click. A failed ASSERT leaves only the lambda, not the test.
    const auto clickNode = [options](const char* key) {
        QTreeWidgetItem* item = options->node(QLatin1String(key));
        ASSERT_NE(item, nullptr) << key;
        QTreeWidget* tree = named<QTreeWidget>(options, "tviOptions");
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(item).center());
    };
    // The box must be on the page shown, so its tree node is clicked first. The click lands 6
    // pixels from the left edge, on the check mark, because the widget may be wider than its
    // caption.
    const auto clickBox = [options](const char* name) {
        QCheckBox* box = named<QCheckBox>(options, QLatin1String(name));
        ASSERT_TRUE(box && box->isVisible()) << name;
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    };
    const QString roomLog = QStringLiteral("channels");
    const QString diaLog = QStringLiteral("dias");

    clickNode("chat:log");
    clickBox("chkTextLogs");
    clickNode("dias:log");
    clickBox("chkDialogTextLogs");
    server(QStringLiteral("*Lobby#G#anna#eins"));
    server(QStringLiteral("-bob#G#zwei"));
    EXPECT_TRUE(todaysLog(roomLog, QStringLiteral("Lobby")).contains("] anna: eins\n"));
    EXPECT_TRUE(todaysLog(diaLog, QStringLiteral("bob")).contains("] bob: zwei\n"));
    EXPECT_FALSE(todaysLog(diaLog, QStringLiteral("bob")).contains("vorher"));

    // The page with the dialog options is still open from above, so this box needs no click on its
    // node.
    clickBox("chkDialogTextLogs");
    clickNode("chat:log");
    clickBox("chkTextLogs");
    server(QStringLiteral("*Lobby#G#anna#drei"));
    server(QStringLiteral("-bob#G#vier"));
    const QString room = todaysLog(roomLog, QStringLiteral("Lobby"));
    EXPECT_TRUE(room.contains("] anna: eins\n")) << "what was written stays";
    EXPECT_FALSE(room.contains("drei"));
    EXPECT_FALSE(todaysLog(diaLog, QStringLiteral("bob")).contains("vier"));

    TalkLine* talk = channel(QStringLiteral("Lobby"))->talkLine();
    TalkLine* dialogTalk = dialog(QStringLiteral("bob"))->talkLine();
    // Without the option a talk line has no checker at all, which is what null stands for in the
    // checks below.
    EXPECT_EQ(talk->spellChecker(), nullptr);
    if (HunspellChecker::installedLanguages().isEmpty()) {
        GTEST_SKIP() << "no dictionary installed for the spelling part";
    }
    clickNode("chat:korrektur");
    clickBox("chkSpellCheck");
    EXPECT_NE(talk->spellChecker(), nullptr);
    EXPECT_NE(dialogTalk->spellChecker(), nullptr);
    // A second click switches the option off again, and both open talk lines must let go of their
    // checker.
    clickBox("chkSpellCheck");
    EXPECT_EQ(talk->spellChecker(), nullptr);
    EXPECT_EQ(dialogTalk->spellChecker(), nullptr);
}

TEST_F(TextLogWindowTest, OffByDefault) {
    joinRoom(QStringLiteral("Lobby"));
    server(QStringLiteral("*Lobby#G#anna#hallo"));
    // Only .txt files count, since the RTF log of a room lies in the same folder. A folder that
    // does not exist gives an empty list too.
    EXPECT_FALSE(QDir(App().ProgramFolder + QStringLiteral("/logs/channels/Lobby"))
                     .entryList({QStringLiteral("*.txt")})
                     .size() > 0);
}

}  // namespace
