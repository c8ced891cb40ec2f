/*
 * Drives a clsQuorvix client through login, refusal, loss and logout over a fake socket, comparing
 * the lines it sends, the events it raises and the state it reports. A typical test calls Login,
 * lets the socket accept, then plays the server line by line. The recorder turns events into text
 * such as LoginProgress(0|5), and taking them empties its list, so tests call take() to drop what
 * came before the step they examine. The last tests cover a half-received line kept across two
 * logins, and handlers that re-enter the client.
 */
#include "buildsettings.h"
#include "protocol/challenge.h"
#include "protocol/clsquorvix.h"
#include "support/eventrecorder.h"
#include "support/fakechatsocket.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class HandshakeTest : public ::testing::Test {
protected:
    // Uses the same function and build constants as the settings define, so the tests hold when
    // those constants change. The result is dereferenced unchecked, so the nick must not be empty:
    // a length of zero yields no answer.
    QString expectedAnswer(qint32 n, const QString& nick) {
        return *challengeAnswer(n, nick.size(), buildsettings::kChallengeMultiplier,
                                buildsettings::kChallengeMask);
    }

    // The order of these members matters: the client holds a pointer to the socket and the
    // recorder one to the client. Members are built top down and destroyed in reverse, so neither
    // pointer outlives its target.
    FakeChatSocket socket;
    clsQuorvix client{&socket};
    EventRecorder recorder{&client};
};

// The three identification lines joined with '|', the form the test gets by joining what was sent.
// One comparison thus covers their text, number and order.
QString identification(const QString& nick) {
    return QStringLiteral("AVelmora 0.5.0a|BVelmoraQX (Win32)|]") + nick;
}

}  // namespace

TEST_F(HandshakeTest, WithPasswordRunsFiveStepsAndTakesTheServersSpelling) {
    client.Login(QStringLiteral("chat.example"), 43985, QStringLiteral("Anna"),
                 QStringLiteral("geheim"));
    EXPECT_TRUE(client.IsConnecting());
    EXPECT_EQ(socket.remoteHost(), QStringLiteral("chat.example"));
    EXPECT_EQ(socket.remotePort(), 43985);
    socket.acceptConnection();
    socket.serverSendLine(QStringLiteral("&"));
    EXPECT_EQ(socket.takeSentLines().join('|'), identification(QStringLiteral("Anna")));
    socket.serverSendLine(QStringLiteral("c"));
    // The password leaves only after the server's "c", marked by a leading ')'.
    EXPECT_EQ(socket.takeSentLines(), QStringList{QStringLiteral(")geheim")});
    socket.serverSendLine(QStringLiteral("@1234567"));
    EXPECT_EQ(socket.takeSentLines(), QStringList{expectedAnswer(1234567, QStringLiteral("Anna"))});
    // The first field replaces the nick given to Login, so "Anna" becomes "anna", and the third
    // becomes the user id, 4711.
    socket.serverSendLine(QStringLiteral("]anna#x#4711"));

    // The count starts at 0, before the connection is up. The total is 5 because a password was
    // given; without one it is 4.
    EXPECT_EQ(recorder.take(),
              (QStringList{"LoginProgress(0|5)", "LoginProgress(1|5)", "LoginProgress(2|5)",
                           "LoginProgress(3|5)", "LoginProgress(4|5)", "LoginProgress(5|5)",
                           "LoggedIn()"}));
    EXPECT_TRUE(client.IsLoggedIn());
    EXPECT_FALSE(client.IsConnecting());
    EXPECT_TRUE(client.IsConnected());
    EXPECT_EQ(client.NickName(), QStringLiteral("anna"));
    EXPECT_EQ(client.UserId(), 4711);
}

TEST_F(HandshakeTest, WithoutPasswordRunsFourStepsAndNeverSendsAPasswordLine) {
    client.Login(QStringLiteral("h"), 1, QStringLiteral("bob"), QString());
    socket.acceptConnection();
    socket.serverSendLine(QStringLiteral("&"));
    socket.serverSendLine(QStringLiteral("@-1000"));
    socket.serverSendLine(QStringLiteral("]bob#0#1"));
    const QStringList sent = socket.sentLines();
    // Three identification lines and the answer to the challenge.
    EXPECT_EQ(sent.size(), 4);
    EXPECT_EQ(sent.last(), expectedAnswer(-1000, QStringLiteral("bob")));
    for (const QString& line : sent) {
        EXPECT_FALSE(line.startsWith(QLatin1Char(')'))) << line.toStdString();
    }
    EXPECT_EQ(recorder.take(),
              (QStringList{"LoginProgress(0|4)", "LoginProgress(1|4)", "LoginProgress(2|4)",
                           "LoginProgress(3|4)", "LoginProgress(4|4)", "LoggedIn()"}));
}

