/*
 * Checks the way from the server to the user: an event or a raw server line goes into the client,
 * and the resulting window calls are read back from the journal. Single events are covered by the
 * table kRoutes; the tests after it look at the login window, the lists kept in the session, the
 * debug console, the keep-alive and the log file. The last group drives a clock by hand to check
 * how many windows the server may open unasked, while those the user asks for still open. Most
 * tests drain the journal just before the step they measure, because setting up writes lines as
 * well.
 */
#include "support/named.h"
#include "app/misc.h"
#include "session/windowregistry.h"
#include "session/sessionrouter.h"
#include "session/windowquota.h"
#include "sessionfixture.h"

#include <QFile>

#include <functional>

namespace {

struct Route {
    // Shown on failure and used as the end of the test's name, so it must be unique and free of
    // blanks and punctuation.
    const char* name;
    QStringList openFirst;  // channel windows open before the event
    // Emits the client's signal directly, so these rows test the routing alone and no server line
    // is parsed.
    std::function<void(clsQuorvix&)> raise;
    QStringList expected;
};

void PrintTo(const Route& route, std::ostream* os) {
    *os << route.name;
}

// SessionTest is already a test fixture, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class RouterTableTest : public SessionTest, public ::testing::WithParamInterface<Route> {};

// Each row: the event, then every window operation it must cause, in order. "create" rows open
// the window when it is missing; "if open" rows do nothing without it.
const Route kRoutes[] = {
    {"MessageOpensRoom",
     {},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::ChannelMessage{"Lobby", "anna", "Hallo #1"});
     },
     {"factory.createChannelWindow(Lobby)", "channel(Lobby).AddUserMessage(anna|Hallo #1)"}},
    {"MessageFindsRoomInOtherCase",
     {"lobby"},
     [](clsQuorvix& c) {
         // The window was opened as lobby and is found for LOBBY. The journal shows the spelling
         // it was opened with, and no second window is created.
         emit c.EventReceived(srv::ChannelMessage{"LOBBY", "anna", "x"});
     },
     {"channel(lobby).AddUserMessage(anna|x)"}},
    {"Join",
     {},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::ChannelJoined{"R", "bob"});
     },
     {"factory.createChannelWindow(R)", "channel(R).AddJoinMessage(bob)"}},
    {"LeaveOfOther",
     {"R"},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::ChannelLeft{"R", "bob"});
     },
     {"channel(R).AddLeaveMessage(bob)"}},
    {"LeaveOfSelfShowsNothing",
     {"R"},
     [](clsQuorvix& c) {
         // Ich is the name the test body logs in with, so this is the user's own departure.
         emit c.EventReceived(srv::ChannelLeft{"R", "Ich"});
     },
     {}},
    {"LeaveOfSelfIsCaseSensitive",
     {"R"},
     [](clsQuorvix& c) {
         // Nicknames are compared exactly, unlike room names: ich is somebody else when the login
         // name is Ich.
         emit c.EventReceived(srv::ChannelLeft{"R", "ich"});
     },
     {"channel(R).AddLeaveMessage(ich)"}},
    {"JoinUserList",
     {},
     [](clsQuorvix& c) {
         // The count and the list text reach the window unparsed. This list comes with the user's
         // own join, so it may open the room.
         emit c.EventReceived(srv::ChannelJoinUserList{"R", 2, "00anna#11bob"});
     },
     {"factory.createChannelWindow(R)", "channel(R).DisplayUserList(2|00anna#11bob)"}},
    {"RequestedUserListIfOpen",
     {"R"},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::ChannelUserList{"R", 1, "00anna"});
     },
     {"channel(R).DisplayUserList(1|00anna)"}},
    {"RequestedUserListWithoutWindowIsDropped",
     {},
     [](clsQuorvix& c) {
         // In contrast to the list that comes with a join, a requested one does not open a room
         // that is closed.
         emit c.EventReceived(srv::ChannelUserList{"R", 1, "00anna"});
     },
     {}},
    {"LevelChange",
     {},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::ChannelUserLevelChanged{"R", "bob", "anna", 3});
     },
     {"factory.createChannelWindow(R)", "channel(R).UserLevelChanged(bob|anna|3)"}},
    {"Kick",
     {"R"},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::ChannelKicked{"R", "bob", "anna"});
     },
     {"channel(R).AddWarningMessage(bob wurde von anna gekickt)"}},
    {"Mute",
     {"R"},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::ChannelMuted{"R", "bob", "anna"});
     },
     {"channel(R).AddWarningMessage(bob wurde von anna stummgestellt)"}},
    {"Demute",
     {"R"},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::ChannelDeMuted{"R", "bob", "anna"});
     },
     {"channel(R).AddWarningMessage(bob wurde von anna entmuted)"}},
    {"Ban",
     {"R"},
     [](clsQuorvix& c) {
         // The address follows the name in brackets; lifting a ban, in the next row, names the
         // address alone.
         emit c.EventReceived(srv::ChannelBanned{"R", "bob", "anna", "10.0.0.7"});
     },
     {"channel(R).AddWarningMessage(bob (10.0.0.7) wurde von anna gebannt)"}},
    {"Deban",
     {"R"},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::ChannelIPDebanned{"R", "10.0.0.7", "anna"});
     },
     {"channel(R).AddWarningMessage(10.0.0.7 wurde von anna entbannt)"}},
    {"Hidden",
     {"R"},
     [](clsQuorvix& c) {
         // The flag picks the wording: true gives unsichtbar, false gives sichtbar.
         emit c.EventReceived(srv::ChannelHidden{"R", "anna", true});
     },
     {"channel(R).AddWarningMessage(Dieser Raum wurde durch anna unsichtbar gemacht)"}},
    {"Visible",
     {"R"},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::ChannelHidden{"R", "anna", false});
     },
     {"channel(R).AddWarningMessage(Dieser Raum wurde durch anna sichtbar gemacht)"}},
    {"KickOpensRoom",
     {},
     [](clsQuorvix& c) {
         // Warnings of this kind also open the room when it is closed, so the factory line comes
         // first.
         emit c.EventReceived(srv::ChannelKicked{"R", "bob", "anna"});
     },
     {"factory.createChannelWindow(R)",
      "channel(R).AddWarningMessage(bob wurde von anna gekickt)"}},
    {"BanListIfOpen",
     {"R"},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::BanList{"R", "1.2.3.4#x"});
     },
     {"channel(R).ShowBanlist(1.2.3.4#x)"}},
    {"BanListWithoutWindowIsDropped",
     {},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::BanList{"R", "x"});
     },
     {}},
    {"JoinFailedForbidden1",
     {},
     [](clsQuorvix& c) {
         // Codes 1 and 5 share one text, 3 and 4 have their own, and 2 stays silent. None of them
         // opens a window for the room.
         emit c.EventReceived(srv::ChannelJoinFailed{"R", 1});
     },
     {"main.AddLogEntry(Verbotener Raum)"}},
    {"JoinFailedForbidden5",
     {},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::ChannelJoinFailed{"R", 5});
     },
     {"main.AddLogEntry(Verbotener Raum)"}},
    {"JoinFailed3",
     {},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::ChannelJoinFailed{"R", 3});
     },
     {"main.AddLogEntry(Join fehlgeschlagen)"}},
    {"JoinFailedFull",
     {},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::ChannelJoinFailed{"R", 4});
     },
     {"main.AddLogEntry(Raum ist voll)"}},
    {"JoinFailedOtherCode",
     {},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::ChannelJoinFailed{"R", 2});
     },
     {}},
    {"PrivateMessage",
     {},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::PrivateMessageReceived{"anna", "hi"});
     },
     {"factory.createDialogWindow(anna)", "dialog(anna).AddUserMessage(anna|hi)"}},
    {"PrivateMessageDeliveredShowsOwnName",
     {},
     [](clsQuorvix& c) {
         // The window is chosen by the other person's name, but the line appears under the user's
         // own, here Ich.
         emit c.EventReceived(srv::PrivateMessageDelivered{"anna", "hi"});
     },
     {"factory.createDialogWindow(anna)", "dialog(anna).AddUserMessage(Ich|hi)"}},
    {"Away",
     {},
     [](clsQuorvix& c) {
         // SetUserState takes offline first and away second: being away gives 0|1, being offline
         // 1|0.
         emit c.EventReceived(srv::UserIsAway{"anna", "h"});
     },
     {"factory.createDialogWindow(anna)", "dialog(anna).SetUserState(0|1)"}},
    {"OfflineFromDialog",
     {},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::UserIsOffline{"anna", "h"});
     },
     {"factory.createDialogWindow(anna)", "dialog(anna).SetUserState(1|0)"}},
    {"OfflineFromWhois",
     {},
     [](clsQuorvix& c) {
         // The second field tells where the question came from: h answers into the dialog, k into
         // the whois window, and another value such as X is dropped.
         emit c.EventReceived(srv::UserIsOffline{"anna", "k"});
     },
     {"factory.createWhoisWindow(anna)", "whois(anna).UserIsOffline()"}},
    {"OfflineOtherSource",
     {},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::UserIsOffline{"anna", "X"});
     },
     {}},
    {"Whois",
     {},
     [](clsQuorvix& c) {
         // The fields are passed on in the order received; the journal writes true as 1 and false
         // as 0, so true, false, 5, true, false reads 1|0|5|1|0.
         emit c.EventReceived(srv::WhoIsInfo{"anna", "t", "1.2.3.4", 61, "VelmoraQX", true, false,
                                             5, true, false, "#a#b"});
     },
     {"factory.createWhoisWindow(anna)",
      "whois(anna).ShowData(anna|t|1.2.3.4|61|VelmoraQX|1|0|5|1|0|#a#b)"}},
    {"IgnoreInRoom",
     {"R"},
     [](clsQuorvix& c) {
         // The tag is chan followed by the room name, so chanR points to room R. The log entry is
         // written in any case, the warning only if that room is open.
         emit c.EventReceived(srv::UserIgnored{"bob", "chanR"});
     },
     {"main.AddLogEntry(bob ignoriert)", "channel(R).AddWarningMessage(bob wird jetzt ignoriert)"}},
    {"IgnoreInClosedRoomOnlyLogs",
     {},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::UserIgnored{"bob", "chanR"});
     },
     {"main.AddLogEntry(bob ignoriert)"}},
    {"IgnoreOtherTagOnlyLogs",
     {"R"},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::UserIgnored{"bob", "xyz"});
     },
     {"main.AddLogEntry(bob ignoriert)"}},
    {"UnignoreInRoom",
     {"R"},
     [](clsQuorvix& c) {
         emit c.EventReceived(srv::UserUnIgnored{"bob", "chanR"});
     },
     {"main.AddLogEntry(bob deignoriert)",
      "channel(R).AddWarningMessage(bob wird nicht mehr ignoriert)"}},
    {"FloodToEveryRoomThenLog",
     {"A", "B"},
     [](clsQuorvix& c) { emit c.EventReceived(srv::FloodprotectionTriggered{}); },
     {"channel(A).AddWarningMessage(Floodschutz ausgelöst)",
      "channel(B).AddWarningMessage(Floodschutz ausgelöst)", "main.AddLogEntry(Floodschutz!)"}},
    {"ImportantToEveryRoom",
     {"A"},
     [](clsQuorvix& c) {
         // Only room A is open, so a single line is expected. What happens with no window at all
         // is tested separately further down.
         emit c.EventReceived(srv::ImportantMessage{"Admin", "Neustart"});
     },
     {"channel(A).AddImportantMessage(Admin|Neustart)"}},
    {"EchoWordOpensPopup",
     {},
     [](clsQuorvix& c) { emit c.EventReceived(srv::EchoReceived{"wHaus"}); },
     {"factory.createWordInfoWindow()", "wordinfo.InitWithoutData(Haus)"}},
    {"KeepAliveEchoOpensNothing",
     {},
     [](clsQuorvix& c) { emit c.EventReceived(srv::EchoReceived{"p"}); },
     {}},
    {"FriendIn",
     {},
     [](clsQuorvix& c) { emit c.EventReceived(srv::FriendLoggedIn{"anna"}); },
     {"main.AddLogEntry(Login: anna)"}},
    {"FriendOut",
     {},
     [](clsQuorvix& c) { emit c.EventReceived(srv::FriendLoggedOut{"anna"}); },
     {"main.AddLogEntry(Logout: anna)"}},
    {"ServerLevel",
     {},
     [](clsQuorvix& c) { emit c.ServerLevelChanged(5); },
     {"main.AddLogEntry(Serverlevel 5)"}},
    {"ServerLevelZeroLogsNothing", {}, [](clsQuorvix& c) { emit c.ServerLevelChanged(0); }, {}},
    {"IgnoredEvents",
     {"R"},
     [](clsQuorvix& c) {
         // Four events share this row, and none of them may write a line even though their room is
         // open.
         emit c.EventReceived(srv::ChannelJoinInformation{"R", "t", "h"});
         emit c.EventReceived(srv::NotInChannel{"R"});
         emit c.EventReceived(srv::ServerTime{5});
         emit c.EventReceived(srv::ServerInfo{"x"});
     },
     {}},
};

