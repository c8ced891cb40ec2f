/*
 * Tests the room window from the outside: server lines and user input go in, and the tests look at
 * the transcript, the user list, the taskbar, the menus, the log file and the lines sent to the
 * socket. Most tests open a room with joinRoom(), act on it, then compare takeSentLines() with the
 * exact protocol lines; taking them empties the record, so each check sees only what was sent
 * since the last. Closing, user lists, level changes and server kicks run as tables of cases.
 * Window deletion is deferred, so tests that close a window flush those events before looking at
 * what is left.
 */
#include "support/named.h"
#include "conversation/conversationrules.h"
#include "conversation/ctluserlist.h"
#include "conversation/linestore.h"
#include "conversation/logpaths.h"
#include "conversation/savedrtf.h"
#include "conversation/talkline.h"
#include "conversation/transcript.h"
#include "conversation/transcriptview.h"
#include "windowsfixture.h"

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

class ChannelWindowTest : public WindowsTest {
protected:
    // The model counts its entries from 1 to count(), not from 0. The pairs come in the order in
    // which the list shows them.
    QList<QPair<QString, int>> rows(frmChannel* window) const {
        QList<QPair<QString, int>> list;
        const UserListModel& model = window->userList()->model();
        for (int i = 1; i <= model.count(); ++i) {
            list.append({model.entry(i).name, model.entry(i).level});
        }
        return list;
    }
    // Compares the raw caption, so a mnemonic ampersand is part of the text to look for, as in
    // "&Dialog starten".
    QAction* userMenuItem(const QString& text) const {
        for (QAction* action : frame()->userMenu()->actions()) {
            if (action->text() == text) return action;
        }
        return nullptr;
    }
    // Rows are numbered from 1 like the model's entries: with alice, bob and carl in the room,
    // index 3 hits carl. The click both selects the user and opens the user menu.
    void rightClickRow(frmChannel* window, int index) {
        const QPoint at = window->userList()->rowRect(index).center();
        QTest::mouseClick(window->userList(), Qt::RightButton, {}, at);
    }
    // Puts the caret at offset (of the plain text) and releases a mouse button over it.
    void clickTranscriptAt(frmChannel* window, int offset, Qt::MouseButton button) {
        TranscriptView* view = window->transcriptView();
        // The view follows new lines with its next picture; let it do so before the caret is
        // placed.
        ASSERT_TRUE(QTest::qWaitFor([view] { return !view->followsSoon(); }));
        // Read only after the wait, since following a new line scrolls the view and would move the
        // rectangle away from the point clicked.
        const QPoint at = view->positionRect(offset).center();
        if (button == Qt::RightButton) {
            // Start and end are equal, so the caret moves to the offset without selecting text.
            view->setSelection(offset, offset);
        }
        // The viewport gets the click, because the position rectangle is in its coordinates.
        QTest::mouseClick(view->viewport(), button, {}, at);
    }
};