TEST_F(HandshakeTest, MalformedHandshakeLinesAreIgnoredAndTheLoginWaits) {
    client.Login(QStringLiteral("h"), 1, QStringLiteral("bob"), QString());
    socket.acceptConnection();
    recorder.take();
    // Each line fails for its own reason: no number, a number beyond 32 bits, a missing user id,
    // and a user id that is not a number.
    socket.serverSendLine(QStringLiteral("@zwölf"));
    socket.serverSendLine(QStringLiteral("@99999999999"));
    socket.serverSendLine(QStringLiteral("]bob#0"));
    socket.serverSendLine(QStringLiteral("]bob#0#x"));
    // Nothing was sent earlier either, because identification waits for the "&" that this test
    // never sends.
    EXPECT_TRUE(socket.sentLines().isEmpty());
    EXPECT_TRUE(recorder.take().isEmpty());
    EXPECT_TRUE(client.IsConnecting());
    socket.serverClose();  // the login then ends the usual way
    EXPECT_EQ(recorder.take(), QStringList{"LoginError(1)"});
    EXPECT_FALSE(client.IsConnecting());
}

TEST_F(HandshakeTest, RefusalCodes) {
    // The remainder is what follows the ')' in the server's line.
    struct Case {
        const char* remainder;
        QStringList events;
    };
    // Codes are case-sensitive: "U" gives error 5, while "u" falls to the general error 1. Text
    // may follow "0", but "UU" does not count as "U". Code 3 is absent because it does not end the
    // login; it has its own test below.
    const Case cases[] = {
        {"0", {"LoginError(2)"}}, {"0 zu kurz", {"LoginError(2)"}},
        {"1", {"LoginError(3)"}}, {"2", {"LoginError(4)"}},
        {"U", {"LoginError(5)"}}, {"D", {"LoginError(6)"}},
        {"x", {"LoginError(7)"}}, {"c", {"LoginError(8)"}},
        {"u", {"LoginError(1)"}},  // unknown refusals still end the login visibly
        {"", {"LoginError(1)"}},  {"UU", {"LoginError(1)"}},
    };
    // One client goes through all the cases, so each round also shows that a refused login leaves
    // it ready for the next.
    for (const Case& c : cases) {
        client.Login(QStringLiteral("h"), 1, QStringLiteral("bob"), QStringLiteral("pw"));
        socket.acceptConnection();
        recorder.take();
        // The counter runs on over all rounds, so only its growth after this point tells whether
        // the refusal closed the socket once.
        const int closesBefore = socket.closeCount;
        socket.serverSendLine(QStringLiteral(")") + QLatin1String(c.remainder));
        EXPECT_EQ(recorder.take(), c.events) << c.remainder;
        EXPECT_FALSE(client.IsConnecting()) << c.remainder;
        EXPECT_FALSE(client.IsConnected()) << c.remainder;
        EXPECT_FALSE(client.IsLoggedIn()) << c.remainder;
        EXPECT_EQ(socket.closeCount, closesBefore + 1) << c.remainder;
    }
}

TEST_F(HandshakeTest, RefusalThreeReconnectsToTheSamePlaceWithoutAnError) {
    client.Login(QStringLiteral("chat.example"), 666, QStringLiteral("bob"), QStringLiteral("pw"));
    socket.acceptConnection();
    recorder.take();
    socket.serverSendLine(QStringLiteral(")3"));
    // One connect came from Login, the second from the client's own retry.
    EXPECT_EQ(socket.connectCount, 2);
    EXPECT_EQ(socket.remoteHost(), QStringLiteral("chat.example"));
    EXPECT_EQ(socket.remotePort(), 666);
    // The new attempt counts from 0 again, and no LoginError comes before it.
    EXPECT_EQ(recorder.take(), QStringList{"LoginProgress(0|5)"});
    EXPECT_TRUE(client.IsConnecting());
    EXPECT_EQ(client.PassWord(), QStringLiteral("pw"));
}

// The event depends on whether the login had finished. Before that, an error and a plain close
// both end in LoginError(1); afterwards the loss is a ConnectionError with the socket's code and
// text, or 0 and no text for an orderly close.
TEST_F(HandshakeTest, ConnectionLossBeforeAndAfterLogin) {
    client.Login(QStringLiteral("h"), 1, QStringLiteral("bob"), QString());
    socket.serverError(10061, QStringLiteral("refused"));  // never connected
    EXPECT_EQ(recorder.take(), (QStringList{"LoginProgress(0|4)", "LoginError(1)"}));
    EXPECT_FALSE(client.IsConnecting());

    client.Login(QStringLiteral("h"), 1, QStringLiteral("bob"), QString());
    socket.acceptConnection();
    socket.serverClose();  // dropped during the handshake
    EXPECT_EQ(recorder.take().last(), QStringLiteral("LoginError(1)"));

    client.Login(QStringLiteral("h"), 1, QStringLiteral("bob"), QString());
    socket.acceptConnection();
    // The client takes the acceptance without a preceding "&" or "@", which gives the tests a
    // short way to a logged-in session.
    socket.serverSendLine(QStringLiteral("]bob#0#1"));
    recorder.take();
    socket.serverClose();
    EXPECT_EQ(recorder.take(), QStringList{"ConnectionError(0|)"});
    EXPECT_FALSE(client.IsLoggedIn());
    EXPECT_FALSE(client.IsConnected());

    client.Login(QStringLiteral("h"), 1, QStringLiteral("bob"), QString());
    socket.acceptConnection();
    socket.serverSendLine(QStringLiteral("]bob#0#1"));
    recorder.take();
    socket.serverError(10054, QStringLiteral("reset"));
    EXPECT_EQ(recorder.take(), QStringList{"ConnectionError(10054|reset)"});
}

