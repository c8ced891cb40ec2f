// Private messages, away, whois, ignore, friends, the small requests and flood protection.
#include "pump.h"
#include "serverfixture.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace {

using Users = ServerFixture;

// The name is matched without regard to case, and the server's lines use the spelling of the
// login: "-bert" reaches Bert and is confirmed as "-Bert". The confirmation carries "w" where the
// delivered line carries "G". The "#" inside the text belongs to the message and must not split
// it.
TEST_F(Users, PrivateMessageIsDeliveredAndConfirmed) {
    auto anna = loggedIn(QStringLiteral("Anna"));
    auto bert = loggedIn(QStringLiteral("Bert"));
    anna->send(QStringLiteral("-bert#G#Hallo #1"));
    EXPECT_EQ(bert->next(kWaitMs), QStringLiteral("-Anna#G#Hallo #1"));
    EXPECT_EQ(anna->next(kWaitMs), QStringLiteral("-Bert#w#Hallo #1"));
}

TEST_F(Users, OfflineAndAwayRepliesNameTheirSource) {
    auto anna = loggedIn(QStringLiteral("Anna"));
    auto bert = loggedIn(QStringLiteral("Bert"));
    anna->send(QStringLiteral("-Niemand#G#huhu"));
    anna->send(QStringLiteral("-Niemand#k#w"));
    anna->send(QStringLiteral("-Niemand#X#daten"));
    // Three kinds of line to a name that is not logged in get three different answers, so a client
    // can tell which of its requests failed: "G" is answered with "h", while "k" and "X" are
    // answered with their own letter.
    EXPECT_EQ(anna->drain(kWaitMs),
              (QStringList{QStringLiteral("xNiemand#h"), QStringLiteral("xNiemand#k"),
                           QStringLiteral("xNiemand#X")}));
    bert->send(QStringLiteral("u"));
    // Bert's own answer is taken off first. Lines on two connections have no fixed order, so Anna
    // writes only after his "u" has been dealt with.
    bert->drain(kWaitMs);
    anna->send(QStringLiteral("-Bert#G#bist du da?"));
    // Being away does not hold a message back. The sender gets the away line first and then the
    // usual confirmation, and Bert still receives the text. After "U" only the confirmation is
    // left.
    EXPECT_EQ(anna->drain(kWaitMs),
              (QStringList{QStringLiteral("uBert#h"), QStringLiteral("-Bert#w#bist du da?")}));
    EXPECT_EQ(bert->next(kWaitMs), QStringLiteral("-Anna#G#bist du da?"));
    bert->send(QStringLiteral("U"));
    bert->drain(kWaitMs);
    anna->send(QStringLiteral("-Bert#G#wieder da"));
    EXPECT_EQ(anna->drain(kWaitMs), QStringList{QStringLiteral("-Bert#w#wieder da")});
}

TEST_F(Users, WhoisAnswersWithAllTwelveFields) {
    registerAccount(QStringLiteral("Bert"), QStringLiteral("geheim123"), 3);
    auto anna = loggedIn(QStringLiteral("Anna"));
    auto bert = loggedIn(QStringLiteral("Bert"), QStringLiteral("geheim123"));
    join(*bert, QStringLiteral("Treff"));
    join(*bert, QStringLiteral("Lobby"));
    bert->send(QStringLiteral("u"));
    // This is the same kind of line the ignore test uses, so Bert ignores Anna from here on. Her
    // whois request below has to be answered all the same.
    bert->send(QStringLiteral("-Anna#W#w"));
    bert->drain(kWaitMs);
    anna->send(QStringLiteral("-bert#k#w"));
    const std::optional<QString> line = anna->waitForPrefix(QStringLiteral("-Bert#k#"), kWaitMs);
    ASSERT_TRUE(line);
    const QStringList f = line->mid(1).split(QLatin1Char('#'));
    // The size has to be asserted before the fields are read by index. There are twelve fields,
    // but the last one is "Treff#Lobby", which the split turns into two parts.
    ASSERT_EQ(f.size(), 13) << line->toStdString();  // the room text holds one "#"
    EXPECT_EQ(f[2], QStringLiteral("w"));
    EXPECT_EQ(f[3], QStringLiteral("127.0.0.*")) << "others see a masked address";
    bool idleIsNumber = false;
    // The idle time depends on how fast the test runs, so only its being a number is checked, not
    // its value.
    f[4].toInt(&idleIsNumber);
    EXPECT_TRUE(idleIsNumber);
    EXPECT_EQ(f[5], QStringLiteral("VelmoraQX (Win32)"));
    // The 3 in the middle is the number given to registerAccount above. It differs from the
    // neighbouring zeros and ones, so a mix-up of these fields would be noticed.
    EXPECT_EQ(f.mid(6, 5),
              (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("3"),
                           QStringLiteral("0"), QStringLiteral("1")}));
    // Joins the two parts of the last field again. The rooms appear in the order in which Bert
    // joined them.
    EXPECT_EQ(f.mid(11).join(QLatin1Char('#')), QStringLiteral("Treff#Lobby"));
}

