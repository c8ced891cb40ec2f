/*
 * Checks the whois window from the server line to the widgets and back to the socket. An answer
 * for a nickname opens a window or refills the open one, an offline line empties it, and a refresh
 * sends a new query and, when asked, sends the page view to the profile address. The page view is
 * a fake that records its calls, so the tests compare addresses without loading a page. Windows
 * are found through the registry by nickname.
 */
#include "support/named.h"
#include "qtprinters.h"
#include "buildsettings.h"
#include "conversation/ctluserlist.h"
#include "web/frmwhois.h"
#include "windowsfixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

namespace {

class WhoisWindowTest : public WindowsTest {
protected:
    frmWhois* whois(const QString& nick) {
        // false means look up only, so a null result tells a test that no window is open for this
        // nickname.
        return dynamic_cast<frmWhois*>(registry().getWhoisWindow(nick, false));
    }
    static FakeWebView* viewOf(frmWhois* window) {
        // The cast is not checked at run time: it holds only as long as the windows under this
        // fixture are given a FakeWebView as their page view.
        return static_cast<FakeWebView*>(named<IWebView>(window, "webBrowser"));
    }
    static QStringList rooms(const frmWhois* window) {
        QStringList list;
        for (int i = 0; i < named<QListWidget>(window, "lstChannels")->count(); ++i) {
            list << named<QListWidget>(window, "lstChannels")->item(i)->text();
        }
        return list;
    }
    // What the page view is sent to, written the way the view reports it.
    static QString profileAddress(const QString& encodedNick, const QString& session) {
        // encodedNick must already be escaped, for example "J%F6rg%20%C4". Going through QUrl and
        // toString() gives the text the same form as the recorded call, which a plain joined
        // string might not have.
        const QUrl url(QStringLiteral("http://") + QString::fromLatin1(buildsettings::kWebHost) +
                       QStringLiteral("/info/index.php?show=whois&user=") + encodedNick +
                       QStringLiteral("&SessionID=") + session);
        return QStringLiteral("navigate ") + url.toString();
    }
    // The whois answer line; fields after the nickname and sub-code in protocol order.
    void answer(const QString& nick, const QString& fields) {
        server(QLatin1Char('-') + nick + QStringLiteral("#k#") + fields);
    }
};

// After "w" the fields are address, idle time, client, away, registered, server level, ignored,
// ignores you, and then the rooms. Here "1#0#5#0#1" means away, not registered, level 5, not
// ignored, ignores you. The level stands in the middle of the flags, so a shift by one field would
// show up in the checks.
TEST_F(WhoisWindowTest, AnswerOpensTheWindowAndFillsEveryField) {
    answer(QStringLiteral("bob"),
           QStringLiteral("w#10.0.0.7#65000#VelmoraQX 0.5.0a#1#0#5#0#1##lobby##talk"));
    frmWhois* window = whois(QStringLiteral("bob"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Whois bob");
    EXPECT_EQ(window->MyUser(), "bob");
    EXPECT_EQ(subWindowOf(window)->mdiArea(), named<QMdiArea>(frame(), "mdiArea"));
    const int tab = tabIndex(window);
    ASSERT_GE(tab, 0);
    EXPECT_EQ(taskbar().tabs().at(tab).iconKey, "whois");

    EXPECT_EQ(named<QLabel>(window, "lblNickname")->text(), "bob");
    EXPECT_EQ(named<QLabel>(window, "lblIP")->text(), "10.0.0.7");
    EXPECT_EQ(named<QLabel>(window, "lblIdle")->text(), "65000 Millisekunden");
    EXPECT_EQ(named<QLabel>(window, "lblClient")->text(), "VelmoraQX 0.5.0a");
    EXPECT_EQ(named<QLabel>(window, "lblServerlevel")->text(), "Serveroperator (5)");
    EXPECT_TRUE(named<QCheckBox>(window, "chkAway")->isChecked());
    EXPECT_FALSE(named<QCheckBox>(window, "chkRegistered")->isChecked());
    EXPECT_FALSE(named<QCheckBox>(window, "chkIgnored")->isChecked());
    EXPECT_TRUE(named<QCheckBox>(window, "chkIgnoresYou")->isChecked());
    // The line has no field for this box: the arrival of an answer is itself what marks the user
    // as online.
    EXPECT_TRUE(named<QCheckBox>(window, "chkOnline")->isChecked());
    EXPECT_EQ(rooms(window), (QStringList{"lobby", "talk"}));
    EXPECT_TRUE(socket->sentLines().isEmpty()) << "an unasked answer asks for nothing";

    // A second answer refills the same window: flags follow it, the room list is replaced.
    answer(QStringLiteral("bob"), QStringLiteral("w#10.0.0.8#0#Web#0#1#12#1#0#"));
    // The second line turns the four flags round and ends with an empty room field, so anything
    // left over from the first answer would be noticed.
    EXPECT_EQ(whois(QStringLiteral("bob")), window);
    EXPECT_EQ(named<QLabel>(window, "lblServerlevel")->text(), "Serveradministrator (12)");
    EXPECT_FALSE(named<QCheckBox>(window, "chkAway")->isChecked());
    EXPECT_TRUE(named<QCheckBox>(window, "chkRegistered")->isChecked());
    EXPECT_TRUE(named<QCheckBox>(window, "chkIgnored")->isChecked());
    EXPECT_FALSE(named<QCheckBox>(window, "chkIgnoresYou")->isChecked());
    EXPECT_TRUE(rooms(window).isEmpty());
}

// A screen reader reads each value as it is shown, not the name of its field.
TEST_F(WhoisWindowTest, ValuesAreReadAsTheyAreShown) {
    answer(QStringLiteral("bob"),
           QStringLiteral("w#10.0.0.7#65000#VelmoraQX 0.5.0a#1#0#5#0#1##lobby##talk"));
    frmWhois* window = whois(QStringLiteral("bob"));
    ASSERT_NE(window, nullptr);
    for (QLabel* label : {named<QLabel>(window, "lblNickname"), named<QLabel>(window, "lblIP"),
                          named<QLabel>(window, "lblIdle"), named<QLabel>(window, "lblClient"),
                          named<QLabel>(window, "lblServerlevel")}) {
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(item, nullptr);
        // Without this, an empty label with an empty accessible name would pass the comparison
        // below.
        ASSERT_FALSE(label->text().isEmpty());
        EXPECT_EQ(item->text(QAccessible::Name), label->text());
    }
}

TEST_F(WhoisWindowTest, ServerLevelNamesInTheWindow) {
    const QList<QPair<QString, QString>> cases = {
        {"0", "Normal (0)"},
        {"1", QStringLiteral("Temporärer Serveroperator (1)")},
        {"8", "Serveroperator (8)"},
        {"9", "Serveradministrator (9)"},
        {"-1", "-1"},
    };
    for (const auto& [level, caption] : cases) {
        SCOPED_TRACE(level.toStdString());
        // Every case uses the same nickname, so from the second one on the open window is refilled
        // and its caption has to change.
        answer(QStringLiteral("eve"),
               QStringLiteral("w#1.1.1.1#1#c#0#0#") + level + QStringLiteral("#0#0#"));
        ASSERT_NE(whois(QStringLiteral("eve")), nullptr);
        EXPECT_EQ(named<QLabel>(whois(QStringLiteral("eve")), "lblServerlevel")->text(), caption);
    }
}

TEST_F(WhoisWindowTest, OfflineAnswerEmptiesTheLiveDataButKeepsTheProfile) {
    // Every flag, the level and a room are set first, so that the empty state checked later can
    // only come from the offline line.
    answer(QStringLiteral("bob"), QStringLiteral("w#10.0.0.7#5#Client#1#1#3#1#1#lobby"));
    frmWhois* window = whois(QStringLiteral("bob"));
    ASSERT_NE(window, nullptr);
    window->RefreshData(true);
    // Remembered after the refresh, so the list already holds one navigation; an equal list at the
    // end shows that the offline line neither reloaded nor cleared the page.
    const QStringList viewCalls = viewOf(window)->calls;
    socket->takeSentLines();

    server(QStringLiteral("xbob#k"));
    EXPECT_FALSE(named<QCheckBox>(window, "chkOnline")->isChecked());
    EXPECT_EQ(named<QLabel>(window, "lblNickname")->text(), "bob");
    for (const QLabel* label :
         {named<QLabel>(window, "lblIP"), named<QLabel>(window, "lblIdle"),
          named<QLabel>(window, "lblClient"), named<QLabel>(window, "lblServerlevel")}) {
        EXPECT_TRUE(label->text().isEmpty()) << label->accessibleName().toStdString();
    }
    for (const QCheckBox* box :
         {named<QCheckBox>(window, "chkRegistered"), named<QCheckBox>(window, "chkAway"),
          named<QCheckBox>(window, "chkIgnored"), named<QCheckBox>(window, "chkIgnoresYou")}) {
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    }
    EXPECT_EQ(named<QListWidget>(window, "lstChannels")->count(), 0);
    EXPECT_EQ(viewOf(window)->calls, viewCalls);

    // An offline answer for a nickname without a window opens one in the offline state.
    server(QStringLiteral("xnobody#k"));
    ASSERT_NE(whois(QStringLiteral("nobody")), nullptr);
    EXPECT_EQ(named<QLabel>(whois(QStringLiteral("nobody")), "lblNickname")->text(), "nobody");
    EXPECT_FALSE(named<QCheckBox>(whois(QStringLiteral("nobody")), "chkOnline")->isChecked());
    // Offline answers to dialogs and client messages do not reach whois windows.
    server(QStringLiteral("xcarl#X"));
    // The code after the hash decides who gets the line: "k" belongs to whois windows, while "X"
    // opens none.
    EXPECT_EQ(whois(QStringLiteral("carl")), nullptr);
}

TEST_F(WhoisWindowTest, RefreshAsksAgainAndReloadsTheProfileOnlyWhenAsked) {
    // This line hands over the session id that the profile address carries later, so it has to
    // come before the refresh.
    server(QStringLiteral("dSess42"));
    answer(QStringLiteral("bob"), QStringLiteral("w#1.2.3.4#0#c#0#0#0#0#0#"));
    frmWhois* window = whois(QStringLiteral("bob"));
    ASSERT_NE(window, nullptr);
    socket->takeSentLines();

    window->RefreshData(true);
    EXPECT_EQ(socket->takeSentLines(), QStringList{"-bob#k#w"});
    // RefreshData(true) does both jobs: it sends the query and loads the page. The button below
    // sends the same query, but the number of recorded page calls stays at one.
    EXPECT_EQ(viewOf(window)->calls, QStringList{profileAddress("bob", "Sess42")});

    named<QPushButton>(window, "cmdRefresh")->click();
    EXPECT_EQ(socket->takeSentLines(), QStringList{"-bob#k#w"});
    EXPECT_EQ(viewOf(window)->calls.size(), 1) << "the button leaves the profile page alone";
    EXPECT_EQ(named<QPushButton>(window, "cmdRefresh")->text(), "&Aktualisieren");
    EXPECT_EQ(named<QPushButton>(window, "cmdRefresh")->toolTip(), "Aktualisieren");
}

TEST_F(WhoisWindowTest, UserMenuAndWhoisCommandOpenTheWindowWithDataAndProfile) {
    server(QStringLiteral("dSess42"));
    frmChannel* room = joinRoom(QStringLiteral("Raum"), QStringLiteral("0xme#0xJörg Ä"));
    ASSERT_NE(room, nullptr);

    // "profil" acts on the selected user of the channel window.
    const QPoint at = room->userList()->rowRect(1).center();
    QTest::mouseClick(room->userList(), Qt::LeftButton, {}, at);
    // The menu action works on the selection, so the test stops here if the click landed on
    // another row.
    ASSERT_EQ(room->SelectedUser(), QStringLiteral("Jörg Ä"));
    room->ProcessUserMenuAction(QStringLiteral("profil"), QString());
    frmWhois* window = whois(QStringLiteral("Jörg Ä"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(socket->takeSentLines(), QStringList{QStringLiteral("-Jörg Ä#k#w")});
    // The socket line carries the nickname as it is, but the address needs it escaped: "ö" becomes
    // %F6, the blank %20 and "Ä" %C4.
    EXPECT_EQ(viewOf(window)->calls, QStringList{profileAddress("J%F6rg%20%C4", "Sess42")});

    room->ProcessTalkMessage(QStringLiteral("/whois carl"));
    ASSERT_NE(whois(QStringLiteral("carl")), nullptr);
    EXPECT_EQ(socket->takeSentLines(), QStringList{"-carl#k#w"});
    EXPECT_EQ(viewOf(whois(QStringLiteral("carl")))->calls,
              QStringList{profileAddress("carl", "Sess42")});

    // The same nickname again finds the open window and refreshes it.
    room->ProcessTalkMessage(QStringLiteral("/whois carl"));
    // Two windows, one for Jörg Ä and one for carl: the repeated command adds no third. The second
    // page call below shows that the command reloads the profile too, unlike the refresh button.
    EXPECT_EQ(registry().whois.values().size(), 2);
    EXPECT_EQ(viewOf(whois(QStringLiteral("carl")))->calls.size(), 2);
}

TEST_F(WhoisWindowTest, HostileNicknameStaysInsideTheUserKey) {
    server(QStringLiteral("dSess42"));
    frmChannel* room = joinRoom(QStringLiteral("Raum"));
    ASSERT_NE(room, nullptr);
    room->ProcessTalkMessage(QStringLiteral("/whois x&SessionID=evil#/../admin"));
    frmWhois* window = whois(QStringLiteral("x&SessionID=evil#/../admin"));
    ASSERT_NE(window, nullptr);
    // Guards the first() call on the next line, which needs a recorded navigation.
    ASSERT_EQ(viewOf(window)->calls.size(), 1);
    const QUrl sent(viewOf(window)->calls.first().mid(QStringLiteral("navigate ").size()));
    EXPECT_EQ(sent.path(), "/info/index.php");
    EXPECT_FALSE(sent.hasFragment());
    const QUrlQuery query(sent);
    EXPECT_EQ(query.queryItems().size(), 3);
    // Full decoding works for this nickname because it is plain ASCII, where Windows-1252 and
    // UTF-8 use the same bytes.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded),
              QStringLiteral("x&SessionID=evil#/../admin"));
    // Asks for all values of the key, since a second SessionID added by the nickname would not
    // show when only the first is read.
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("SessionID")), QStringList{"Sess42"});
}

TEST_F(WhoisWindowTest, DoubleClickedRoomIsJoined) {
    answer(QStringLiteral("bob"), QStringLiteral("w#1.2.3.4#0#c#0#0#0#0#0#lobby#talk"));
    frmWhois* window = whois(QStringLiteral("bob"));
    ASSERT_NE(window, nullptr);
    QListWidget* list = named<QListWidget>(window, "lstChannels");
    // Item 1 is the second room, talk, so a join for the first room would not pass.
    const QPoint at = list->visualItemRect(list->item(1)).center();
    // A real double click: a click, then the second press arrives as the double click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    // The record is compared unfiltered: in this window the single click before the double click
    // sends nothing, unlike in the room list window, where it asks for the users.
    EXPECT_EQ(socket->takeSentLines(), QStringList{"+talk#a"});
}

TEST_F(WhoisWindowTest, ClosingRemovesTheWindowFromRegistryAndTaskBar) {
    answer(QStringLiteral("bob"), QStringLiteral("w#1.2.3.4#0#c#0#0#0#0#0#"));
    frmWhois* window = whois(QStringLiteral("bob"));
    ASSERT_NE(window, nullptr);
    ASSERT_GE(tabIndex(window), 0);
    const int tabsBefore = int(taskbar().tabs().size());
    subWindowOf(window)->close();
    // Runs the deferred deletion that would otherwise wait for an event loop. The window pointer
    // must not be used after this, so the checks go through the registry.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(whois(QStringLiteral("bob")), nullptr);
    EXPECT_EQ(int(taskbar().tabs().size()), tabsBefore - 1);

    answer(QStringLiteral("bob"), QStringLiteral("w#1.2.3.4#0#c#0#0#0#0#0#"));
    EXPECT_NE(whois(QStringLiteral("bob")), nullptr) << "a later answer opens a new window";
}

TEST_F(WhoisWindowTest, MarkupInChatDataIsShownAsText) {
    // The markup sits in the nickname, the address and the client field, which are text chosen
    // outside this program.
    answer(QStringLiteral("<b>x</b>"), QStringLiteral("w#<i>ip</i>#0#<img src=a>#0#0#0#0#0#"));
    frmWhois* window = whois(QStringLiteral("<b>x</b>"));
    ASSERT_NE(window, nullptr);
    for (const QLabel* label :
         {named<QLabel>(window, "lblNickname"), named<QLabel>(window, "lblIP"),
          named<QLabel>(window, "lblClient")}) {
        // A label left on automatic format would guess from the content and render "<b>x</b>" as
        // bold. text() returns the string as set in either format, so this check is the one that
        // shows the markup is not rendered.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    EXPECT_EQ(named<QLabel>(window, "lblClient")->text(), "<img src=a>");
}

TEST_F(WhoisWindowTest, LayoutFollowsTheWindowSize) {
    answer(QStringLiteral("bob"), QStringLiteral("w#1.2.3.4#0#c#0#0#0#0#0#"));
    frmWhois* window = whois(QStringLiteral("bob"));
    ASSERT_NE(window, nullptr);
    window->resize(700, 500);
    // The same 15 units to the pixel as in the room list test. For 700 x 500, w is 10620 and h is
    // 7980, so the page is (10620 - 2730) / 15 = 526 wide and (7980 - 2670) / 15 = 354 high, and
    // the refresh button sits at y = 465.
    const int w = 700 * 15 + 120;
    const int h = 500 * 15 + 480;
    const QWidget* page = viewOf(window)->widget();
    EXPECT_EQ(page->size(), QSize((w - 2730) / 15, (h - 2670) / 15));
    EXPECT_EQ(named<QPushButton>(window, "cmdRefresh")->y(), (h - 1005) / 15);
    EXPECT_EQ(named<QListWidget>(window, "lstChannels")->height(), (h - 3525) / 15);
    // The list lies inside another widget that grows with it: 322 pixels for the parent against
    // 297 for the list, a constant difference of 25.
    EXPECT_EQ(named<QListWidget>(window, "lstChannels")->parentWidget()->height(), (h - 3150) / 15);
}

}  // namespace
