/*
 * Drives the room list window from both ends: server lines go in through server(), clicks and keys
 * through Qt's test functions, and the tests compare what the widgets show with what the socket
 * recorded as sent. Selecting a room sends a request and marks the session as waiting; the next
 * user list answer fills the window and clears that mark. takeSentLines() hands over the recorded
 * lines and empties the record, so a test calls it before a step whose output it wants to see
 * alone.
 */
#include "support/named.h"
#include "qtprinters.h"
#include "conversation/ctluserlist.h"
#include "mainwindow/frmchannellist.h"
#include "mainwindow/roomlistrules.h"
#include "windowsfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Rooms in the server's order: deliberately not alphabetical, one highlighted in the middle,
// one with a field 2 that is neither "0" nor "1".
const QString kRoomList = QStringLiteral(
    "l\x0b"
    "Zoo#12#0#zora#Tiere aller Art#http://zoo.example/\x0b"
    "Lobby#42#1#admin#Willkommen#http://lobby.example/\x0b"
    "Ecke#-3#yes#ed#Thema#");

// The helpers look the window up anew on each call instead of keeping it in a member, because
// closing the window ends it and a later answer makes another one.
class RoomListWindowTest : public WindowsTest {
protected:
    frmChannelList* rooms() {
        // With false the call only looks for the window: the result is null until a room list
        // answer has opened one, and dynamic_cast passes that null on.
        return dynamic_cast<frmChannelList*>(windows->roomListWindow(false));
    }

    frmChannelList* showRooms() {
        server(kRoomList);
        frmChannelList* window = rooms();
        // An ASSERT macro needs a function that returns void, so a missing window is reported here
        // with EXPECT and each caller stops with its own ASSERT_NE.
        EXPECT_NE(window, nullptr);
        return window;
    }

    static QStringList rowTexts(const QTreeWidgetItem* item) {
        QStringList texts;
        for (int i = 0; i < item->columnCount(); ++i) {
            texts << item->text(i);
        }
        return texts;
    }

    static QList<QPair<QString, int>> users(const frmChannelList* window) {
        QList<QPair<QString, int>> list;
        const UserListModel& model = window->userList()->model();
        // The model counts its entries from 1, so the loop runs up to and including count().
        for (int i = 1; i <= model.count(); ++i) {
            list.append({model.entry(i).name, model.entry(i).level});
        }
        return list;
    }

    // On the room's name: the row is wider than the view.
    static QPoint roomPoint(QTreeWidget* view, int row) {
        // visualItemRect() answers in viewport coordinates, which is why the clicks go to
        // view->viewport() and not to the view. The centre of a row that is too wide could lie
        // outside the visible part, so x stays 10 pixels from the left edge.
        const QRect rect = view->visualItemRect(view->topLevelItem(row));
        return {rect.left() + 10, rect.center().y()};
    }
    void clickRoom(frmChannelList* window, int row) {
        QTreeWidget* view = named<QTreeWidget>(window, "lviChannels");
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, roomPoint(view, row));
    }
};

