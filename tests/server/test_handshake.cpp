// The login handshake as seen from a raw socket.
#include "pump.h"
#include "serverfixture.h"

#include <QRegularExpression>

namespace {

using Handshake = ServerFixture;

// The tests speak the login protocol line by line through RawClient and compare the server's raw
// answers. login() returns an empty string on acceptance and the refusal code otherwise, while
// handshakeLines keeps what the server sent on the way. loggedIn() hands back a client that is
// already accepted; connectClient() leaves the login to the test. A nickname stays in use as long
// as its client object is held.
TEST_F(Handshake, GuestIsAcceptedWithSessionLevelAndFriendsInOrder) {
    auto client = loggedIn(QStringLiteral("Anna"));
    const QStringList& lines = client->handshakeLines;
    ASSERT_EQ(lines.size(), 5) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^@-?[0-9]+$")).match(lines[0]).hasMatch());
    // The middle field is 0 for a guest; a registered account gets 1 there, followed by its
    // account id.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\]Anna#0#[0-9]+$")).match(lines[1]).hasMatch())
        << lines[1].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^d[0-9a-f]{32}$")).match(lines[2]).hasMatch());
    EXPECT_EQ(lines[3], QStringLiteral("!0"));
    EXPECT_EQ(lines[4], QStringLiteral(":a"));
}

TEST_F(Handshake, RegisteredNicknameNeedsPasswordAndGetsStoredSpellingAndLevel) {
    const qint64 id = registerAccount(QStringLiteral("Chef"), QStringLiteral("geheim123"), 9);
    auto client = connectClient();
    ASSERT_EQ(client->login(QStringLiteral("chef"), QStringLiteral("geheim123")), QString());
    const QStringList& lines = client->handshakeLines;
    // One line more than a guest gets: the leading "c" moves the rest down by one, so the
    // acceptance is at index 2 and the level at index 4.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("c"));
    EXPECT_TRUE(lines[1].startsWith(QLatin1Char('@')));
    EXPECT_EQ(lines[2], QStringLiteral("]Chef#1#%1").arg(id));
    EXPECT_EQ(lines[4], QStringLiteral("!9"));
}

TEST_F(Handshake, SessionIdsDifferBetweenLogins) {
    auto a = loggedIn(QStringLiteral("Anna"));
    auto b = loggedIn(QStringLiteral("Bert"));
    EXPECT_NE(a->sessionId, b->sessionId);
    // Compares from the third field on, "17" in "]Anna#0#17", because the nicknames in front
    // differ anyway and would hide equal numbers.
    EXPECT_NE(a->acceptanceLine.section(QLatin1Char('#'), 2),
              b->acceptanceLine.section(QLatin1Char('#'), 2));
}

struct RefusalCase {
    const char* name;
    QString nick;
    QString password;
    bool wrongChallenge;
    QString code;
};

TEST_F(Handshake, RefusalsCarryTheirCodeAndCloseTheConnection) {
    registerAccount(QStringLiteral("Chef"), QStringLiteral("geheim123"));
    const qint64 banned = registerAccount(QStringLiteral("Boese"), QStringLiteral("geheim123"));
    store.updateBanned(banned, true);
    // Keeps "Dora" online during the loop, so that "dora" is refused as taken although its case
    // differs.
    auto holder = loggedIn(QStringLiteral("Dora"));
    const RefusalCase cases[] = {
        {"too short", QStringLiteral("ab"), {}, false, QStringLiteral("0")},
        {"empty", QString(), {}, false, QStringLiteral("0")},
        {"too long", QString(21, QLatin1Char('n')), {}, false, QStringLiteral("1")},
        {"forbidden character", QStringLiteral("an na"), {}, false, QStringLiteral("2")},
        {"reserved", QStringLiteral("QXDebug"), {}, false, QStringLiteral("2")},
        {"taken", QStringLiteral("dora"), {}, false, QStringLiteral("U")},
        {"banned", QStringLiteral("Boese"), QStringLiteral("geheim123"), false,
         QStringLiteral("D")},
        {"wrong password", QStringLiteral("Chef"), QStringLiteral("falsch"), false,
         QStringLiteral("c")},
        {"wrong challenge", QStringLiteral("Emil"), {}, true, QStringLiteral("x")},
    };
    for (const RefusalCase& c : cases) {
        // Each case needs a fresh connection, as the refusal closes the one it was sent on.
        auto client = connectClient();
        EXPECT_EQ(client->login(c.nick, c.password, c.wrongChallenge), c.code) << c.name;
        EXPECT_TRUE(client->waitForDisconnect(kWaitMs)) << c.name;
    }
    // Just Dora is left: no refused login remained counted as online.
    EXPECT_EQ(chat->onlineCount(), 1);
}

TEST_F(Handshake, FullServerAsksTheClientToReconnect) {
    // Set before the first login, so that Anna alone fills the server.
    config.maxClients = 1;
    auto first = loggedIn(QStringLiteral("Anna"));
    RawClient second(chatPort);  // may already be closed again when the constructor returns
    // A missing line becomes an empty string and fails the comparison, instead of an empty
    // optional being read.
    EXPECT_EQ(second.next(kWaitMs).value_or(QString()), QStringLiteral(")3"));
    EXPECT_TRUE(second.waitForDisconnect(kWaitMs));
}

TEST_F(Handshake, CommandsBeforeTheLoginAreIgnored) {
    auto client = connectClient();
    client->send(QStringLiteral("+Lobby#a"));
    client->send(QStringLiteral("*Lobby#G#hallo"));
    client->send(QStringLiteral("s"));
    client->send(QStringLiteral("Jecho"));
    ASSERT_EQ(client->login(QStringLiteral("Anna")), QString());
    EXPECT_EQ(client->handshakeLines.size(), 5)
        << client->handshakeLines.join(QLatin1Char('|')).toStdString();
    // The early commands must not be answered late either, once the login has gone through.
    EXPECT_TRUE(client->drain(kWaitMs).isEmpty());
    // The join sent before the login was dropped, not kept and carried out afterwards.
    EXPECT_EQ(chat->visibleRooms().first().users, 0);
}

TEST_F(Handshake, LogoutFreesTheNickname) {
    auto client = loggedIn(QStringLiteral("Anna"));
    client->send(QStringLiteral("e"));
    EXPECT_TRUE(client->waitForDisconnect(kWaitMs));
    // The client can see the close before the server has given up the nickname; logging in too
    // soon could be refused as taken.
    ASSERT_TRUE(pumpUntil([this] { return chat->onlineCount() == 0; }, kWaitMs));
    auto again = loggedIn(QStringLiteral("Anna"));
}

}  // namespace