TEST_P(RouterTableTest, RoutesEventToWindowOperations) {
    // The rows on leaving and on delivered messages rely on exactly this name and spelling.
    logIn(QStringLiteral("Ich"));
    for (const QString& room : GetParam().openFirst) {
        ASSERT_NE(ruvadov->registry().getChannelWindow(room, true), nullptr);
    }
    // Logging in and opening the rooms have written lines too; without this they would stand
    // before the expected ones.
    journal.take();
    GetParam().raise(*client);
    EXPECT_EQ(journal.take(), GetParam().expected);
    // No row may raise a message box, whatever it writes to the windows.
    EXPECT_TRUE(services.boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, RouterTableTest, ::testing::ValuesIn(kRoutes),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(SessionTest, LoginErrorTextsPerCode) {
    const std::pair<qint16, const char*> rows[] = {
        {1, "Server ist nicht erreichbar!"},
        {2, "Nickname ist zu kurz!"},
        {3, "Nickname ist zu lang!"},
        {4, "Verbotener Nickname!"},
        {5, "Nickname wird bereits verwendet!"},
        {6, "Sie sind gebannt!"},
        {7, "Login fehlgeschlagen!"},
        {8, "Falsches Passwort!"},
        {9, "Login fehlgeschlagen!"},
    };
    for (const auto& [code, text] : rows) {
        // Puts the window into the state of a running login before each code, so the checks show
        // that every single error unlocks it again.
        login->EnableControls(false);
        login->setProgressVisible(true);
        emit client->LoginError(code);
        const auto& s = login->state();
        // Codes 7 and 9 share the general text, the others have their own. The code is printed
        // with a failure to name the row.
        EXPECT_EQ(s.status, QString::fromUtf8(text)) << code;
        EXPECT_TRUE(s.inputsEnabled && !s.cancelLoginVisible && !s.progressVisible && s.visible);
    }
}

TEST_F(SessionTest, LoggedInHidesLoginShowsMainAndAsksServer) {
    client->Login(QStringLiteral("h"), 1, QStringLiteral("Ich"), QString());
    socket->acceptConnection();
    socket->serverSendLine(QStringLiteral("&"));
    socket->serverSendLine(QStringLiteral("@1000"));
    // Both the handshake lines and the journal are drained here, so that everything compared below
    // is caused by the final login line.
    socket->takeSentLines();
    journal.take();
    socket->serverSendLine(QStringLiteral("]ICH#x#1"));
    EXPECT_FALSE(login->state().visible);
    EXPECT_FALSE(login->state().progressVisible);
    EXPECT_EQ(login->state().status, QStringLiteral("Login erfolgreich!"));
    // The log shows ICH, the spelling sent by the server, and not the Ich that was passed to
    // Login.
    EXPECT_EQ(journal.take(),
              (QStringList{"main.showWindow()", "main.AddLogEntry(Eingeloggt (ICH))"}));
    // The user count first, then the server information.
    const QStringList sent = socket->takeSentLines();
    ASSERT_EQ(sent.size(), 2);
    // Only the number of lines and that they differ is tested here, not their content.
    EXPECT_NE(sent[0], sent[1]);
}

TEST_F(SessionTest, SessionEndingEventsBringTheLoginWindowBackReady) {
    struct Case {
        std::function<void()> raise;
        QString status;
        // The exact lines expected; an empty list means that the event must not write to the
        // journal.
        QStringList journal;
    };
    const Case cases[] = {
        {[&] { emit client->LoggedOut(); }, "Ausgeloggt.", {}},
        {[&] { emit client->ConnectionError(10054, "reset"); }, "Verbindungsfehler!", {}},
        {[&] {
             // The name goes into both the status and the log entry, while the 9 appears in
             // neither.
             emit client->EventReceived(srv::SrvKicked{"Admin", 9});
         },
         "Gekickt von Admin",
         {"main.AddLogEntry(Gekickt von Admin)"}},
    };
    for (const Case& c : cases) {
        // Hides and locks the window again for every case; otherwise the state left by the case
        // before would already satisfy the checks.
        login->hideWindow();
        login->EnableControls(false);
        login->setProgressVisible(true);
        journal.take();
        c.raise();
        const auto& s = login->state();
        EXPECT_EQ(s.status, c.status);
        EXPECT_TRUE(s.visible);
        EXPECT_TRUE(s.inputsEnabled);
        EXPECT_FALSE(s.cancelLoginVisible);
        EXPECT_FALSE(s.progressVisible);
        EXPECT_EQ(journal.take(), c.journal);
    }
}

TEST_F(SessionTest, LoginProgressDrivesTheBarAndIgnoresAZeroMaximum) {
    login->setStatus(QStringLiteral("alt"));
    // A progress step also clears the status text, so it has to be set again before the next call.
    emit client->LoginProgress(2, 5);
    EXPECT_EQ(login->state().progressValue, 2);
    EXPECT_EQ(login->state().progressMax, 5);
    EXPECT_EQ(login->state().status, QString());
    login->setStatus(QStringLiteral("alt"));
    // With a maximum of 0 the whole event is dropped: the bar stays at 2 and the status keeps its
    // text.
    emit client->LoginProgress(3, 0);
    EXPECT_EQ(login->state().progressValue, 2);
    EXPECT_EQ(login->state().status, QStringLiteral("alt"));
}

TEST_F(SessionTest, ServerLevelSwitchesTheKickMenus) {
    // Level 5 is enough for the first menu but not for the second, which is on at 9. The rows go
    // up and down on purpose, so 0 and -1 must switch off what the row before had switched on.
    const std::tuple<qint16, bool, bool> rows[] = {
        {5, true, false}, {9, true, true}, {0, false, false}, {12, true, true}, {-1, false, false}};
    for (const auto& [level, srv, brutal] : rows) {
        emit client->ServerLevelChanged(level);
        EXPECT_EQ(factory.main.srvKick, srv) << level;
        EXPECT_EQ(factory.main.brutal, brutal) << level;
    }
}

TEST_F(SessionTest, FriendsListKeepsOnlineEntriesAndUpdatesByName) {
    // A leftover entry, which the list from the server has to replace and not extend.
    factory.main.friendList = QStringList{"alt"};
    // The entries are split at # and kept when they begin with 1; then two characters are cut off.
    // 10anna gives anna, 00bert is dropped, the empty piece is dropped, and the lone 1 leaves an
    // empty name.
    emit client->EventReceived(srv::FriendsList{QStringLiteral("10anna#00bert#11carla##1")});
    EXPECT_EQ(factory.main.friendList, (QStringList{"anna", "carla", ""}));
    emit client->EventReceived(srv::FriendsList{QString()});
    EXPECT_TRUE(factory.main.friendList.isEmpty());

    emit client->EventReceived(srv::FriendLoggedIn{QStringLiteral("anna")});
    // A second login of the same name is added again; the list does not filter duplicates.
    emit client->EventReceived(srv::FriendLoggedIn{QStringLiteral("anna")});
    emit client->EventReceived(srv::FriendLoggedIn{QStringLiteral("Bert")});
    EXPECT_EQ(factory.main.friendList, (QStringList{"anna", "anna", "Bert"}));
    // Names are compared exactly, so bert does not remove Bert.
    emit client->EventReceived(srv::FriendLoggedOut{QStringLiteral("bert")});
    EXPECT_EQ(factory.main.friendList, (QStringList{"anna", "anna", "Bert"}));
    // One logout takes out one entry: of the two anna entries, one is left.
    emit client->EventReceived(srv::FriendLoggedOut{QStringLiteral("anna")});
    EXPECT_EQ(factory.main.friendList, (QStringList{"anna", "Bert"}));
}

TEST_F(SessionTest, ImportantMessageWithoutWindowsShowsABox) {
    emit client->EventReceived(
        srv::ImportantMessage{QStringLiteral("Admin"), QStringLiteral("Wartung um 22 Uhr")});
    // With no chat window open the message would be lost, so it appears as a box instead.
    ASSERT_EQ(services.boxes.size(), 1);
    EXPECT_EQ(services.boxes[0].text, QStringLiteral("Admin: Wartung um 22 Uhr"));
    EXPECT_EQ(services.boxes[0].title, QStringLiteral("Wichtige Nachricht"));
    EXPECT_EQ(services.boxes[0].icon, IPlatformServices::Icon::Information);

    services.boxes.clear();
    // One open dialog is enough: the message goes there and no box appears. Creating the dialog
    // writes a line, hence the drain that follows.
    ASSERT_NE(ruvadov->registry().getDialogWindow(QStringLiteral("anna"), true), nullptr);
    journal.take();
    emit client->EventReceived(srv::ImportantMessage{QStringLiteral("Admin"), QStringLiteral("x")});
    EXPECT_TRUE(services.boxes.isEmpty());
    EXPECT_EQ(journal.take(), QStringList{"dialog(anna).AddImportantMessage(Admin|x)"});
}

TEST_F(SessionTest, RoomListAnswersFillTheSessionAndTheWindow) {
    // The first character is skipped, rooms are separated by the character 0x0b and fields by #:
    // name, users, highlighted, owner, topic, home page. The second room stops after bob, so its
    // topic is empty. In the literal, a hex escape swallows any hex digits after it, so the next
    // name must not begin with 0 to 9 or a to f.
    emit client->EventReceived(
        srv::ChannelList{QStringLiteral("xLobby#12#1#anna#Plaudern#http://a\x0bTech#3#0#bob")});
    const auto& rooms = session().RoomList;
    ASSERT_EQ(rooms.size(), 2);
    EXPECT_EQ(rooms[0].Name, QStringLiteral("Lobby"));
    EXPECT_EQ(rooms[0].UserCount, 12);
    EXPECT_TRUE(rooms[0].Highlighted);
    EXPECT_EQ(rooms[0].HomePage, QStringLiteral("http://a"));
    EXPECT_EQ(rooms[1].Owner, QStringLiteral("bob"));
    EXPECT_EQ(rooms[1].Topic, QString());
    EXPECT_EQ(journal.take(), (QStringList{"rooms.showWindow()", "rooms.DisplayChannels()"}));

    // An answer without rooms empties the old list. The window is told to redraw but is not shown
    // a second time.
    emit client->EventReceived(srv::ChannelList{QStringLiteral("x")});
    EXPECT_TRUE(session().RoomList.isEmpty());
    EXPECT_EQ(journal.take(), QStringList{"rooms.DisplayChannels()"});
}

TEST_F(SessionTest, RequestedUserListGoesToRoomListOnceAndToTheOpenRoom) {
    ASSERT_NE(ruvadov->registry().getChannelWindow(QStringLiteral("Lobby"), true), nullptr);
    journal.take();
    // Marks the next user list as asked for by the room list. The first answer clears the mark, so
    // the list sent later in this test reaches only the channel window.
    session().RoomUsersRequested = true;
    emit client->EventReceived(
        srv::ChannelUserList{QStringLiteral("Lobby"), 3, QStringLiteral("31anna#00bob#00cy#99zu")});
    EXPECT_FALSE(session().RoomUsersRequested);
    const auto& users = session().RoomUserList;
    // In 31anna the 3 is the level, the 1 the flag and the rest the nick. The count of 3 cuts off
    // 99zu here, although the channel window still gets the full text.
    ASSERT_EQ(users.size(), 3);
    EXPECT_EQ(users[0].Nick, QStringLiteral("anna"));
    EXPECT_EQ(users[0].Level, 3);
    EXPECT_TRUE(users[0].Flag);
    EXPECT_EQ(users[2].Nick, QStringLiteral("cy"));
    EXPECT_EQ(journal.take(),
              (QStringList{"rooms.showWindow()", "rooms.DisplayChannelUsers()",
                           "channel(Lobby).DisplayUserList(3|31anna#00bob#00cy#99zu)"}));

    emit client->EventReceived(
        srv::ChannelUserList{QStringLiteral("Lobby"), 1, QStringLiteral("00x")});
    EXPECT_EQ(journal.take(), QStringList{"channel(Lobby).DisplayUserList(1|00x)"});
}

TEST_F(SessionTest, RoomUserListEdgeCases) {
    struct Case {
        qint16 count;
        const char* list;
        QStringList nicks;
    };
    // The count limits how many entries are read, and an empty or missing one ends the list with
    // an empty nick: 00anna##00bob with 3 gives anna and an empty entry, and bob is not reached.
    // With 4 and two names the third entry is empty. Counts of 0 and -3 still give one empty
    // entry.
    const Case cases[] = {
        {0, "00anna", {""}},
        {-3, "", {""}},
        {3, "00anna##00bob", {"anna", ""}},
        {4, "00anna#00bob", {"anna", "bob", ""}},
        {1, "00anna#00bob#00cy", {"anna"}},
    };
    for (const Case& c : cases) {
        // Must be set again for each case, because every answer clears it.
        session().RoomUsersRequested = true;
        emit client->EventReceived(
            srv::ChannelUserList{QStringLiteral("R"), c.count, QString::fromLatin1(c.list)});
        QStringList nicks;
        for (const auto& u : session().RoomUserList) nicks << u.Nick;
        EXPECT_EQ(nicks, c.nicks) << c.list;
    }
}

TEST_F(SessionTest, DebugConsoleMasksPasswordAndSessionLines) {
    // The login runs with the console off first; nothing may reach the journal, not even the
    // creation of the window.
    App().DebugConsoleEnabled = false;
    client->Login(QStringLiteral("h"), 1, QStringLiteral("Ich"), QStringLiteral("geheim"));
    socket->acceptConnection();
    socket->serverSendLine(QStringLiteral("&"));
    socket->serverSendLine(QStringLiteral("c"));
    EXPECT_TRUE(journal.take().isEmpty()) << "no QXDebug window while the console is off";

    App().DebugConsoleEnabled = true;
    // The same line again makes the client send its password once more, this time with the console
    // on.
    socket->serverSendLine(QStringLiteral("c"));
    socket->serverSendLine(QStringLiteral("dSID12345"));
    socket->serverSendLine(QStringLiteral("*Lobby#G#anna#hallo"));
    const QStringList lines = journal.take();
    // Guards the indexing below. More lines are allowed, fewer stop the test here.
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("factory.createChannelWindow(QXDebug)"));
    EXPECT_EQ(lines[1], QStringLiteral("channel(QXDebug).AddUserMessage(REC|c)"));
    // Masked lines keep their first character, here the closing bracket, and the rest becomes
    // eight stars whatever its length. The received session line is treated likewise, while the
    // chat line stays readable.
    EXPECT_EQ(lines[2], QStringLiteral("channel(QXDebug).AddUserMessage(SND|)********)"));
    EXPECT_EQ(lines[3], QStringLiteral("channel(QXDebug).AddUserMessage(REC|d********)"));
    EXPECT_EQ(lines[4], QStringLiteral("channel(QXDebug).AddUserMessage(REC|*Lobby#G#anna#hallo)"));
    // Looks through all the lines, including those beyond the five compared one by one.
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("geheim")));
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("SID12345")));
}