TEST_F(ChannelWindowTest, ServerLineOpensTheWindowAndRendersTheLine) {
    // No join came before: a text line for an unknown room is enough to open its window.
    server(QStringLiteral("*Raum#G#alice#Hallo zusammen"));
    frmChannel* window = channel(QStringLiteral("Raum"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->MyChannel(), "Raum");
    EXPECT_EQ(window->windowTitle(), "Raum");
    EXPECT_EQ(subWindowOf(window)->mdiArea(), named<QMdiArea>(frame(), "mdiArea"));
    EXPECT_EQ(window->size(), ChannelOpenSize()) << "the frame keeps the opening size";
    EXPECT_TRUE(
        window->transcript()->lines().plainText().contains(QStringLiteral("Hallo zusammen")));
    EXPECT_TRUE(window->transcript()->lines().plainText().contains(QStringLiteral("alice")));
    const int tab = tabIndex(window);
    ASSERT_GE(tab, 0);
    EXPECT_EQ(taskbar().tabs().at(tab).iconKey, "channel-off");
    EXPECT_EQ(taskbar().tabs().at(tab).toolTip, "Raum");
    // Opening a window because of a server line is purely local and must not send anything back.
    EXPECT_TRUE(socket->sentLines().isEmpty());

    server(QStringLiteral("*Raum#G#bob#noch eine Zeile"));
    EXPECT_EQ(channel(QStringLiteral("Raum")), window) << "one window per room";
}

TEST_F(ChannelWindowTest, TypedLineGoesOutThroughTheInterpreter) {
    frmChannel* window = joinRoom(QStringLiteral("Raum"));
    ASSERT_NE(window, nullptr);
    window->talkLine()->setEditText(QStringLiteral("Hallo"));
    QTest::keyClick(window->talkLine(), Qt::Key_Return);  // focus sits on the box
    window->QuickButtonClicked(QStringLiteral("Gruß"), QStringLiteral("/join Andere"));
    // Plain text is sent to the window's own room, "Hallo" as "*Raum#G#Hallo", while the slash
    // command of the quick button becomes a protocol line of its own, "+Andere#a".
    EXPECT_EQ(socket->takeSentLines(), (QStringList{"*Raum#G#Hallo", "+Andere#a"}));
    EXPECT_EQ(window->talkLine()->history().entries(), QStringList{"Hallo"})
        << "quick buttons do not enter the history";
    // The server's answer to the join opens the room's window.
    server(QStringLiteral("1Andere#x#1#0xme"));
    // The join command alone only sends a line; this window comes from the server's answer, whose
    // list "0xme" holds one user.
    ASSERT_NE(channel(QStringLiteral("Andere")), nullptr);
    EXPECT_EQ(channel(QStringLiteral("Andere"))->userList()->model().count(), 1);
}

// The ways in which a room window can go. Each must have the same effects, so both tests below run
// once for each of them.
enum class CloseBy { SubWindow, ChannelMenu, Unload, FrameExit, FrameDeleted };

// The names stand in the order of the enumerators, as the value is the index into the array. A new
// enumerator needs its name at the same place; the names also end up in the test names.
void PrintTo(CloseBy way, std::ostream* os) {
    static const char* const names[] = {"SubWindow", "ChannelMenu", "Unload", "FrameExit",
                                        "FrameDeleted"};
    *os << names[static_cast<int>(way)];
}

class ChannelCloseTest : public ChannelWindowTest, public ::testing::WithParamInterface<CloseBy> {};

TEST_P(ChannelCloseTest, SendsOneLeaveAndUnregisters) {
    frmChannel* window = joinRoom(QStringLiteral("Raum"));
    ASSERT_NE(window, nullptr);
    // The window is deleted during the test. A QPointer turns null then, where the plain pointer
    // would dangle.
    const QPointer<frmChannel> alive(window);
    // The channel menu acts on this window, and closing must reset the pointer in the other cases
    // as well, so it is set for all of them.
    session().PopupChannel = window;
    // Found under "RAUM" although the room was joined as "Raum": room names are looked up without
    // regard to case.
    ASSERT_NE(session().roomMembers.find(QStringLiteral("RAUM")), nullptr);
    switch (GetParam()) {
        case CloseBy::SubWindow: subWindowOf(window)->close(); break;
        case CloseBy::ChannelMenu: frame()->channelMenu()->actions().at(0)->trigger(); break;
        case CloseBy::Unload: window->Unload(); break;
        case CloseBy::FrameExit: frame()->close(); break;
        // Destroys the frame with everything in it. The registry, the taskbar model and the
        // session are still read below, so they have to outlive it.
        case CloseBy::FrameDeleted: windows.reset(); break;
    }
    // Objects given to deleteLater() go only when their events are delivered, and no event loop
    // runs here. Without this line the window would still be alive at the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only lines starting with "+" are compared, so other traffic does not matter. The exact list
    // demands one leave, neither none nor two.
    EXPECT_EQ(socket->takeSentLines().filter(QRegularExpression(QStringLiteral("^\\+"))),
              QStringList{"+Raum#A"});
    EXPECT_TRUE(registry().channels.values().isEmpty());
    EXPECT_TRUE(taskbar().tabs().isEmpty());
    EXPECT_TRUE(taskbar().TaskbarWindows().isEmpty());
    EXPECT_EQ(session().PopupChannel, nullptr);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(session().roomMembers.find(QStringLiteral("Raum")), nullptr)
        << "the session forgets the users of a room it left";

    // Taking down the rest must not send a second leave for a room that was already left. In the
    // FrameDeleted case nothing is left to destroy.
    windows.reset();
    EXPECT_TRUE(
        socket->takeSentLines().filter(QRegularExpression(QStringLiteral("^\\+"))).isEmpty());
}

// A line that came after the last autosave is in the log file once the window is gone,
// however it went.
TEST_P(ChannelCloseTest, KeepsTheLastLinesInTheLogFile) {
    frmChannel* window = joinRoom(QStringLiteral("Raum"));
    ASSERT_NE(window, nullptr);
    // Saves the file up to this point. The line that follows is then missing from it, and only the
    // closing itself can add it, as the next timed save is 20 seconds away.
    window->AutoSaveLog();
    server(QStringLiteral("*Raum#G#alice#gerade angekommen"));
    // Asked for in advance, since the window may be gone when the file is read.
    const QString path = window->logFilePath();
    switch (GetParam()) {
        case CloseBy::SubWindow: subWindowOf(window)->close(); break;
        case CloseBy::ChannelMenu:
            // The menu entry closes whichever window is noted here, so this way of closing needs
            // it set.
            session().PopupChannel = window;
            frame()->channelMenu()->actions().at(0)->trigger();
            break;
        case CloseBy::Unload: window->Unload(); break;
        case CloseBy::FrameExit: frame()->close(); break;
        case CloseBy::FrameDeleted: windows.reset(); break;
    }
    // Makes sure that the window's destruction is over before the file is read, in case the last
    // save happens there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_TRUE(file.readAll().contains(": gerade angekommen"));
}

// The suffix of each test name comes from PrintTo() above, for example "ChannelMenu".
INSTANTIATE_TEST_SUITE_P(Ways, ChannelCloseTest,
                         ::testing::Values(CloseBy::SubWindow, CloseBy::ChannelMenu,
                                           CloseBy::Unload, CloseBy::FrameExit,
                                           CloseBy::FrameDeleted),
                         [](const auto& row) { return ::testing::PrintToString(row.param); });

TEST_F(ChannelWindowTest, LaterEventOpensAFreshWindow) {
    frmChannel* first = joinRoom(QStringLiteral("Raum"), QStringLiteral("0xme#0xalice"));
    ASSERT_NE(first, nullptr);
    first->Unload();
    // The first window has to be gone completely, or the next line could still meet it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    server(QStringLiteral("*Raum#G#alice#wieder da"));
    frmChannel* second = channel(QStringLiteral("Raum"));
    ASSERT_NE(second, nullptr);
    // A text line carries no user list, and the users of the earlier visit were dropped with the
    // room, so the new window starts without any.
    EXPECT_EQ(second->userList()->model().count(), 0);
    EXPECT_FALSE(
        second->transcript()->lines().plainText().contains(QStringLiteral("Raum betreten")));
}

struct UserListCase {
    const char* name;
    int count;
    const char* list;
    QList<QPair<QString, int>> rows;  // empty and keep = the previous list stays
    bool keep;
};

// Test names and failure messages show the case's name, not its bytes.
void PrintTo(const UserListCase& c, std::ostream* os) {
    *os << c.name;
}

class DisplayUserListTest : public ChannelWindowTest,
                            public ::testing::WithParamInterface<UserListCase> {};

// Feeds a list to a room that already shows one. A readable list replaces it as a whole; an
// unreadable one must leave the old rows untouched, without a partial result.
TEST_P(DisplayUserListTest, ReplacesTheListOrKeepsIt) {
    const UserListCase& c = GetParam();
    frmChannel* window = joinRoom(QStringLiteral("Raum"), QStringLiteral("3xzed#0xyan"));
    ASSERT_NE(window, nullptr);
    const auto before = rows(window);
    // The list was sent as zed, yan but is shown sorted. Fixing the starting rows makes sure that
    // "kept" and "replaced" can be told apart.
    ASSERT_EQ(before, (QList<QPair<QString, int>>{{"yan", 0}, {"zed", 3}}));
    const QString text = window->transcript()->lines().plainText();
    window->DisplayUserList(static_cast<qint16>(c.count), QString::fromUtf8(c.list));
    EXPECT_EQ(rows(window), c.keep ? before : c.rows);
    EXPECT_EQ(window->transcript()->lines().plainText(), text) << "the list shows no line";
}

// Parts are separated by "#" and hold a level digit, one more character and the name: "2xbob" is
// bob with level 2. A trailing empty part is harmless, so "0xalice#2xbob#" fits a count of 2, but
// two users with a count of 1, or a "-" where the digit belongs, refuse the whole list.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayUserListTest,
    ::testing::Values(
        UserListCase{
            "TwoUsersTrailingEmptyPart", 2, "0xalice#2xbob#", {{"alice", 0}, {"bob", 2}}, false},
        UserListCase{"SortedWithoutRegardToCase",
                     3,
                     "1xBob#0xalice#9xCarl",
                     {{"alice", 0}, {"Bob", 1}, {"Carl", 9}},
                     false},
        UserListCase{"EmptyList", 0, "", {}, false},
        UserListCase{"MorePartsThanCount", 1, "0xalice#2xbob", {}, true},
        UserListCase{"PartWithoutDigit", 2, "0xalice#-xbob", {}, true}),
    [](const auto& row) { return std::string(row.param.name); });

