/*
 * Feeds single server lines to a logged-in client and compares the events that come out. Tables
 * pair each line with the one event it should raise, or with none, and the fixture sends them
 * through the fake socket, so line splitting and decoding are exercised as well. The remaining
 * tests cover what a table cannot show: state stored before its event, NUL characters, bad lines
 * ahead of a good one, and handshake lines arriving too late.
 */
#include "protocol/clsquorvix.h"
#include "support/eventrecorder.h"
#include "support/fakechatsocket.h"

#include <gtest/gtest.h>

namespace {

// The expected text has the recorder's form: the event's name, then its arguments in brackets,
// separated by '|'.
struct ParseCase {
    const char* line;      // as the server sends it, without the line feed (UTF-8 here)
    const char* expected;  // the one event raised, or "" for none
};

// Every line is fed through the whole receive path of a connected client.
class ParserTest : public ::testing::Test {
protected:
    // The acceptance line alone is enough to log in. Taking the events at the end drops those of
    // the login, so the first feed() returns only what its own line raised.
    void SetUp() override {
        client.Login(QStringLiteral("host"), 1, QStringLiteral("me"), QString());
        socket.acceptConnection();
        socket.serverSendLine(QStringLiteral("]me#x#7"));
        ASSERT_TRUE(client.IsLoggedIn());
        recorder.take();
    }

    // Events are raised before serverSendLine() returns, so they can be taken at once without an
    // event loop.
    QStringList feed(const QString& line) {
        socket.serverSendLine(line);
        return recorder.take();
    }

    // Compares the whole list, so a second, unwanted event fails just as a missing one does.
    void check(const ParseCase& c) {
        const QStringList events = feed(QString::fromUtf8(c.line));
        const QString expected = QString::fromUtf8(c.expected);
        if (expected.isEmpty()) {
            EXPECT_TRUE(events.isEmpty()) << c.line << " raised " << events.join(' ').toStdString();
        } else {
            EXPECT_EQ(events, QStringList{expected}) << c.line;
        }
    }