TEST_F(Users, IgnoredUserReachesNothingUntilUnignored) {
    auto anna = loggedIn(QStringLiteral("Anna"));
    auto bert = loggedIn(QStringLiteral("Bert"));
    join(*anna, QStringLiteral("Treff"));
    join(*bert, QStringLiteral("Treff"));
    // Takes away the lines caused by the joins, so the exact comparison that follows sees only the
    // answer to the ignore request.
    anna->drain(kWaitMs);
    anna->send(QStringLiteral("-Bert#W#chanTreff"));
    EXPECT_EQ(anna->drain(kWaitMs), QStringList{QStringLiteral("-Bert#W#chanTreff")});
    bert->send(QStringLiteral("*Treff#G#hoerst du mich?"));
    bert->send(QStringLiteral("-Anna#G#privat"));
    // Bert gets the same lines as if he had been heard, so nothing tells him that he is ignored.
    // Anna's empty drain shows that neither his room talk nor his private message came through.
    EXPECT_EQ(bert->drain(kWaitMs), (QStringList{QStringLiteral("*Treff#G#Bert#hoerst du mich?"),
                                                 QStringLiteral("-Anna#w#privat")}));
    EXPECT_TRUE(anna->drain(kWaitMs).isEmpty());
    // "O" takes back what "W" did. The server echoes both lines unchanged, including the text
    // after the last "#".
    anna->send(QStringLiteral("-Bert#O#diaBert"));
    EXPECT_EQ(anna->drain(kWaitMs), QStringList{QStringLiteral("-Bert#O#diaBert")});
    bert->send(QStringLiteral("-Anna#G#jetzt?"));
    EXPECT_EQ(anna->next(kWaitMs), QStringLiteral("-Bert#G#jetzt?"));
}

TEST_F(Users, FriendsAreNotifiedOfLoginAndLogout) {
    const qint64 annaId = registerAccount(QStringLiteral("Anna"), QStringLiteral("geheim123"));
    store.addFriend(annaId, QStringLiteral("Bert"));
    store.addFriend(annaId, QStringLiteral("Dora"));
    auto bert = loggedIn(QStringLiteral("Bert"));
    auto anna = loggedIn(QStringLiteral("Anna"), QStringLiteral("geheim123"));
    // The first digit before a name is 1 for a friend who is logged in: Bert is, Dora is not yet.
    // The friends were stored before Anna's login, because this line belongs to the login itself.
    EXPECT_EQ(anna->friendsLine, QStringLiteral(":a10Bert#00Dora"));
    auto dora = loggedIn(QStringLiteral("Dora"));
    EXPECT_EQ(anna->next(kWaitMs), QStringLiteral(":bDora"));
    dora->send(QStringLiteral("e"));
    EXPECT_EQ(anna->next(kWaitMs), QStringLiteral(":cDora"));

    anna->send(QStringLiteral(":gBert"));
    // Removing a friend is answered with the same ":c" line that reports a logout, although Bert
    // is still logged in. Adding him again gives ":b", as if he had just come.
    EXPECT_EQ(anna->drain(kWaitMs), QStringList{QStringLiteral(":cBert")});
    anna->send(QStringLiteral(":fBert"));
    EXPECT_EQ(anna->drain(kWaitMs), QStringList{QStringLiteral(":bBert")});
    anna->send(QStringLiteral(":a"));
    // A friend who is added again goes to the end, so Bert now stands after Dora. The stored list
    // has to show the same order, or the next login would bring a different one.
    EXPECT_EQ(anna->drain(kWaitMs), QStringList{QStringLiteral(":a00Dora#10Bert")});
    EXPECT_EQ(store.friendsOf(annaId),
              (QStringList{QStringLiteral("Dora"), QStringLiteral("Bert")}));
}

TEST_F(Users, SmallRequestsAreAnswered) {
    auto anna = loggedIn(QStringLiteral("Anna"));
    // Bert does nothing in this test except raise the number of users, so that "s" has to be
    // answered with 2.
    auto bert = loggedIn(QStringLiteral("Bert"));
    anna->send(QStringLiteral("Jw#Wort mit # drin"));
    anna->send(QStringLiteral("s"));
    anna->send(QStringLiteral("t"));
    anna->send(QStringLiteral("p"));
    const QStringList lines = anna->drain(kWaitMs);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Jw#Wort mit # drin"));
    EXPECT_EQ(lines[1], QStringLiteral("s2"));
    // The answer is the letter followed by the time in seconds since 1970. The 60 seconds of
    // tolerance allow for the time spent waiting.
    EXPECT_NEAR(lines[2].mid(1).toLongLong(), QDateTime::currentSecsSinceEpoch(), 60);
    EXPECT_TRUE(lines[3].startsWith(QLatin1Char('p')) && lines[3].size() > 1);
}