TEST_F(SessionTest, KeepAliveSendsEchoThenUserCountOnlyWhenConnected) {
    // The timer is found by its object name and runs from the start, before any login. The test
    // calls KeepAlive itself instead of waiting 30 seconds.
    EXPECT_EQ(named<QTimer>(ruvadov, "tmrKeepAlive")->interval(), 30000);
    EXPECT_TRUE(named<QTimer>(ruvadov, "tmrKeepAlive")->isActive());
    ruvadov->KeepAlive();
    // Without a connection the call sends nothing and the timer just keeps ticking.
    EXPECT_TRUE(socket->sentLines().isEmpty());
    logIn(QStringLiteral("Ich"));
    ruvadov->KeepAlive();
    const QStringList sent = socket->takeSentLines();
    ASSERT_EQ(sent.size(), 2);
    // J is the echo command and p its text. A row of the route table checks that this echo opens
    // no popup when it comes back.
    EXPECT_EQ(sent[0], QStringLiteral("Jp"));
    // Asks for the user count directly to get the line to compare with, so the test need not spell
    // it out.
    client->RequestUserCount();
    EXPECT_EQ(socket->takeSentLines(), QStringList{sent[1]});
}

TEST_F(SessionTest, DebugLogGetsTheLoginLinesAndNeverThePassword) {
    // Goes through the login window as a user would, so that the whole path up to the log file is
    // covered.
    login->nickNameEdited(QStringLiteral("Ich"));
    login->passWordEdited(QStringLiteral("geheim"));
    login->serverChosen(2);
    login->OKClicked();
    socket->acceptConnection();
    socket->serverSendLine(QStringLiteral("&"));
    socket->serverSendLine(QStringLiteral("c"));
    socket->serverSendLine(QStringLiteral(")c"));
    QFile file(path(QStringLiteral("DebugLog.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList messages;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The text ends with a line break, so the split leaves an empty last piece.
        if (!line.isEmpty()) {
            // Cuts each line after the first closing bracket and blank, so the varying prefix is
            // not compared. Trimming also removes a carriage return.
            messages << QString::fromLatin1(line.mid(line.indexOf("] ") + 2)).trimmed();
        }
    }
    // The complete list is compared, so one additional line, such as one with the password, would
    // fail the test.
    EXPECT_EQ(messages, (QStringList{"Login gestartet", "Login 0/5", "Login 1/5", "Login 2/5",
                                     "Login 3/5", "Loginfehler: 8"}));
    EXPECT_EQ(login->state().status, QStringLiteral("Falsches Passwort!"));
}

// A server that opens rooms by the thousand: only a few windows open, the log says so in a few
// lines, and what the user asks for still opens.
class WindowFloodTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // The clock is set before logging in, so the quota runs on the test's time from the first
        // server line. The base SetUp must come first, as it creates the objects used here.
        ruvadov->router()->windowQuota().setClock([this] { return now; });
        logIn(QStringLiteral("me"));
    }
    // Reads the names from the journal without draining it: factory.createChannelWindow(room3)
    // gives room3, with the closing bracket chopped off. The result covers everything since the
    // last take.
    QStringList created(const QString& kind) {
        QStringList names;
        for (const QString& line : journal.lines) {
            const QString prefix =
                QStringLiteral("factory.create") + kind + QStringLiteral("Window(");
            if (line.startsWith(prefix)) names << line.mid(prefix.size()).chopped(1);
        }
        return names;
    }
    QStringList logLines() { return journal.lines.filter(QStringLiteral("main.AddLogEntry(")); }
    // Counts rooms and dialogs; whois windows and popups are not included.
    int openWindows() {
        return int(ruvadov->registry().channels.values().size() +
                   ruvadov->registry().dialogs.values().size());
    }

    // Time in milliseconds, which moves only when a test adds to it.
    qint64 now = 0;
};