    FakeChatSocket socket;
    clsQuorvix client{&socket};
    EventRecorder recorder{&client};
};

// A line with a missing field or a bad number raises nothing at all, never a partly filled event.
// The last field takes the rest of the line, so "{admin#a#b" yields the text "a#b". In that
// message \x01 stands for a line break and comes out as \r\n. The "d" line raises no event but
// does change the client, as a later test shows.
const ParseCase kSingleCodes[] = {
    {"§", "FloodprotectionTriggered()"},
    {"§anything", "FloodprotectionTriggered()"},
    {"$admin#5", "SrvKicked(admin|5)"},
    {"$admin", ""},  // without "#" the line means nothing
    {"$admin#high", ""},
    {"{admin#Wartung\x01um 22 Uhr", "ImportantMessage(admin|Wartung\r\num 22 Uhr)"},
    {"{admin#a#b", "ImportantMessage(admin|a#b)"},
    {"{admin", ""},
    {"!9", "ServerLevelChanged(9)"},
    {"!x", ""},
    {"1Lobby#0#2#30anna#21bob#", "ChannelJoinUserList(Lobby|2|30anna#21bob#)"},
    {"1Lobby#0#0#", "ChannelJoinUserList(Lobby|0|)"},
    {"1Lobby#0#zwei#30anna#", ""},
    {"1Lobby#0#2", ""},
    {"2Lobby#x#Willkommen#http://example.org",
     "ChannelJoinInformation(Lobby|Willkommen|http://example.org)"},
    {"2Lobby#x#Willkommen#", "ChannelJoinInformation(Lobby|Willkommen|)"},
    {"2Lobby#x#Willkommen", ""},
    {"d0123abcd", ""},
    {"e", ""},
    {"eirgendwas", ""},
    {"l\x0bLobby#3#1#anna#Plaudern#\x0bTechnik#0#0#bob##",
     "ChannelList(\x0bLobby#3#1#anna#Plaudern#\x0bTechnik#0#0#bob##)"},
    {"Jwhallo", "Echo(whallo)"},
    {"J", "Echo()"},
    {"pQuorvix 1.0#x", "ServerInfo(Quorvix 1.0#x)"},
    {"t1039816211", "ServerTime(1039816211)"},
    {"t99999999999", ""},
    {"s1234", "UserCount(1234)"},
    {"s", ""},
    {"vLobby", "NotInChannel(Lobby)"},
    {"xbob#h", "UserIsOffline(bob|h)"},
    {"xbob", ""},
    {"ubob#k", "UserIsAway(bob|k)"},
    {"Q unknown code", ""},
    {"", ""},
    {"\x02", ""},
};

// After the room comes a code of exactly one character, so "aa" means nothing, and case counts:
// "a" is a join, "A" a leave. A level must fit 16 bits, hence 40000 is dropped while -1 passes.
// The literals are split after \x0b because a hex escape would otherwise swallow the digit 5 that
// follows.
const ParseCase kRoomCodes[] = {
    {"+Lobby#a#anna", "ChannelJoined(Lobby|anna)"},
    {"+Lobby#a", ""},
    {"+Lobby#A#anna", "ChannelLeft(Lobby|anna)"},
    {"+Lobby#b#1.2.3.4 anna\x0b"
     "5.6.7.8 bob",
     "BanList(Lobby|1.2.3.4 anna\x0b"
     "5.6.7.8 bob)"},
    {"+Lobby#b#", "BanList(Lobby|)"},
    {"+Lobby#c#anna#1", "ChannelHidden(Lobby|anna|true)"},
    {"+Lobby#c#anna#0", "ChannelHidden(Lobby|anna|false)"},
    {"+Lobby#c#anna", ""},
    {"+Lobby#Z", "ChannelJoinFailed(Lobby|1)"},
    {"+Lobby#X", "ChannelJoinFailed(Lobby|3)"},
    {"+Lobby#E", "ChannelJoinFailed(Lobby|4)"},
    {"+Lobby#D", "ChannelJoinFailed(Lobby|5)"},
    {"+Lobby#j#2#30anna#01bob#", "ChannelUserList(Lobby|2|30anna#01bob#)"},
    {"+Lobby#j#2", ""},
    {"+Lobby#q#x", ""},
    {"+Lobby#aa#x", ""},
    {"+Lobby", ""},
    {"*Lobby#o#anna#op#3", "ChannelUserLevelChanged(Lobby|anna|op|3)"},
    {"*Lobby#o#anna#op#-1", "ChannelUserLevelChanged(Lobby|anna|op|-1)"},
    {"*Lobby#o#anna#op#40000", ""},
    {"*Lobby#o#anna#op", ""},
    {"*Lobby#B#anna#op", "ChannelKicked(Lobby|anna|op)"},
    {"*Lobby#B#anna", ""},
    {"*Lobby#M#anna#op", "ChannelMuted(Lobby|anna|op)"},
    {"*Lobby#m#anna#op", "ChannelDeMuted(Lobby|anna|op)"},
    {"*Lobby#D#anna#op#1.2.3.4", "ChannelBanned(Lobby|anna|op|1.2.3.4)"},
    {"*Lobby#D#anna#op", ""},
    {"*Lobby#d#1.2.3.4#op", "ChannelIPDebanned(Lobby|1.2.3.4|op)"},
    {"*Lobby#G#anna#a#b", "ChannelMessage(Lobby|anna|a#b)"},
    {"*Lobby#G#anna#", "ChannelMessage(Lobby|anna|)"},
    {"*Lobby#G#anna", ""},
    {"*Lobby#?#anna#x", ""},
};

const ParseCase kUserCodes[] = {
    {"-bob#G#hi # there", "PrivateMessageReceived(bob|hi # there)"},
    {"-bob#G", ""},
    {"-bob#w#danke", "PrivateMessageDelivered(bob|danke)"},
    {"-bob#k#t1#1.2.3.4#120#name#1#0#3#0#0#x#y",
     "WhoIsInfo(bob|t1|1.2.3.4|120|name|true|false|3|false|false|x#y)"},
    {"-bob#k#w#1.2.3.4#0#c#0#1#9#1#1#", "WhoIsInfo(bob|w|1.2.3.4|0|c|false|true|9|true|true|)"},
    {"-bob#k#t1#1.2.3.4#120#name#1#0#3#0#0", ""},
    {"-bob#k#t1#1.2.3.4#lang#name#1#0#3#0#0#x", ""},
    {"-bob#k#t1#1.2.3.4#120#name#1#0#99999#0#0#x", ""},
    {"-bob#W#chanLobby", "UserIgnored(bob|chanLobby)"},
    {"-bob#O#diaanna", "UserUnIgnored(bob|diaanna)"},
    {"-bob#O", ""},
    {"-bob#z#x", ""},
    {":a11anna#01bob#", "FriendsList(11anna#01bob#)"},
    {":banna", "FriendLoggedIn(anna)"},
    {":canna", "FriendLoggedOut(anna)"},
    {":zanna", ""},
    {":", ""},
};

}  // namespace