TEST_F(RoomListWindowTest, RoomsButtonAsksAndTheAnswerOpensTheFilledWindow) {
    EXPECT_EQ(windows->roomListWindow(false), nullptr);
    frame()->toolAction(QStringLiteral("channels"))->trigger();
    // Taking the line here also empties the record, which the last check of this test relies on.
    EXPECT_EQ(socket->takeSentLines(), QStringList{"l"});

    frmChannelList* window = showRooms();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isShown());
    EXPECT_EQ(window->windowTitle(), "Raumliste");
    EXPECT_EQ(subWindowOf(window)->mdiArea(), named<QMdiArea>(frame(), "mdiArea"));
    // The frame keeps the window's own opening size instead of shrinking it to nothing.
    EXPECT_EQ(window->size(), RoomListOpenSize());
    const int tab = tabIndex(window);
    // Must stop the test on failure: tab is the index for at() on the next line, and a negative
    // one is out of range.
    ASSERT_GE(tab, 0);
    EXPECT_EQ(taskbar().tabs().at(tab).iconKey, "explorer");

    QTreeWidget* view = named<QTreeWidget>(window, "lviChannels");
    QStringList headers;
    for (int i = 0; i < view->columnCount(); ++i) headers << view->headerItem()->text(i);
    EXPECT_EQ(headers, (QStringList{"Raum", "Benutzer", "Thema", "HomePage", "Besitzer"}));

    ASSERT_EQ(view->topLevelItemCount(), 3);
    EXPECT_EQ(rowTexts(view->topLevelItem(0)),
              (QStringList{"Zoo", "12", "Tiere aller Art", "http://zoo.example/", "zora"}));
    EXPECT_EQ(rowTexts(view->topLevelItem(1)),
              (QStringList{"Lobby", "42", "Willkommen", "http://lobby.example/", "admin"}));
    // The line ends in "#", so the home page is empty but the cell still exists, and the count of
    // -3 is shown as it came.
    EXPECT_EQ(rowTexts(view->topLevelItem(2)), (QStringList{"Ecke", "-3", "Thema", "", "ed"}));

    QStringList names;
    for (int i = 0; i < window->channelBox()->count(); ++i)
        names << window->channelBox()->itemText(i);
    EXPECT_EQ(names, (QStringList{"Zoo", "Lobby", "Ecke"})) << "the server's order, unsorted";
    EXPECT_EQ(window->usersLabel()->text(), "Benutzer im Raum:");
    EXPECT_TRUE(socket->sentLines().isEmpty()) << "nothing selected: no user list asked for";
}

TEST_F(RoomListWindowTest, HighlightedRoomsBoldOthersGrey) {
    frmChannelList* window = showRooms();
    ASSERT_NE(window, nullptr);
    struct Row {
        int index;
        bool bold;
    };
    const QColor grey(138, 138, 138);
    // Row 2 carries "yes" in the highlight field: only "1" makes a room bold, and other text
    // counts the same as "0".
    for (const Row row : {Row{0, false}, Row{1, true}, Row{2, false}}) {
        const QTreeWidgetItem* item =
            named<QTreeWidget>(window, "lviChannels")->topLevelItem(row.index);
        SCOPED_TRACE(item->text(0).toStdString());
        EXPECT_EQ(item->font(0).bold(), row.bold);
        if (row.bold) {
            EXPECT_NE(item->foreground(0).color(), grey);
        } else {
            EXPECT_EQ(item->foreground(0).color(), grey);
        }
    }
}

TEST_F(RoomListWindowTest, ClickedRoomAsksForItsUsersAndShowsTheAnswer) {
    frmChannelList* window = showRooms();
    ASSERT_NE(window, nullptr);
    clickRoom(window, 1);
    EXPECT_EQ(socket->takeSentLines(), QStringList{"+Lobby#j"});
    EXPECT_EQ(window->channelBox()->currentText(), "Lobby");
    // The flag is what lets the window take the next user list; the answer below uses it up.
    EXPECT_TRUE(session().RoomUsersRequested);

    server(QStringLiteral("+Lobby#j#3#3xcarl#0xanna#9xboss"));
    EXPECT_FALSE(session().RoomUsersRequested);
    // Each entry is the level, an "x" and the name, so "3xcarl" gives carl with level 3. The line
    // has carl, anna, boss; the model returns them sorted by name.
    EXPECT_EQ(users(window), (QList<QPair<QString, int>>{{"anna", 0}, {"boss", 9}, {"carl", 3}}));
    EXPECT_EQ(window->usersLabel()->text(), "3 Benutzer im Raum:");

    // A refill keeps the selected room and asks for its users again.
    server(kRoomList);
    EXPECT_EQ(named<QTreeWidget>(window, "lviChannels")->currentItem()->text(0), "Lobby");
    EXPECT_EQ(socket->takeSentLines(), QStringList{"+Lobby#j"});
    EXPECT_EQ(rooms(), window) << "one room list window, refilled in place";
}