TEST_F(WindowFloodTest, TenThousandRoomsOpenOnlyABurst) {
    QByteArray flood;
    for (int i = 0; i < 10000; ++i) {
        // All lines are handled at the same instant of the test clock, so nothing is refilled in
        // between.
        flood += "+room" + QByteArray::number(i) + "#a#me\n";
    }
    socket->serverSend(flood);
    EXPECT_EQ(created(QStringLiteral("Channel")).size(), ServerWindowQuota::kBurst);
    // The rooms from room0 to room9 use up the burst, so room10 is the first refusal and the one
    // named. The thousands after it fall into the same log interval and are only counted.
    EXPECT_EQ(logLines(), QStringList{"main.AddLogEntry(Raum room10 nicht geöffnet: zu viele "
                                      "Fenster vom Server)"});
    // Rooms already open keep getting their lines.
    journal.take();
    socket->serverSendLine(QStringLiteral("*room3#G#anna#hallo"));
    EXPECT_EQ(journal.take(), QStringList{"channel(room3).AddUserMessage(anna|hallo)"});

    // A join the user sends opens its room at once, and the quota comes back with time.
    client->JoinChannel(QStringLiteral("Eigener"));
    // The quota is used up at this moment, yet the room opens because the user asked to join it.
    // The server's spelling differs from the user's, which does not matter.
    socket->serverSendLine(QStringLiteral("+eigener#a#me"));
    // One refill interval gives back exactly one window: late1 takes it and late2 is refused. The
    // user's own room has not used it up.
    now += ServerWindowQuota::kRefillMs;
    socket->serverSend("+late1#a#me\n+late2#a#me\n");
    EXPECT_EQ(created(QStringLiteral("Channel")), (QStringList{"eigener", "late1"}));
    EXPECT_TRUE(logLines().isEmpty()) << "refusals within the log interval are only counted";

    journal.take();
    now += ServerWindowQuota::kLogIntervalMs;
    socket->serverSendLine(QStringLiteral("+another#a#me"));
    // The interval is over, but the counted refusals are not reported here: they wait for the next
    // refusal, and this room was let in.
    EXPECT_EQ(journal.take(), (QStringList{"factory.createChannelWindow(another)",
                                           "channel(another).AddJoinMessage(me)"}));
}