// The server's joins are taken at their word: a name that joins twice has two rows, and one leave
// takes away just one of them.
TEST_F(ChannelWindowTest, JoinAddsARowEvenTwiceAndLeaveRemovesOne) {
    frmChannel* window = joinRoom(QStringLiteral("Raum"));
    ASSERT_NE(window, nullptr);
    server(QStringLiteral("+Raum#a#alice"));
    server(QStringLiteral("+Raum#a#alice"));
    EXPECT_EQ(rows(window), (QList<QPair<QString, int>>{{"alice", 0}, {"alice", 0}, {"me", 0}}));
    // The session holds the users; the list only draws them.
    EXPECT_EQ(session().roomMembers.of(QStringLiteral("raum")).names(),
              (QStringList{"me", "alice", "alice"}));
    EXPECT_EQ(window->LastEntered(), "alice");
    server(QStringLiteral("+Raum#A#alice"));
    EXPECT_EQ(rows(window), (QList<QPair<QString, int>>{{"alice", 0}, {"me", 0}}));
    EXPECT_EQ(window->LastLeft(), "alice");
    const QStringList lines =
        window->transcript()->lines().plainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two joins and one leave give three lines, so entering the room oneself has written none.
    EXPECT_EQ(lines.size(), 3);
    // The placeholder is filled in when the line is sent, with the name LastLeft() returned above.
    window->talkLine()->setEditText(QStringLiteral("tschüss %lastleft%"));
    QTest::keyClick(window->talkLine(), Qt::Key_Return);  // focus sits on the box
    EXPECT_EQ(socket->takeSentLines(), QStringList{"*Raum#G#tschüss alice"});
}

