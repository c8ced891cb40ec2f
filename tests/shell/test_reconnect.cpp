#include "app/appstate.h"
#include "app/settings.h"
#include "session/reconnector.h"
#include "session/sessionrouter.h"
#include "sessionfixture.h"

#include <QTest>

namespace {

TEST(ReconnectSchedule, DoublesFromTwoSecondsUpToOneMinute) {
    QList<int> delays;
    for (int attempt = 1; attempt <= 9; ++attempt) {
        delays << Reconnector::DelaySeconds(attempt);
    }
    EXPECT_EQ(delays, (QList<int>{2, 4, 8, 16, 32, 60, 60, 60, 60}));
}

class ReconnectTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        reconnector().setSecondMs(1);
        logIn(QStringLiteral("me"));
        client->JoinChannel(QStringLiteral("Lobby"));
        socket->serverSendLine(QStringLiteral("1Lobby#x#1#0xme"));
        socket->takeSentLines();
        journal.take();
    }
    Reconnector& reconnector() { return ruvadov->router()->reconnector(); }
    // Plays the server's side of a login on the socket the client just opened again.
    void acceptLogin() {
        socket->acceptConnection();
        socket->serverSendLine(QStringLiteral("&"));
        socket->serverSendLine(QStringLiteral("@1000"));
        socket->serverSendLine(QStringLiteral("]me#x#1"));
    }
};

TEST_F(ReconnectTest, ALostConnectionCountsDownLogsInAgainAndRejoinsTheRooms) {
    const int connects = socket->connectCount;
    socket->serverClose();
    EXPECT_TRUE(login->state().visible);
    EXPECT_EQ(login->state().status, QStringLiteral("Verbindungsfehler! Neuer Versuch in 2 s..."));
    // "Abbrechen" stays reachable while the countdown runs.
    EXPECT_TRUE(login->state().cancelLoginVisible);
    EXPECT_TRUE(journal.take().contains(
        QStringLiteral("channel(Lobby).AddWarningMessage(Verbindung verloren.)")));

    QTRY_COMPARE_WITH_TIMEOUT(socket->connectCount, connects + 1, 2000);
    EXPECT_EQ(socket->remoteHost(), QStringLiteral("127.0.0.1"));
    acceptLogin();
    EXPECT_FALSE(login->state().visible);
    EXPECT_TRUE(socket->takeSentLines().contains(QStringLiteral("+Lobby#a")))
        << "the room is joined again";
    EXPECT_TRUE(journal.take().contains(
        QStringLiteral("channel(Lobby).AddWarningMessage(Verbindung wiederhergestellt.)")));
    EXPECT_FALSE(reconnector().resuming());
}

TEST_F(ReconnectTest, AnUnreachableServerIsTriedAgainWithALongerPause) {
    socket->serverClose();
    const int connects = socket->connectCount;
    QTRY_COMPARE_WITH_TIMEOUT(socket->connectCount, connects + 1, 2000);
    socket->serverError(10061, QStringLiteral("refused"));
    EXPECT_EQ(reconnector().attempt(), 2);
    EXPECT_TRUE(login->state().status.endsWith(QStringLiteral(" Neuer Versuch in 4 s...")));
    QTRY_COMPARE_WITH_TIMEOUT(socket->connectCount, connects + 2, 2000);
}

TEST_F(ReconnectTest, ARefusedAttemptEndsTheRetries) {
    socket->serverClose();
    const int connects = socket->connectCount;
    QTRY_COMPARE_WITH_TIMEOUT(socket->connectCount, connects + 1, 2000);
    socket->acceptConnection();
    socket->serverSendLine(QStringLiteral("&"));
    socket->serverSendLine(QStringLiteral(")0"));
    EXPECT_FALSE(reconnector().counting());
    EXPECT_FALSE(reconnector().resuming());
    EXPECT_TRUE(login->state().inputsEnabled);
}

TEST_F(ReconnectTest, NoNewLoginAfterAKickALogoutOrWhenSwitchedOff) {
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"kick",
         [&] {
             socket->serverSendLine(QStringLiteral("$Admin#9"));
             socket->serverClose();
         }},
        {"logout", [&] { client->Logout(); }},
        {"cancel",
         [&] {
             socket->serverClose();
             login->CancelLoginClicked();
         }},
        {"switched off",
         [&] {
             reconnector().setEnabled(false);
             socket->serverClose();
         }},
    };
    for (const Case& c : cases) {
        reconnector().setEnabled(true);
        logIn(QStringLiteral("me"));
        const int connects = socket->connectCount;
        c.end();
        QTest::qWait(20);
        EXPECT_EQ(socket->connectCount, connects) << c.name;
        EXPECT_FALSE(reconnector().counting()) << c.name;
        EXPECT_TRUE(login->state().inputsEnabled) << c.name;
    }
}

}  // namespace

namespace {

TEST_F(ReconnectTest, TheStoredOptionSwitchesItOff) {
    SaveUserSetting(QStringLiteral("Options"), QStringLiteral("Reconnect"), QStringLiteral("False"),
                    QStringLiteral("me"));
    App().CurrentNickName = QStringLiteral("me");
    logIn(QStringLiteral("me"));
    const int connects = socket->connectCount;
    socket->serverClose();
    QTest::qWait(20);
    EXPECT_EQ(socket->connectCount, connects);
    EXPECT_EQ(login->state().status, QStringLiteral("Verbindungsfehler!"));
}

}  // namespace

namespace {

TEST_F(SessionTest, StoredRoomsAreJoinedAfterEveryLogin) {
    SaveUserSetting(QStringLiteral("Options"), QStringLiteral("AutoJoin"),
                    QStringLiteral("Lobby\n  Plauderecke \n\nlobby\nbad#room\nHilfe"),
                    QStringLiteral("me"));
    App().CurrentNickName = QStringLiteral("me");
    client->Login(QStringLiteral("127.0.0.1"), 43985, QStringLiteral("me"), QString());
    socket->acceptConnection();
    socket->serverSendLine(QStringLiteral("&"));
    socket->serverSendLine(QStringLiteral("@1000"));
    socket->serverSendLine(QStringLiteral("]me#x#1"));
    QStringList joins;
    for (const QString& line : socket->takeSentLines()) {
        if (line.startsWith(QLatin1Char('+'))) joins << line;
    }
    EXPECT_EQ(joins, (QStringList{"+Lobby#a", "+Plauderecke#a", "+Hilfe#a"}));
}

TEST_F(SessionTest, NoStoredRoomsJoinNothing) {
    logIn(QStringLiteral("me"));
    client->Logout();
    client->Login(QStringLiteral("127.0.0.1"), 43985, QStringLiteral("me"), QString());
    socket->acceptConnection();
    socket->serverSendLine(QStringLiteral("&"));
    socket->serverSendLine(QStringLiteral("@1000"));
    socket->serverSendLine(QStringLiteral("]me#x#1"));
    for (const QString& line : socket->takeSentLines()) {
        EXPECT_FALSE(line.startsWith(QLatin1Char('+'))) << qPrintable(line);
    }
}

}  // namespace