TEST_F(WindowFloodTest, AtMostSoManyOpenWindowsComeFromTheServer) {
    for (int i = 0; openWindows() < ServerWindowQuota::kMaxOpenWindows; ++i) {
        // Gives one window back per round, so the rate does not refuse anything and the limit on
        // open windows is what gets reached.
        now += ServerWindowQuota::kRefillMs;
        socket->serverSendLine(QStringLiteral("+r%1#a#me").arg(i));
        // Ends the loop with a failure if windows stop opening before the limit; otherwise it
        // would run forever.
        ASSERT_LT(i, 2 * ServerWindowQuota::kMaxOpenWindows);
    }
    journal.take();
    // Long enough for a full burst and a new log interval, so only the number of open windows can
    // be the reason for a refusal.
    now += 100 * ServerWindowQuota::kLogIntervalMs;
    socket->serverSendLine(QStringLiteral("-bob#G#Hallo"));
    socket->serverSendLine(QStringLiteral("+noch#a#me"));
    // The dialog is named because it is refused first. The room after it falls into the same
    // interval and leaves no line.
    EXPECT_EQ(journal.take(),
              (QStringList{"main.AddLogEntry(Dialog mit bob nicht geöffnet: zu viele Fenster vom "
                           "Server)"}));
    EXPECT_EQ(openWindows(), ServerWindowQuota::kMaxOpenWindows);

    // By hand the user opens as many as wanted.
    client->JoinChannel(QStringLiteral("Hand"));
    socket->serverSendLine(QStringLiteral("+Hand#a#me"));
    ASSERT_NE(ruvadov->registry().getChannelWindow(QStringLiteral("hand"), false), nullptr);
    // Opening through the registry, as for a user's action, does not ask the quota at all.
    ASSERT_NE(ruvadov->registry().getDialogWindow(QStringLiteral("bob"), true), nullptr);
    // The two additional windows are the room Hand and the dialog with bob.
    EXPECT_EQ(openWindows(), ServerWindowQuota::kMaxOpenWindows + 2);
}