TEST_F(Users, FloodProtectionWarnsOnceAndDropsTheExcess) {
    config.floodLinesPerSecond = 5;
    auto anna = loggedIn(QStringLiteral("Anna"));
    auto bert = loggedIn(QStringLiteral("Bert"));
    join(*anna, QStringLiteral("Treff"));
    join(*bert, QStringLiteral("Treff"));
    pumpFor(1100);  // a fresh flood window for Anna
    // The 40 lines are sent in one write, so they reach the server close together and far exceed
    // the limit of 5 per second.
    QByteArray burst;
    for (int i = 0; i < 40; ++i) {
        burst += "*Treff#G#flut " + QByteArray::number(i) + '\n';
    }
    anna->sendRaw(burst);
    ASSERT_TRUE(anna->waitForPrefix(QStringLiteral("\u00a7"), kWaitMs));
    pumpFor(1100);
    const QStringList received = bert->drain(kWaitMs);
    // Counts only Anna's lines from the burst, since other lines may also be waiting for Bert.
    const auto talk = std::count_if(received.cbegin(), received.cend(), [](const QString& l) {
        return l.startsWith(QStringLiteral("*Treff#G#Anna#flut"));
    });
    // At least one full window of 5 lines must pass. The upper bound of 15 is three windows, in
    // case the burst falls across window borders on a slow machine. The excess is dropped without
    // closing the connection.
    EXPECT_GE(talk, 5);
    EXPECT_LE(talk, 15) << "at most a few windows' worth gets through";
    EXPECT_TRUE(anna->isConnected());
}

TEST_F(Users, IgnoreListTakesOnlyNicknamesAndIsCapped) {
    config.maxIgnored = 3;
    auto anna = loggedIn(QStringLiteral("Anna"));
    const struct {
        const char* line;
        bool confirmed;
    } steps[] = {
        {"-Bert#W#a", true},        {"-Carl#W#a", true}, {"-Dora#W#a", true},
        {"-Emil#W#a", false},  // a fourth does not fit
        {"-bert#W#a", true},   // already on the list, in another spelling
        {"-x#W#a", false},     // too short for a nickname
        {"-zwei Worte#W#a", false}, {"-Carl#O#a", true}, {"-Emil#W#a", true},  // room again
    };
    for (const auto& step : steps) {
        anna->send(QString::fromLatin1(step.line));
        const QStringList answer = anna->drain(kWaitMs);
        // A refusal is silent: an accepted line is answered with exactly one line and a refused
        // one with none.
        EXPECT_EQ(answer.size(), step.confirmed ? 1 : 0) << step.line;
    }
    anna->send(QLatin1Char('-') + QString(300, QLatin1Char('n')) + QStringLiteral("#W#a"));
    EXPECT_TRUE(anna->drain(kWaitMs).isEmpty()) << "an overlong name is no nickname";
    EXPECT_TRUE(anna->isConnected());
}

}  // namespace

namespace {

// A client that vanished without closing (a dropped network, a suspended laptop) holds its
// nickname until the server hears nothing from it for the silence limit; then the nickname is
// free for the client's next attempt.
TEST_F(Users, ASilentLoginIsDroppedAndItsNicknameFreed) {
    // The limit is set before start(), so the server that Anna logs in to runs with it.
    config.chatSilenceTimeoutMs = 300;
    start();
    auto ghost = loggedIn(QStringLiteral("Anna"));
    // Ten seconds are far more than the limit of 300 ms, so a slow machine does not fail the test.
    ASSERT_TRUE(ghost->waitForDisconnect(10000));
    auto again = connectClient();
    // login() gives an empty string when the name was accepted. A login that still held the name
    // would lead to a refusal here.
    EXPECT_EQ(again->login(QStringLiteral("Anna")), QString());
}

// Any line keeps a client: the keep-alive is enough, and so is talk.
TEST_F(Users, ALineNowAndThenKeepsTheLogin) {
    config.chatSilenceTimeoutMs = 1500;
    start();
    auto anna = loggedIn(QStringLiteral("Anna"));
    QElapsedTimer clock;
    clock.start();
    // The loop runs for 3000 ms, twice the silence limit, with a line about every 100 ms. Without
    // those lines the server would have dropped Anna about halfway through.
    while (clock.elapsed() < 3000) {
        anna->send(QStringLiteral("Jp"));
        // Waiting for the answer in each round shows that the server has really heard the line,
        // and it names the moment at which the connection was lost.
        ASSERT_TRUE(anna->next(5000).has_value()) << "after " << clock.elapsed() << " ms";
        pumpFor(100);
    }
    EXPECT_TRUE(anna->isConnected());
}

}  // namespace
