#include "app/appstate.h"
#include "app/settings.h"
#include "session/reconnector.h"
#include "session/sessionrouter.h"
#include "sessionfixture.h"
#include "support/named.h"

#include <QTest>
#include <QTimer>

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

// The server keeps the socket open and stops answering, as after a suspend or a network
// change: the connection is given up as broken and the rooms are resumed as after any loss.
TEST_F(ReconnectTest, ASilentServerCountsAsALostConnection) {
    reconnector().setSilenceMs(30);
    logIn(QStringLiteral("me"));  // the limit applies from the next session on
    const int connects = socket->connectCount;
    const int closes = socket->closeCount;
    QTRY_VERIFY_WITH_TIMEOUT(reconnector().resuming(), 5000);
    // The attempts that follow may take as long as this test needs.
    reconnector().setSilenceMs(60000);
    EXPECT_GT(socket->closeCount, closes) << "the silent socket is closed, not left open";
    QTRY_VERIFY_WITH_TIMEOUT(reconnector().attempting(), 5000);
    EXPECT_GT(socket->connectCount, connects);
    const QStringList said = journal.take();
    EXPECT_TRUE(
        said.contains(QStringLiteral("channel(Lobby).AddWarningMessage(Verbindung verloren.)")));
    acceptLogin();
    EXPECT_FALSE(login->state().visible);
    EXPECT_TRUE(socket->takeSentLines().contains(QStringLiteral("+Lobby#a")));
}

// An automatic attempt whose server takes the connection and then says nothing fails like an
// unreachable server, and the next attempt follows.
TEST_F(ReconnectTest, ASilentServerDuringAnAttemptIsTriedAgain) {
    reconnector().setSilenceMs(300);
    QStringList statuses;
    QObject::connect(login.get(), &LoginController::stateChanged,
                     [&] { statuses << login->state().status; });
    socket->serverClose();
    const int connects = socket->connectCount;
    QTRY_COMPARE_WITH_TIMEOUT(socket->connectCount, connects + 1, 5000);
    socket->acceptConnection();  // and no greeting follows
    QTRY_COMPARE_WITH_TIMEOUT(reconnector().attempt(), 2, 5000);
    EXPECT_TRUE(
        statuses.contains(QStringLiteral("Server ist nicht erreichbar! Neuer Versuch in 4 s...")))
        << statuses.join('|').toStdString();
    reconnector().setSilenceMs(60000);
    QTRY_VERIFY_WITH_TIMEOUT(reconnector().attempting(), 5000);
    EXPECT_EQ(socket->connectCount, connects + 2);
    acceptLogin();
    EXPECT_FALSE(login->state().visible);
}

// Every line from the server, whatever it is, starts the silence over: a line just before the
// limit keeps the connection for a whole limit more, and silence after it still ends it.
TEST_F(ReconnectTest, AnyLineFromTheServerRestartsTheSilence) {
    reconnector().setSilenceMs(3000);
    logIn(QStringLiteral("me"));
    const QTimer* silence = named<QTimer>(&reconnector(), "tmrSilence");
    ASSERT_TRUE(silence->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(silence->remainingTime() < 300, 10000);
    socket->serverSendLine(QStringLiteral("Jp"));
    // The limit passed once the timer looks again with most of a limit ahead.
    QTRY_VERIFY_WITH_TIMEOUT(silence->remainingTime() > 1500, 10000);
    EXPECT_TRUE(client->IsLoggedIn());
    EXPECT_FALSE(reconnector().resuming());
    QTRY_VERIFY_WITH_TIMEOUT(reconnector().resuming(), 10000);
}

// With reconnecting switched off a silent server is left as it is: TCP decides.
TEST_F(ReconnectTest, WithoutReconnectingSilenceIsNotWatched) {
    SaveUserSetting(QStringLiteral("Options"), QStringLiteral("Reconnect"), QStringLiteral("False"),
                    QStringLiteral("me"));
    App().CurrentNickName = QStringLiteral("me");
    reconnector().setSilenceMs(1);
    logIn(QStringLiteral("me"));
    EXPECT_FALSE(named<QTimer>(&reconnector(), "tmrSilence")->isActive());
    EXPECT_TRUE(client->IsLoggedIn());
}

// After a real drop the server may still hold the old login: an automatic attempt refused for
// the nickname in use is tried again for two minutes of countdown, then the refusal stands.
TEST_F(ReconnectTest, AGhostNicknameIsWaitedOutForTwoMinutes) {
    socket->serverClose();
    QStringList statuses;
    int attempts = 0;
    for (; attempts < 20 && !login->state().inputsEnabled; ++attempts) {
        const int connects = socket->connectCount;
        QTRY_COMPARE_WITH_TIMEOUT(socket->connectCount, connects + 1, 5000);
        socket->acceptConnection();
        socket->serverSendLine(QStringLiteral("&"));
        socket->serverSendLine(QStringLiteral(")U"));
        statuses << login->state().status;
    }
    // Waits of 4, 8, 16, 32 and 60 s fill the two minutes; the sixth refusal ends it.
    EXPECT_EQ(attempts, 6);
    EXPECT_EQ(statuses.first(),
              QStringLiteral("Nickname wird bereits verwendet! Neuer Versuch in 4 s..."));
    EXPECT_EQ(statuses.last(), QStringLiteral("Nickname wird bereits verwendet!"));
    EXPECT_FALSE(reconnector().counting());
    EXPECT_FALSE(reconnector().resuming());
}

// A login the user starts is never retried for a nickname in use.
TEST_F(ReconnectTest, AGhostNicknameOnALoginByHandIsARefusal) {
    client->Logout();
    const int connects = socket->connectCount;
    client->Login(QStringLiteral("127.0.0.1"), 43985, QStringLiteral("me"), QString());
    socket->acceptConnection();
    socket->serverSendLine(QStringLiteral("&"));
    socket->serverSendLine(QStringLiteral(")U"));
    EXPECT_EQ(login->state().status, QStringLiteral("Nickname wird bereits verwendet!"));
    QTest::qWait(20);
    EXPECT_EQ(socket->connectCount, connects + 1);
    EXPECT_FALSE(reconnector().counting());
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