// Word echoes and whois answers nobody asked for, by the thousand: a burst of popups and whois
// windows opens, the log says so once, the rooms keep getting their lines at once, and what
// the user asks for still opens.
TEST_F(WindowFloodTest, WordEchoesAndWhoisAnswersFromTheServerOpenOnlyABurst) {
    socket->serverSendLine(QStringLiteral("1Treff#x#1#0xme"));
    // The room opened above has taken one window from the quota; this time fills it up again, so
    // the numbers below start from a full burst.
    now += ServerWindowQuota::kBurst * ServerWindowQuota::kRefillMs;  // a full burst again
    journal.take();
    QByteArray flood;
    for (int i = 0; i < 1000; ++i) {
        // Echoes and whois answers alternate and draw on one common quota, so each kind gets half
        // of the burst.
        flood += "Jwwort" + QByteArray::number(i) + "\n";
        flood += "-nick" + QByteArray::number(i) + "#k#t#1.2.3.4#5#c#0#0#0#0#0#\n";
    }
    socket->serverSend(flood);
    EXPECT_EQ(factory.wordInfos.size(), size_t(ServerWindowQuota::kBurst / 2));
    EXPECT_EQ(created(QStringLiteral("Whois")).size(), ServerWindowQuota::kBurst / 2);
    // With wort0 to wort4 and nick0 to nick4 the ten are gone, so wort5 is the first to be refused
    // and named.
    EXPECT_EQ(logLines(), QStringList{"main.AddLogEntry(Wortinformation zu wort5 nicht geöffnet: "
                                      "zu viele Fenster vom Server)"});
    journal.take();
    socket->serverSendLine(QStringLiteral("*Treff#G#anna#noch da"));
    EXPECT_EQ(journal.take(), QStringList{"channel(Treff).AddUserMessage(anna|noch da)"});

    // The user's own lookup and whois open whatever the quota says.
    client->Echo(QStringLiteral("wHaus"));
    // The echo answers the client's own request and is let through although the quota is empty.
    socket->serverSendLine(QStringLiteral("JwHaus"));
    EXPECT_EQ(journal.take(),
              (QStringList{"factory.createWordInfoWindow()", "wordinfo.InitWithoutData(Haus)"}));
    ASSERT_NE(ruvadov->registry().getWhoisWindow(QStringLiteral("bob"), true), nullptr);
    journal.take();
    // The whois window is already open, so the answer fills it without creating anything.
    socket->serverSendLine(QStringLiteral("-bob#k#t#1.2.3.4#5#c#0#0#0#0#0#"));
    socket->serverSendLine(QStringLiteral("JwHaus"));  // a second echo nobody asked for
    // One request allows one popup: the repeated echo is refused, and as the log interval still
    // runs, it leaves no line.
    EXPECT_EQ(journal.take(), (QStringList{"whois(bob).ShowData(bob|t|1.2.3.4|5|c|0|0|0|0|0|)"}));
}