TEST_F(HandshakeTest, LogoutSendsTheLineClosesAndReports) {
    client.Login(QStringLiteral("h"), 1, QStringLiteral("bob"), QString());
    socket.acceptConnection();
    socket.serverSendLine(QStringLiteral("]bob#0#1"));
    socket.takeSentLines();
    recorder.take();
    client.Logout();
    EXPECT_EQ(socket.sentLines(), QStringList{"e"});
    // A close the client asked for raises LoggedOut alone, with no ConnectionError beside it.
    EXPECT_EQ(recorder.take(), QStringList{"LoggedOut()"});
    EXPECT_FALSE(client.IsLoggedIn());
    EXPECT_EQ(socket.state(), IChatSocket::StateClosed);
}

TEST_F(HandshakeTest, SendDataWhileDisconnectedSendsNothingAndReportsNothing) {
    // With true the recorder also lists DataReceived, so the check below covers the raw events
    // too.
    EventRecorder raw(&client, true);
    client.SendData(QStringLiteral("Jp"));
    client.JoinChannel(QStringLiteral("Lobby"));
    EXPECT_TRUE(socket.sentBytes().isEmpty());
    EXPECT_TRUE(raw.take().isEmpty());
}

TEST_F(HandshakeTest, ReceiveBufferSurvivesLoginAndClose) {
    client.Login(QStringLiteral("h"), 1, QStringLiteral("bob"), QString());
    socket.acceptConnection();
    // No line feed follows, so these four characters stay in the receive buffer through Logout and
    // the second Login.
    socket.serverSend("+Lob");
    client.Logout();
    recorder.take();
    client.Login(QStringLiteral("h"), 1, QStringLiteral("bob"), QString());
    socket.acceptConnection();
    recorder.take();
    // Joined to the kept "+Lob" this makes "+Lobby#a#anna". Were the buffer cleared in between,
    // "by#a#anna" would be parsed and no join reported.
    socket.serverSend("by#a#anna\n");
    EXPECT_EQ(recorder.take(), QStringList{"ChannelJoined(Lobby|anna)"});
}

// A handler that runs a nested event loop (a message box does) while more data arrives must
// not make a line be parsed twice or lost, and lines keep their order.
TEST_F(HandshakeTest, NestedEventLoopInAHandlerNeitherRepeatsNorLosesLines) {
    client.Login(QStringLiteral("h"), 1, QStringLiteral("bob"), QString());
    socket.acceptConnection();
    socket.serverSendLine(QStringLiteral("]bob#0#1"));
    recorder.take();
    // The handler runs for every join, including those that arrive inside the nested loop; the
    // flag lets only the first one open a loop.
    bool nested = false;
    connectEvent<srv::ChannelJoined>(&client, &client, [&](const srv::ChannelJoined&) {
        if (nested) {
            return;
        }
        nested = true;
        QEventLoop loop;
        // The timer can fire only once loop.exec() runs, so carl and dora arrive while the handler
        // for the first join is still on the stack.
        QTimer::singleShot(0, &loop, [&] {
            socket.serverSend("+Lobby#a#carl\n+Lobby#a#dora\n");
            loop.quit();
        });
        loop.exec();
    });
    // Both lines come in one chunk, so ben is still waiting when anna's handler enters the loop.
    // He must be reported once, and ahead of the later carl and dora.
    socket.serverSend("+Lobby#a#anna\n+Lobby#a#ben\n");
    EXPECT_EQ(recorder.take(),
              (QStringList{"ChannelJoined(Lobby|anna)", "ChannelJoined(Lobby|ben)",
                           "ChannelJoined(Lobby|carl)", "ChannelJoined(Lobby|dora)"}));
}

TEST_F(HandshakeTest, HandlersMaySendWhileALineIsParsed) {
    client.Login(QStringLiteral("h"), 1, QStringLiteral("bob"), QString());
    socket.acceptConnection();
    socket.serverSendLine(QStringLiteral("]bob#0#1"));
    socket.takeSentLines();
    // The handler calls back into the client before the second line of the chunk has been handled.
    // Both replies must go out, in the order of the messages; outgoing lines carry no sender
    // field, hence "*Lobby#G#re: eins".
    connectEvent<srv::ChannelMessage>(&client, &client, [&](const srv::ChannelMessage& m) {
        client.TalkInChannel(m.Channel, QStringLiteral("re: ") + m.Text);
    });
    socket.serverSend("*Lobby#G#anna#eins\n*Lobby#G#anna#zwei\n");
    EXPECT_EQ(socket.sentLines(), (QStringList{"*Lobby#G#re: eins", "*Lobby#G#re: zwei"}));
}
