/*
 * Calls the client's operations on a logged-in connection and compares the text that reaches a
 * fake socket with the expected protocol lines. The fixture plays the server's side of the login
 * and then discards the login traffic, so each test starts with nothing recorded. Reading the sent
 * lines also empties the record, which lets one client serve many cases in a row. Further tests
 * cover the encoding, line feeds inside arguments and the signals that announce a request.
 */
#include "protocol/clsquorvix.h"
#include "support/eventrecorder.h"
#include "support/fakechatsocket.h"

#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

namespace {

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        client.Login(QStringLiteral("h"), 1, QStringLiteral("me"), QString());
        socket.acceptConnection();
        // The server's reply to the login has to arrive after the connection is accepted; the
        // tests then work with a logged-in client.
        socket.serverSendLine(QStringLiteral("]me#0#1"));
        socket.takeSentLines();
    }

    // Declared before the client, which holds its address, so the socket is built first and
    // destroyed last.
    FakeChatSocket socket;
    clsQuorvix client{&socket};
};

// The expected line is UTF-8 text without its closing line feed. The call receives the client as
// an argument because the type stands outside the fixture.
struct CommandCase {
    const char* expected;
    std::function<void(clsQuorvix&)> call;
};

}  // namespace

TEST_F(CommandTest, EveryOperationWritesExactlyItsLine) {
    const QString room = QStringLiteral("Lobby");
    const QString u = QStringLiteral("bob");
    // The flags count as set only at -1: HideChannel turns -1 into 1 but both 0 and 1 into 0, and
    // SetAway sends "u" for -1 and "U" for 0 and 1. User levels go out as given, including -1 and
    // 9. Separators inside a message stay as they are, and an empty room name still produces a
    // line.
    const CommandCase cases[] = {
        {"+Lobby#a", [&](clsQuorvix& c) { c.JoinChannel(room); }},
        {"+#a", [&](clsQuorvix& c) { c.JoinChannel(QString()); }},
        {"+Lobby#A", [&](clsQuorvix& c) { c.LeaveChannel(room); }},
        {"+Lobby#j", [&](clsQuorvix& c) { c.RequestChannelUserList(room); }},
        {"+Lobby#c#1", [&](clsQuorvix& c) { c.HideChannel(room, -1); }},
        {"+Lobby#c#0", [&](clsQuorvix& c) { c.HideChannel(room, 0); }},
        {"+Lobby#c#0", [&](clsQuorvix& c) { c.HideChannel(room, 1); }},
        {"+Lobby#b", [&](clsQuorvix& c) { c.RequestBanList(room); }},
        {"*Lobby#G#a#b # c",
         [&](clsQuorvix& c) { c.TalkInChannel(room, QStringLiteral("a#b # c")); }},
        {"*Lobby#o#bob#0", [&](clsQuorvix& c) { c.ChangeChannelUserLevel(room, u, 0); }},
        {"*Lobby#o#bob#-1", [&](clsQuorvix& c) { c.ChangeChannelUserLevel(room, u, -1); }},
        {"*Lobby#o#bob#9", [&](clsQuorvix& c) { c.ChangeChannelUserLevel(room, u, 9); }},
        {"*Lobby#B#bob", [&](clsQuorvix& c) { c.ChannelKickUser(room, u); }},
        {"*Lobby#D#bob", [&](clsQuorvix& c) { c.ChannelBanUser(room, u); }},
        {"*Lobby#d#1.2.3.4",
         [&](clsQuorvix& c) { c.ChannelDeBanIP(room, QStringLiteral("1.2.3.4")); }},
        {"*Lobby#M#bob", [&](clsQuorvix& c) { c.ChannelMuteUser(room, u); }},
        {"*Lobby#m#bob", [&](clsQuorvix& c) { c.ChannelDeMuteUser(room, u); }},
        {"-bob#G#Grüße", [&](clsQuorvix& c) { c.PrivateMessage(u, QStringLiteral("Grüße")); }},
        {"-bob#X#ping", [&](clsQuorvix& c) { c.ClientMessage(u, QStringLiteral("ping")); }},
        {"-bob#k#w", [&](clsQuorvix& c) { c.WhoIs(u, QStringLiteral("w")); }},
        {"-bob#W#chanLobby", [&](clsQuorvix& c) { c.IgnoreUser(u, QStringLiteral("chanLobby")); }},
        {"-bob#O#diaanna", [&](clsQuorvix& c) { c.UnIgnoreUser(u, QStringLiteral("diaanna")); }},
        {"l", [&](clsQuorvix& c) { c.RequestChannelList(); }},
        {"Jwhallo", [&](clsQuorvix& c) { c.Echo(QStringLiteral("whallo")); }},
        {"p", [&](clsQuorvix& c) { c.RequestServerInfo(); }},
        {"t", [&](clsQuorvix& c) { c.RequestServerTime(); }},
        {"s", [&](clsQuorvix& c) { c.RequestUserCount(); }},
        {"u", [&](clsQuorvix& c) { c.SetAway(-1); }},
        {"U", [&](clsQuorvix& c) { c.SetAway(0); }},
        {"U", [&](clsQuorvix& c) { c.SetAway(1); }},
        {"$abob", [&](clsQuorvix& c) { c.ServerKickUser(u); }},
        {":a", [&](clsQuorvix& c) { c.RequestFriendList(); }},
        {":fbob", [&](clsQuorvix& c) { c.AddFriend(u); }},
        {":gbob", [&](clsQuorvix& c) { c.RemoveFriend(u); }},
        {"~hbob", [&](clsQuorvix& c) { c.SendData(QStringLiteral("~hbob")); }},
    };
    for (const CommandCase& c : cases) {
        c.call(client);
        // Comparing with a list of one also catches a command that sends nothing or sends a second
        // line.
        EXPECT_EQ(socket.takeSentLines(), QStringList{QString::fromUtf8(c.expected)}) << c.expected;
    }
}