TEST_F(RoomListWindowTest, UserListAnswersEndAtTheFirstEmptyEntry) {
    frmChannelList* window = showRooms();
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* line;
        QList<QPair<QString, int>> users;
        const char* label;
    };
    // The count in the line is an upper limit, and the label shows the entries taken, not the
    // count announced. "3#1xbert##0xcleo" announces three but stops at the empty entry after bert,
    // so the label says 1; "2#0xdora#2xemil#0xextra" stops after two and leaves extra out.
    const QList<Case> cases = {
        {"+Zoo#j#0#", {}, "0 Benutzer im Raum:"},
        {"+Zoo#j#3#1xbert##0xcleo", {{"bert", 1}}, "1 Benutzer im Raum:"},
        {"+Zoo#j#2#0xdora#2xemil#0xextra", {{"dora", 0}, {"emil", 2}}, "2 Benutzer im Raum:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each answer uses up the request, so every case has to click the room again before its
        // line is fed in.
        clickRoom(window, 0);
        socket->takeSentLines();
        server(QString::fromUtf8(c.line));
        EXPECT_EQ(users(window), c.users);
        EXPECT_EQ(window->usersLabel()->text(), c.label);
    }
}

TEST_F(RoomListWindowTest, UsersOfAJoinedRoomReachItsChannelWindowToo) {
    frmChannel* channelWindow = joinRoom(QStringLiteral("Lobby"));
    ASSERT_NE(channelWindow, nullptr);
    frmChannelList* window = showRooms();
    ASSERT_NE(window, nullptr);
    clickRoom(window, 1);
    // Drops the lines sent so far, the user list request among them; this test looks only at where
    // the answers arrive.
    socket->takeSentLines();
    server(QStringLiteral("+Lobby#j#2#0xme#4xfritz"));
    EXPECT_EQ(users(window), (QList<QPair<QString, int>>{{"fritz", 4}, {"me", 0}}));
    EXPECT_EQ(channelWindow->userList()->getUserLevel(QStringLiteral("fritz")), 4);

    // Unasked user lists go to the channel window only.
    server(QStringLiteral("+Lobby#j#1#0xme"));
    // The second list holds one user, so a size that is still 2 shows that the room list window
    // did not take it: the first answer had already cleared the request.
    EXPECT_EQ(users(window).size(), 2);
}

TEST_F(RoomListWindowTest, JoiningSendsTheJoinLineForTheNamedRoom) {
    frmChannelList* window = showRooms();
    ASSERT_NE(window, nullptr);

    // Double click on a room: its name goes into the box and the join goes out.
    QTreeWidget* view = named<QTreeWidget>(window, "lviChannels");
    // A real double click: a click, then the second press arrives as the double click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, roomPoint(view, 2));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, roomPoint(view, 2));
    // The single click selects the room and so also asks for its users with a "#j" line. The
    // filter leaves the joins, and comparing with a one-element list also proves that the double
    // click joins just once.
    EXPECT_EQ(socket->takeSentLines().filter(QStringLiteral("#a")), QStringList{"+Ecke#a"});

    // A name that is not in the list is joined all the same, by button and by Enter.
    window->channelBox()->setEditText(QStringLiteral("Geheim"));
    named<QPushButton>(window, "cmdJoin")->click();
    QTest::keyClick(window->channelBox(), Qt::Key_Return);  // focus sits on the box
    // The button leaves the name in the box, so Enter sends the same join a second time.
    EXPECT_EQ(socket->takeSentLines(), (QStringList{"+Geheim#a", "+Geheim#a"}));
    EXPECT_TRUE(window->isShown()) << "the window stays open";

    named<QPushButton>(window, "cmdRefresh")->click();
    EXPECT_EQ(socket->takeSentLines(), QStringList{"l"});
}

