#include "buildsettings.h"
#include "platform/tcpchatsocket.h"
#include "protocol/challenge.h"
#include "protocol/clsquorvix.h"
#include "support/eventrecorder.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A scripted server on a free loopback port: the test writes raw bytes and reads raw lines.
class ScriptedPeer {
public:
    ScriptedPeer() { listening = server.listen(QHostAddress::LocalHost, 0); }

    quint16 port() const { return server.serverPort(); }

    bool accept() {
        if (!QTest::qWaitFor([this] { return server.hasPendingConnections(); }, 5000)) {
            return false;
        }
        peer = server.nextPendingConnection();
        return peer != nullptr;
    }

    QByteArray readLine() {
        if (!QTest::qWaitFor([this] { return peer->canReadLine(); }, 5000)) {
            return QByteArray("<timeout>");
        }
        QByteArray line = peer->readLine();
        line.chop(1);
        return line;
    }

    void write(const QByteArray& bytes) {
        peer->write(bytes);
        peer->flush();
    }

    QTcpServer server;
    QTcpSocket* peer = nullptr;
    bool listening = false;
};

}  // namespace

TEST(Loopback, RealLoginAndRealBytesOverTcp) {
    ScriptedPeer peer;
    ASSERT_TRUE(peer.listening);
    TcpChatSocket socket;
    clsQuorvix client(&socket);
    EventRecorder recorder(&client);

    client.Login(QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("Jörg"), QString());
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.IsConnected(); }, 5000));

    peer.write("&\n");
    EXPECT_EQ(peer.readLine(), QByteArray("AVelmora 0.5.0a"));
    EXPECT_EQ(peer.readLine(), QByteArray("BVelmoraQX (Win32)"));
    EXPECT_EQ(peer.readLine(), QByteArray("]J\xf6rg"));

    peer.write("@987654\n");
    const QString answer = *challengeAnswer(987654, 4, buildsettings::kChallengeMultiplier,
                                            buildsettings::kChallengeMask);
    EXPECT_EQ(peer.readLine(), answer.toLatin1());

    // The acceptance split across two writes, then two lines in one write.
    peer.write("]J\xf6r");
    QTest::qWait(20);
    peer.write("g#x#77\ndS\n\xa7\n");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return recorder.events.contains("FloodprotectionTriggered()"); }, 5000));
    EXPECT_EQ(client.NickName(), QStringLiteral("Jörg"));
    EXPECT_EQ(client.SessionID(), QStringLiteral("S"));
    EXPECT_EQ(recorder.take(),
              (QStringList{"LoginProgress(0|4)", "LoginProgress(1|4)", "LoginProgress(2|4)",
                           "LoginProgress(3|4)", "LoginProgress(4|4)", "LoggedIn()",
                           "FloodprotectionTriggered()"}));

    // Umlauts travel as single Windows-1252 bytes both ways.
    client.TalkInChannel(QStringLiteral("Lobby"), QStringLiteral("Grüße aus Köln"));
    const QByteArray talk = peer.readLine();
    EXPECT_EQ(talk, QByteArray("*Lobby#G#Gr\xfc\xdf"
                               "e aus K\xf6ln"));
    peer.write("*Lobby#G#J\xf6rg#" + talk.mid(9) + "\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.events.isEmpty(); }, 5000));
    EXPECT_EQ(recorder.take(),
              QStringList{QStringLiteral("ChannelMessage(Lobby|Jörg|Grüße aus Köln)")});

    // The peer hangs up: an established session reports an orderly close.
    peer.peer->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.events.isEmpty(); }, 5000));
    EXPECT_EQ(recorder.take(), QStringList{"ConnectionError(0|)"});
    EXPECT_FALSE(client.IsConnected());
}