struct LevelCase {
    const char* name;
    const char* user;
    int newLevel;
    QList<QPair<QString, int>> rows;
    bool lineAppended;
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelChangeTest : public ChannelWindowTest,
                        public ::testing::WithParamInterface<LevelCase> {};

// Calls the window directly, so that the row and the announcement can be checked without the
// protocol. A user who is not in the list must cause neither.
TEST_P(LevelChangeTest, UpdatesListedUsersOnly) {
    const LevelCase& c = GetParam();
    frmChannel* window = joinRoom(QStringLiteral("Raum"), QStringLiteral("0xalice#3xbob"));
    ASSERT_NE(window, nullptr);
    const int blocks = window->transcript()->lineCount();
    const QString text = window->transcript()->lines().plainText();
    window->UserLevelChanged(QString::fromUtf8(c.user), QStringLiteral("op"),
                             static_cast<qint16>(c.newLevel));
    EXPECT_EQ(rows(window), c.rows);
    if (c.lineAppended) {
        EXPECT_NE(window->transcript()->lines().plainText(), text);
        // The new text has to begin with the old one: the announcement is added at the end and
        // earlier lines stay as they were.
        EXPECT_TRUE(window->transcript()->lines().plainText().startsWith(text));
    } else {
        EXPECT_EQ(window->transcript()->lines().plainText(), text);
        EXPECT_EQ(window->transcript()->lineCount(), blocks);
    }
}

// A negative level is stored as 0, so bob goes from 3 to 0 when -4 arrives. Carl is not in the
// room, and his change leaves no trace.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelChangeTest,
    ::testing::Values(
        LevelCase{"ListedToTemporaryOperator", "alice", 1, {{"alice", 1}, {"bob", 3}}, true},
        LevelCase{"NegativeCountsAsZero", "bob", -4, {{"alice", 0}, {"bob", 0}}, true},
        LevelCase{"UnlistedChangesNothing", "carl", 5, {{"alice", 0}, {"bob", 3}}, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ChannelWindowTest, LevelChangeFromServerRecoloursAndAnnounces) {
    frmChannel* window = joinRoom(QStringLiteral("Raum"), QStringLiteral("0xalice"));
    ASSERT_NE(window, nullptr);
    server(QStringLiteral("*Raum#o#alice#op#1"));
    EXPECT_EQ(rows(window), (QList<QPair<QString, int>>{{"alice", 1}}));
    // A separate transcript produces the expected line, so its wording is not repeated here. Its
    // arguments 0 and 1 are the old and the new level: the window must read the old one before it
    // overwrites the row.
    Transcript reference;
    reference.AddLevelChangeMessage(QStringLiteral("alice"), QStringLiteral("op"), 0, 1);
    EXPECT_TRUE(window->transcript()->lines().plainText().endsWith(reference.lines().plainText()));
}

TEST_F(ChannelWindowTest, RightClickOnTheThirdUserAndKick) {
    frmChannel* window = joinRoom(QStringLiteral("Raum"), QStringLiteral("0xalice#0xbob#0xcarl"));
    ASSERT_NE(window, nullptr);
    rightClickRow(window, 3);
    EXPECT_EQ(session().PopupChannel, window);
    EXPECT_TRUE(frame()->userMenu()->isVisible());
    EXPECT_EQ(window->SelectedUser(), "carl");
    // The menu is closed before its item is triggered. The chosen user and the popup window must
    // survive that, as the action still relies on both.
    frame()->userMenu()->hide();
    userMenuItem(QStringLiteral("Kick"))->trigger();
    EXPECT_EQ(socket->takeSentLines(), QStringList{"*Raum#B#carl"});
}

// The lines expected for each of the two kick actions at one server level; an empty list means
// that the action is refused silently.
struct ServerKickCase {
    const char* name;
    int serverLevel;
    QStringList srvKick;
    QStringList brutal;
};

void PrintTo(const ServerKickCase& c, std::ostream* os) {
    *os << c.name;
}

class ServerKickTest : public ChannelWindowTest,
                       public ::testing::WithParamInterface<ServerKickCase> {};

TEST_P(ServerKickTest, GatedByTheOwnServerLevel) {
    const ServerKickCase& c = GetParam();
    frmChannel* window = joinRoom(QStringLiteral("Raum"), QStringLiteral("0xalice#0xbob#0xcarl"));
    ASSERT_NE(window, nullptr);
    // The server tells the user's own level in a "!" line, for instance "!9".
    server(QStringLiteral("!") + QString::number(c.serverLevel));
    rightClickRow(window, 2);
    frame()->userMenu()->hide();
    // Called directly instead of through a menu item, so the level check is tested even where the
    // menu might not offer the action.
    window->ProcessUserMenuAction(QStringLiteral("srvkick"), QString());
    EXPECT_EQ(socket->takeSentLines(), c.srvKick);
    window->ProcessUserMenuAction(QStringLiteral("brutalsrvkick"), QString());
    EXPECT_EQ(socket->takeSentLines(), c.brutal);
}

// The values sit at the borders: level 1 is enough for the plain server kick, while the brutal one
// is still refused at 8 and sent at 9.
INSTANTIATE_TEST_SUITE_P(Levels, ServerKickTest,
                         ::testing::Values(ServerKickCase{"Normal", 0, {}, {}},
                                           ServerKickCase{"TemporaryOperator", 1, {"$abob"}, {}},
                                           ServerKickCase{"Operator", 8, {"$abob"}, {}},
                                           ServerKickCase{
                                               "Administrator", 9, {"$abob"}, {"~hbob"}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ChannelWindowTest, UserMenuLevelItemAndDialogItem) {
    frmChannel* window = joinRoom(QStringLiteral("Raum"), QStringLiteral("0xalice#0xbob"));
    ASSERT_NE(window, nullptr);
    rightClickRow(window, 2);
    frame()->userMenu()->hide();
    QMenu* op = nullptr;
    for (QAction* action : frame()->userMenu()->actions()) {
        // The level submenu is recognised by being an entry with a menu of its own, not by its
        // caption.
        if (action->menu()) op = action->menu();
    }
    ASSERT_NE(op, nullptr);
    // The entries count from 0, so the one at index 8 sends level 8.
    op->actions().at(8)->trigger();
    EXPECT_EQ(socket->takeSentLines(), QStringList{"*Raum#o#bob#8"});
    userMenuItem(QStringLiteral("&Dialog starten"))->trigger();
    ASSERT_NE(dialog(QStringLiteral("bob")), nullptr);
    // Starting a dialog only opens a window; the server hears nothing of it.
    EXPECT_TRUE(socket->takeSentLines().isEmpty());
}

TEST_F(ChannelWindowTest, DoubleClickOpensTheDialog) {
    frmChannel* window = joinRoom(QStringLiteral("Raum"), QStringLiteral("0xalice#0xbob"));
    ASSERT_NE(window, nullptr);
    // A real double click: press and release, then the double-click event.
    const auto doubleClick = [window](const QPoint& at) {
        QTest::mouseClick(window->userList(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(window->userList(), Qt::LeftButton, {}, at);
    };
    doubleClick(window->userList()->rowRect(2).center());
    frmDialog* bob = dialog(QStringLiteral("bob"));
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->windowTitle(), "bob");
    // The new dialog must also come to the front, not merely exist.
    EXPECT_EQ(named<QMdiArea>(frame(), "mdiArea")->activeSubWindow(), subWindowOf(bob));
    // Below the last row nobody is selected: nothing opens.
    doubleClick(QPoint(5, window->userList()->height() - 3));
    // Still the one dialog with bob: the double click on the empty area neither opened another nor
    // fell back on the last selected row.
    EXPECT_EQ(registry().dialogs.values().size(), 1);
}

// The word under the mouse reaches across the ampersand, so a click at "Jerry" yields "Tom&Jerry".
// In the caption the ampersand is doubled, as Qt would otherwise take it for a mnemonic; the line
// sent to the server has the single one again.
TEST_F(ChannelWindowTest, RightClickInTranscriptCaptionsTheWordInfoItem) {
    frmChannel* window = joinRoom(QStringLiteral("Raum"));
    ASSERT_NE(window, nullptr);
    window->AddUserMessage(QStringLiteral("alice"), QStringLiteral("Tom&Jerry sind da"));
    const int offset = static_cast<int>(window->transcript()->lines().plainText().indexOf("Jerry"));
    clickTranscriptAt(window, offset, Qt::RightButton);
    EXPECT_EQ(session().PopupChannel, window);
    EXPECT_TRUE(frame()->channelMenu()->isVisible());
    EXPECT_EQ(frame()->wordInfoAction()->text(), "Informationen über \"Tom&&Jerry\"");
    frame()->channelMenu()->hide();
    frame()->wordInfoAction()->trigger();
    EXPECT_EQ(socket->takeSentLines(), QStringList{"JwTom&Jerry"});
}

TEST_F(ChannelWindowTest, LeftClickInALinkOpensABrowserWindow) {
    frmChannel* window = joinRoom(QStringLiteral("Raum"));
    ASSERT_NE(window, nullptr);
    window->AddUserMessage(QStringLiteral("alice"),
                           QStringLiteral("siehe http://example.org/x bitte"));
    // No lines are added after this, so offsets taken from this copy hold for all three clicks.
    const QString text = window->transcript()->lines().plainText();
    // Two characters into "siehe", just outside the link: a click on ordinary text opens nothing.
    clickTranscriptAt(window, static_cast<int>(text.indexOf("siehe")) + 2, Qt::LeftButton);
    EXPECT_TRUE(browsers().isEmpty());
    clickTranscriptAt(window, static_cast<int>(text.indexOf("example")) + 2, Qt::LeftButton);
    ASSERT_EQ(browsers().size(), 1);
    // The browser window contains a fake web view that records its calls, so no page is loaded.
    const QStringList calls = browsers().at(0)->findChild<FakeWebView*>()->calls;
    EXPECT_TRUE(calls.contains(QStringLiteral("navigate http://example.org/x")))
        << calls.join(",").toStdString();
    clickTranscriptAt(window, static_cast<int>(text.indexOf("example")) + 4, Qt::LeftButton);
    EXPECT_EQ(browsers().size(), 2) << "each click opens a new browser window";
}

TEST_F(ChannelWindowTest, AutosaveWritesTheTranscriptToTheLogPath) {
    frmChannel* window = joinRoom(QStringLiteral("Raum"));
    ASSERT_NE(window, nullptr);
    const QString folder = App().ProgramFolder + QStringLiteral("/logs/channels/Raum");
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "created at Init";
    // The timer must run from the start, every 20000 ms. The test calls AutoSaveLog() itself
    // instead of waiting for it.
    EXPECT_TRUE(named<QTimer>(window, "tmrAutoSaveLog")->isActive());
    EXPECT_EQ(named<QTimer>(window, "tmrAutoSaveLog")->interval(), 20000);
    const QString name = window->LOGFileName();
    // The first two numbers never start with a zero: 7 fits, 07 does not. Dots are used between
    // the time parts as well, so the name contains no colon, which Windows does not allow in file
    // names.
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral("^[1-9]\\d?\\.[1-9]\\d?\\.\\d{4}-\\d{1,2}\\.\\d{1,2}\\.\\d{1,2}$"))
            .match(name)
            .hasMatch())
        << name.toStdString();

    window->AddUserMessage(QStringLiteral("alice"), QStringLiteral("Grüße"));
    window->AutoSaveLog();
    QFile file(folder + QLatin1Char('/') + name + QStringLiteral(".rtf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Byte for byte what a writer produces when it is given the whole transcript at once.
    EXPECT_EQ(file.readAll(), SavedRtf(window->transcript()->lines()));
    file.close();

    // The second save meets a file that already exists. The result must equal one written in one
    // go again, with nothing doubled and the trailer only at the end.
    window->AddUserMessage(QStringLiteral("bob"), QStringLiteral("zweite Zeile"));
    window->AutoSaveLog();
    EXPECT_EQ(window->LOGFileName(), name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), SavedRtf(window->transcript()->lines()));
    // The name stays the same for the life of the window, so repeated saves leave a single file
    // and no temporary ones beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{name + QStringLiteral(".rtf")});
}

TEST_F(ChannelWindowTest, MaximisingLaysOtherWindowsOverItAndRestoringPutsThemBack) {
    frmChannel* a = joinRoom(QStringLiteral("A"));
    frmChannel* b = joinRoom(QStringLiteral("B"));
    frmChannel* c = joinRoom(QStringLiteral("C"));
    ASSERT_TRUE(a && b && c);
    // The area is made large enough for the three rectangles set below.
    named<QMdiArea>(frame(), "mdiArea")->resize(900, 700);
    subWindowOf(a)->setGeometry(10, 10, 500, 350);
    subWindowOf(b)->setGeometry(40, 60, 520, 380);
    subWindowOf(c)->setGeometry(80, 90, 560, 400);
    // Taken after the geometry was set; these are the places that restoring must bring back.
    const QRect rectA = a->placement(), rectB = b->placement();

    subWindowOf(c)->showMaximized();
    // Anything but 0 means that the windows share one placement. Maximising one child switches
    // this on for all of them, so changing between rooms keeps the large size.
    EXPECT_NE(session().SharedPlacementMode, 0);
    const QRect maximised = c->placement();
    EXPECT_EQ(a->placement(), maximised);
    EXPECT_EQ(b->placement(), maximised);

    // Restoring c ends the sharing, and each window returns to its own rectangle rather than to
    // that of c.
    subWindowOf(c)->showNormal();
    EXPECT_EQ(session().SharedPlacementMode, 0);
    EXPECT_EQ(a->placement(), rectA);
    EXPECT_EQ(b->placement(), rectB);
    EXPECT_EQ(c->placement(), QRect(80, 90, 560, 400));
}

TEST_F(ChannelWindowTest, ResizeFollowsTheLayoutRules) {
    frmChannel* window = joinRoom(QStringLiteral("Raum"));
    ASSERT_NE(window, nullptr);
    window->resize(900, 600);
    // The expected places come from the same rule function, so this shows only that the window
    // applies it to all four controls. The numbers themselves are checked in the tests of the
    // layout rules.
    const ChannelLayout expected = ResizeChannel(ChannelDesignLayout(), QSize(900, 600));
    EXPECT_EQ(window->userList()->geometry(), expected.userList);
    EXPECT_EQ(window->transcriptView()->geometry(), expected.transcript);
    EXPECT_EQ(window->talkLine()->geometry(), expected.talkLine);
    EXPECT_EQ(named<QWidget>(window, "qbuQuickButtons")->geometry(), expected.quickButtons);
}

TEST_F(ChannelWindowTest, ControlsHaveAccessibleNames) {
    frmChannel* window = joinRoom(QStringLiteral("Raum"));
    ASSERT_NE(window, nullptr);
    // The casts give all elements one type, which a braced list in a range-based for needs.
    for (QWidget* widget :
         {static_cast<QWidget*>(window), static_cast<QWidget*>(window->transcriptView()),
          static_cast<QWidget*>(window->talkLine()), static_cast<QWidget*>(window->userList())}) {
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->text(QAccessible::Name).isEmpty()) << widget->metaObject()->className();
    }
}

}  // namespace