// The box lists the rooms, but a typed name is joined as typed: "Lo" is not "Lobby".
TEST_F(RoomListWindowTest, TypedRoomNameIsJoinedAsTyped) {
    frmChannelList* window = showRooms();
    ASSERT_NE(window, nullptr);
    socket->takeSentLines();
    QComboBox* box = window->channelBox();
    // Completion only runs in a box that has the focus, as a user's has.
    box->window()->activateWindow();
    box->setFocus();
    // Activation is asynchronous: without the wait the keys could arrive before the box has the
    // focus, completion would not run, and the test would pass without testing anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(box->window()));
    // Starts from an empty edit line, so that the two letters typed next are the whole text.
    box->clearEditText();
    QTest::keyClicks(box, QStringLiteral("Lo"));
    EXPECT_EQ(box->currentText(), QStringLiteral("Lo"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(socket->takeSentLines(), QStringList{"+Lo#a"});
}

TEST_F(RoomListWindowTest, ControlsKeepTheirNamesAndFollowTheWindowSize) {
    frmChannelList* window = showRooms();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(named<QPushButton>(window, "cmdJoin")->text(), "&Betreten");
    EXPECT_TRUE(named<QPushButton>(window, "cmdJoin")->font().bold());
    EXPECT_TRUE(named<QPushButton>(window, "cmdJoin")->isDefault());
    EXPECT_EQ(named<QPushButton>(window, "cmdRefresh")->text(), "&Aktualisieren");
    EXPECT_FALSE(named<QTreeWidget>(window, "lviChannels")->accessibleName().isEmpty());
    EXPECT_FALSE(window->userList()->accessibleName().isEmpty());
    EXPECT_FALSE(window->channelBox()->accessibleName().isEmpty());

    window->resize(900, 600);
    // The expected geometry is worked out in units of 15 to the pixel and divided back. For 900 x
    // 600, w is 13620 and h is 9480, so the room list is (13620 - 2415) / 15 = 747 wide and (9480
    // - 1065) / 15 = 561 high, and the join button sits at (754, 568).
    const int w = 900 * 15 + 120;
    const int h = 600 * 15 + 480;
    EXPECT_EQ(named<QTreeWidget>(window, "lviChannels")->width(), (w - 2415) / 15);
    EXPECT_EQ(named<QTreeWidget>(window, "lviChannels")->height(), (h - 1065) / 15);
    EXPECT_EQ(window->userList()->x(), (w - 2310) / 15);
    EXPECT_EQ(window->userList()->height(), (h - 1545) / 15);
    EXPECT_EQ(named<QPushButton>(window, "cmdJoin")->geometry().topLeft(),
              QPoint((w - 2310) / 15, (h - 960) / 15));
    EXPECT_EQ(named<QPushButton>(window, "cmdRefresh")->geometry().topLeft(),
              QPoint((w - 4470) / 15, (h - 960) / 15));
    EXPECT_EQ(window->channelBox()->y(), (h - 960) / 15);

    // Too small for the rules: the sizes that would be negative stay as they were.
    const QSize listBefore = named<QTreeWidget>(window, "lviChannels")->size();
    // At 20 x 20, w would be 420 and h 780, so both w - 2415 and h - 1065 fall below zero.
    window->resize(20, 20);
    EXPECT_EQ(named<QTreeWidget>(window, "lviChannels")->size(), listBefore);
}

TEST_F(RoomListWindowTest, ClosedWindowLeavesItsTabAndTheNextAnswerOpensANewOne) {
    frmChannelList* window = showRooms();
    ASSERT_NE(window, nullptr);
    const int tabsBefore = int(taskbar().tabs().size());
    subWindowOf(window)->close();
    // Deferred deletions wait for an event loop, which does not run between these lines, so they
    // are delivered by hand. From here on the window pointer must not be used; the test goes
    // through rooms() again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(windows->roomListWindow(false), nullptr);
    EXPECT_EQ(int(taskbar().tabs().size()), tabsBefore - 1);

    server(kRoomList);
    ASSERT_NE(rooms(), nullptr);
    EXPECT_EQ(named<QTreeWidget>(rooms(), "lviChannels")->topLevelItemCount(), 3);
}

TEST_F(RoomListWindowTest, EmptyRoomListShowsNoRooms) {
    // A bare "l" has no room entries after it, yet it still opens the window, with both the list
    // and the box empty.
    server(QStringLiteral("l"));
    ASSERT_NE(rooms(), nullptr);
    EXPECT_EQ(named<QTreeWidget>(rooms(), "lviChannels")->topLevelItemCount(), 0);
    EXPECT_EQ(rooms()->channelBox()->count(), 0);
    EXPECT_TRUE(socket->sentLines().isEmpty());
}

}  // namespace