TEST(Loopback, UnreachableServerEndsTheLoginWithErrorOne) {
    quint16 freePort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        freePort = probe.serverPort();
    }
    TcpChatSocket socket;
    clsQuorvix client(&socket);
    EventRecorder recorder(&client);
    client.Login(QStringLiteral("127.0.0.1"), freePort, QStringLiteral("bob"), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() >= 2; }, 5000));
    EXPECT_EQ(recorder.take(), (QStringList{"LoginProgress(0|4)", "LoginError(1)"}));
    EXPECT_FALSE(client.IsConnecting());

    client.Login(QStringLiteral("127.0.0.1"), 70000, QStringLiteral("bob"), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() >= 2; }, 5000));
    EXPECT_EQ(recorder.take(), (QStringList{"LoginProgress(0|4)", "LoginError(1)"}));
}

// The frame leaves its rooms and logs out in one go, with no event loop between the writes
// and the close: every line must still reach the server, in order, and then the connection
// ends in an orderly way.
TEST(Loopback, LinesWrittenJustBeforeACloseReachTheServer) {
    ScriptedPeer peer;
    ASSERT_TRUE(peer.listening);
    TcpChatSocket socket;
    clsQuorvix client(&socket);
    EventRecorder recorder(&client);
    client.Login(QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("bob"), QString());
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.IsConnected(); }, 5000));
    recorder.take();

    client.LeaveChannel(QStringLiteral("Lobby"));
    client.LeaveChannel(QStringLiteral("Keller"));
    client.Logout();
    EXPECT_EQ(recorder.take(), QStringList{"LoggedOut()"});

    EXPECT_EQ(peer.readLine(), QByteArray("+Lobby#A"));
    EXPECT_EQ(peer.readLine(), QByteArray("+Keller#A"));
    EXPECT_EQ(peer.readLine(), QByteArray("e"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return peer.peer->state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(peer.peer->error(), QAbstractSocket::RemoteHostClosedError);
    // The closed connection raises nothing more.
    QTest::qWait(20);
    EXPECT_TRUE(recorder.events.isEmpty());
}

// A new login right after sending a line: the line goes out on the old connection, the new
// connection starts clean.
TEST(Loopback, ReconnectSendsTheLastLineOfTheOldConnection) {
    ScriptedPeer peer;
    ASSERT_TRUE(peer.listening);
    TcpChatSocket socket;
    clsQuorvix client(&socket);
    client.Login(QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("bob"), QString());
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.IsConnected(); }, 5000));
    QTcpSocket* first = peer.peer;

    client.LeaveChannel(QStringLiteral("Lobby"));
    client.Login(QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("bob"), QString());
    ASSERT_TRUE(peer.accept());
    peer.peer = first;
    EXPECT_EQ(peer.readLine(), QByteArray("+Lobby#A"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return first->state() == QAbstractSocket::UnconnectedState; }, 5000));
}

// A busy connection is read in large gulps, but nothing waits for more to come: the short line
// after a burst arrives, and so do the bytes before the peer's close, and the close itself.
TEST(Loopback, EveryByteOfABurstArrivesWithoutMoreToFollow) {
    ScriptedPeer peer;
    ASSERT_TRUE(peer.listening);
    TcpChatSocket socket;
    QByteArray received;
    bool closed = false;
    QObject::connect(&socket, &IChatSocket::dataArrived, [&] { received += socket.read(1 << 20); });
    QObject::connect(&socket, &IChatSocket::closed, [&] { closed = true; });
    socket.connectTo(QStringLiteral("127.0.0.1"), peer.port());
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == IChatSocket::StateConnected; }));

    QByteArray sent;
    const auto send = [&](const QByteArray& bytes) {
        sent += bytes;
        peer.write(bytes);
    };
    for (int round = 0; round < 3; ++round) {
        send(QByteArray(8192, static_cast<char>('a' + round)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == sent.size(); }, 5000))
            << "round " << round << ": the burst";
        send("kurz\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == sent.size(); }, 5000))
            << "round " << round << ": the line after it";
    }
    send(QByteArray(8192, 'z'));
    send("ende\n");
    peer.peer->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 5000));
    received += socket.read(1 << 20);
    EXPECT_EQ(received, sent);
}