TEST(ServerWindowQuota, RefusalsAreLoggedOncePerIntervalWithTheirCount) {
    qint64 now = 0;
    // The quota alone, without a session. The clock refers to now, so adding to the variable moves
    // its time.
    ServerWindowQuota quota([&now] { return now; });
    using Kind = ServerWindowQuota::Kind;
    for (int i = 0; i < ServerWindowQuota::kBurst; ++i) {
        // The last argument is the number of windows already open; 0 keeps that limit out of play.
        EXPECT_TRUE(quota.admit(Kind::Room, QStringLiteral("r"), 0).open);
    }
    // Expects a refusal and returns its log line, which is empty while the refusal is only
    // counted.
    const auto refused = [&](Kind kind, const char* key) {
        const ServerWindowQuota::Decision d = quota.admit(kind, QString::fromLatin1(key), 0);
        EXPECT_FALSE(d.open) << key;
        return d.logLine;
    };
    // The first refusal is logged at once. The next two are counted together although one concerns
    // a room and the other a dialog.
    EXPECT_EQ(refused(Kind::Room, "a"), "Raum a nicht geöffnet: zu viele Fenster vom Server");
    EXPECT_EQ(refused(Kind::Room, "b"), QString());
    EXPECT_EQ(refused(Kind::Dialog, "c"), QString());
    // One millisecond short of the log interval, so the refusal of e below is still silent and
    // becomes the third one counted.
    now += ServerWindowQuota::kLogIntervalMs - 1;
    // Nine seconds later nine windows may open again, the tenth waits.
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(quota.admit(Kind::Dialog, QStringLiteral("d"), 0).open) << i;
    }
    EXPECT_EQ(refused(Kind::Dialog, "e"), QString());
    // This millisecond completes the tenth refill and the log interval together: e opens now, and
    // f is refused with a line.
    now += 1;
    EXPECT_TRUE(quota.admit(Kind::Dialog, QStringLiteral("e"), 0).open);
    // The 3 stands for the silent refusals of b, c and e. The one named in the line itself is not
    // part of the number.
    EXPECT_EQ(
        refused(Kind::Dialog, "f"),
        "Dialog mit f nicht geöffnet: zu viele Fenster vom Server (3 weitere nicht geöffnet)");
    // A long quiet time saves up no more than one burst.
    now += 1000 * ServerWindowQuota::kRefillMs;
    for (int i = 0; i < ServerWindowQuota::kBurst; ++i) {
        EXPECT_TRUE(quota.admit(Kind::Room, QStringLiteral("g"), 0).open);
    }
    EXPECT_FALSE(quota.admit(Kind::Room, QStringLiteral("h"), 0).open);
    // An expected join opens once, whatever the count; letter case does not matter.
    quota.expectJoin(QStringLiteral("Hand"));
    // With 1000 windows open and the burst used up both limits would refuse, so only the expected
    // join lets it in. That is used up by this call, and the same name is refused right after.
    EXPECT_TRUE(quota.admit(Kind::Room, QStringLiteral("hAND"), 1000).open);
    EXPECT_FALSE(quota.admit(Kind::Room, QStringLiteral("Hand"), 1000).open);
    EXPECT_FALSE(
        quota.admit(Kind::Room, QStringLiteral("r"), ServerWindowQuota::kMaxOpenWindows).open);
}

}  // namespace