TEST_F(CommandTest, LinesAreWindows1252OnTheWireAndReportedAsSent) {
    EventRecorder raw(&client, true);
    client.TalkInChannel(QStringLiteral("Lobby"), QStringLiteral("Grüße € ☺"));
    // In Windows-1252 ü is FC, ß is DF and € is 80, while ☺ has no code and becomes a question
    // mark. The literal is split after DF because the following "e" would otherwise be read as
    // another hex digit.
    EXPECT_EQ(socket.sentBytes(), QByteArray("*Lobby#G#Gr\xfc\xdf"
                                             "e \x80 ?\n"));
    // The signal carries the text before conversion, so ☺ is still there.
    EXPECT_EQ(raw.take(), QStringList{QStringLiteral("DataSent(*Lobby#G#Grüße € ☺)")});
}

TEST_F(CommandTest, ALineFeedInsideAnArgumentCannotStartASecondCommand) {
    // A line feed ends a command on the wire, so "$avictim" would go out as a line of its own, in
    // the form ServerKickUser uses. It is replaced by a space and the text stays one message.
    client.TalkInChannel(QStringLiteral("Lobby"), QStringLiteral("hallo\n$avictim"));
    EXPECT_EQ(socket.takeSentLines(), QStringList{QStringLiteral("*Lobby#G#hallo $avictim")});
}

// What the user asks for is known from the command itself, after its line went out.
TEST_F(CommandTest, JoinsAndEchoesTellWhatWasAskedFor) {
    QStringList asked;
    QObject::connect(&client, &clsQuorvix::JoinRequested,
                     [&](const QString& room) { asked << "join " + room; });
    QObject::connect(&client, &clsQuorvix::EchoRequested,
                     [&](const QString& text) { asked << "echo " + text; });
    client.JoinChannel(QStringLiteral("Lobby"));
    // The separator in the name shifts the fields: "+a#b" is the form of a ban list request for
    // room "a".
    client.JoinChannel(QStringLiteral("a#b"));  // another command on the wire, not a join
    client.JoinChannel(QString());
    client.Echo(QStringLiteral("wHaus"));
    client.LeaveChannel(QStringLiteral("Lobby"));
    // Five lines go out but only two are announced. The empty room name, the name with a separator
    // and the leave add nothing.
    EXPECT_EQ(asked, (QStringList{"join Lobby", "echo wHaus"}));
    EXPECT_EQ(socket.takeSentLines(),
              (QStringList{"+Lobby#a", "+a#b#a", "+#a", "JwHaus", "+Lobby#A"}));
    client.Logout();
    // Drops the two earlier entries, so whatever is found below comes from the call after the
    // logout.
    asked.clear();
    client.JoinChannel(QStringLiteral("Lobby"));  // nothing goes out, nothing was asked for
    EXPECT_TRUE(asked.isEmpty());
}