TEST_F(ParserTest, SingleCodeMessages) {
    // A failed row does not stop the loop. All rows share one client, so state left behind by one
    // line would show in the rows after it.
    for (const ParseCase& c : kSingleCodes) {
        check(c);
    }
}

TEST_F(ParserTest, RoomMessagesAndModeration) {
    for (const ParseCase& c : kRoomCodes) {
        check(c);
    }
}

TEST_F(ParserTest, UserAndFriendMessages) {
    for (const ParseCase& c : kUserCodes) {
        check(c);
    }
}

TEST_F(ParserTest, StateLinesChangeTheClientBeforeTheirEvent) {
    // The session id is the whole rest of the line, '#' included.
    feed(QStringLiteral("dS3ss10n#id"));
    EXPECT_EQ(client.SessionID(), QStringLiteral("S3ss10n#id"));

    // Starts at a value the line does not send, so a handler that never ran cannot pass for one
    // that saw 9.
    qint16 seen = -1;
    // Reads the level from inside the signal: it is 9 there only if the client stored it before
    // raising the event.
    QObject::connect(&client, &clsQuorvix::ServerLevelChanged, &client,
                     [&] { seen = client.ServerLevel(); });
    feed(QStringLiteral("!9"));
    EXPECT_EQ(seen, 9);
    feed(QStringLiteral("!nine"));  // a malformed level leaves the old one
    EXPECT_EQ(client.ServerLevel(), 9);
}

TEST_F(ParserTest, NulCharactersAreRemovedAfterTheRawLineIsReported) {
    EventRecorder raw(&client, true);
    // The length is passed explicitly because a plain literal would end at its first NUL.
    socket.serverSend(QByteArray("*Lo\0bby#G#an\0na#hi\n", 20));
    const QStringList events = raw.take();
    ASSERT_EQ(events.size(), 2);
    // The raw event still holds both NULs; the parsed one after it has "Lobby" and "anna" without
    // them.
    EXPECT_EQ(events[0], QStringLiteral("DataReceived(*Lo") + QChar(0) +
                             QStringLiteral("bby#G#an") + QChar(0) + QStringLiteral("na#hi)"));
    EXPECT_EQ(events[1], QStringLiteral("ChannelMessage(Lobby|anna|hi)"));

    // Once its NULs are removed this line is empty, and an empty line raises no parsed event.
    socket.serverSend(QByteArray("\0\0\0\n", 4));
    EXPECT_EQ(raw.take().size(), 1);  // only DataReceived
    recorder.take();
}

TEST_F(ParserTest, MalformedLinesDoNotDisturbTheLinesAfterThem) {
    // Everything comes in one chunk: a level that is no number, two stray bytes, lines cut short
    // and a count that is no number. Only the final join may raise an event.
    socket.serverSend(QByteArray("*Lobby#o#x#y#zz\n\xff\xfe\n-bob#k\n$\n!\nsabc\n+Lobby#a#anna\n"));
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("ChannelJoined(Lobby|anna)")});
}

TEST_F(ParserTest, HandshakeLinesAreIgnoredOnceLoggedIn) {
    // Empties the list first, so that anything found at the end was sent in reply to these three
    // lines. During a login they would call for the identification, the password and the challenge
    // answer.
    socket.takeSentLines();
    feed(QStringLiteral("&"));
    feed(QStringLiteral("c"));
    feed(QStringLiteral("@1000"));
    EXPECT_TRUE(socket.takeSentLines().isEmpty());
}
