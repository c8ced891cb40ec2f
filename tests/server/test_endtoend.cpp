// The client's real protocol object against the real server: login, join, own talk back.
#include "pump.h"
#include "serverfixture.h"

#include "platform/tcpchatsocket.h"
#include "protocol/clsquorvix.h"

namespace {

using EndToEnd = ServerFixture;

// Two tests connect the client's protocol object to the fixture's server over real TCP. The signal
// handlers just note what arrived in local variables, and the test pumps events until these change
// before it takes the next step.
struct Heard {
    QString channel;
    QString user;
    QString text;
};

TEST_F(EndToEnd, ClientLogsInJoinsAndHearsItsOwnTalk) {
    registerAccount(QStringLiteral("Echt"), QStringLiteral("geheim123"));
    start();
    TcpChatSocket socket;
    clsQuorvix client(&socket);
    QList<qint16> progress;
    QList<qint16> errors;
    QList<Heard> heard;
    // Stays at -1 until a user list arrives, so a list reporting zero users could not be mistaken
    // for no list.
    qint16 joinedUsers = -1;
    QObject::connect(&client, &clsQuorvix::LoginProgress, [&](qint16 p, qint16) { progress << p; });
    QObject::connect(&client, &clsQuorvix::LoginError, [&](qint16 code) { errors << code; });
    QObject::connect(&client, &clsQuorvix::EventReceived, [&](const ServerMessage& m) {
        if (const auto* list = std::get_if<srv::ChannelJoinUserList>(&m)) {
            joinedUsers = list->UserCount;
        } else if (const auto* said = std::get_if<srv::ChannelMessage>(&m)) {
            heard << Heard{said->Channel, said->User, said->Text};
        }
    });

    // The account is stored as "Echt" but the login says "echt"; the NickName check below expects
    // the stored spelling.
    client.Login(QStringLiteral("127.0.0.1"), chatPort, QStringLiteral("echt"),
                 QStringLiteral("geheim123"));
    // Waiting for either outcome lets a refusal end the wait at once and be reported with its
    // code.
    ASSERT_TRUE(pumpUntil([&] { return client.IsLoggedIn() || !errors.isEmpty(); }, kWaitMs));
    ASSERT_TRUE(errors.isEmpty()) << "login error " << errors.first();
    EXPECT_EQ(progress, (QList<qint16>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(client.NickName(), QStringLiteral("Echt"));
    // The session ID may arrive after IsLoggedIn turns true, so it gets a wait of its own.
    ASSERT_TRUE(pumpUntil([&] { return client.SessionID().size() == 32; }, kWaitMs));

    client.JoinChannel(QStringLiteral("Treff"));
    ASSERT_TRUE(pumpUntil([&] { return joinedUsers == 1; }, kWaitMs));
    // The '#' also separates protocol fields and the umlaut is outside ASCII; both must come back
    // unchanged.
    client.TalkInChannel(QStringLiteral("Treff"), QStringLiteral("Hallo # Welt \u00e4"));
    ASSERT_TRUE(pumpUntil([&] { return !heard.isEmpty(); }, kWaitMs));
    EXPECT_EQ(heard.first().channel, QStringLiteral("Treff"));
    EXPECT_EQ(heard.first().user, QStringLiteral("Echt"));
    EXPECT_EQ(heard.first().text, QStringLiteral("Hallo # Welt \u00e4"));
}

TEST_F(EndToEnd, RefusalReachesTheClientAsItsErrorCode) {
    start();
    // Has to stay in scope, since the nickname is taken only while this connection lives.
    auto holder = loggedIn(QStringLiteral("Belegt"));
    TcpChatSocket socket;
    clsQuorvix client(&socket);
    QList<qint16> errors;
    QObject::connect(&client, &clsQuorvix::LoginError, [&](qint16 code) { errors << code; });
    client.Login(QStringLiteral("127.0.0.1"), chatPort, QStringLiteral("Belegt"), QString());
    ASSERT_TRUE(pumpUntil([&] { return !errors.isEmpty(); }, kWaitMs));
    EXPECT_EQ(errors, QList<qint16>{5});
    EXPECT_FALSE(client.IsLoggedIn());
}

}  // namespace
