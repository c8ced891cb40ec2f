// Hostile and broken input: the server answers nothing it should not, drops abusers and
// keeps serving everybody else.
#include "pump.h"
#include "serverfixture.h"

#include <QRandomGenerator>

namespace {

class BadInput : public ServerFixture {
protected:
    // Whoever else is connected must not notice anything.
    void expectServerStillServes() {
        auto probe = loggedIn(QStringLiteral("Probe%1").arg(++probes_));
        probe->send(QStringLiteral("Jlebt"));
        EXPECT_EQ(probe->next(kWaitMs), QStringLiteral("Jlebt"));
    }
    int probes_ = 0;
};

TEST_F(BadInput, MalformedLinesAndUnknownCodesGetNoAnswer) {
    auto anna = loggedIn(QStringLiteral("Anna"));
    join(*anna, QStringLiteral("Treff"));
    anna->drain(kWaitMs);
    const QStringList silent = {
        QString(),
        QStringLiteral("#"),
        QStringLiteral("+"),
        QStringLiteral("+Treff"),
        QStringLiteral("+Treff#zz"),
        QStringLiteral("*"),
        QStringLiteral("*Treff"),
        QStringLiteral("*Treff#o#Anna#abc"),
        QStringLiteral("*Treff#o#Niemand#3"),
        QStringLiteral("*Treff#G#"),
        QStringLiteral("*Treff#Q#x"),
        QStringLiteral("-"),
        QStringLiteral("-Anna"),
        QStringLiteral("-Anna#G"),
        QStringLiteral("-Anna#Q#x"),
        QStringLiteral(":"),
        QStringLiteral(":x"),
        QStringLiteral(":f"),
        QStringLiteral(":fa b"),
        QStringLiteral("$"),
        QStringLiteral("$a"),
        QStringLiteral("~"),
        QStringLiteral("~h"),
        QStringLiteral("{"),
        QStringLiteral("Q"),
        QStringLiteral("9"),
        QStringLiteral("]Anna"),
        QStringLiteral(")passwort"),
        QStringLiteral(">4711#1"),
        QStringLiteral("\x01\x02\x03"),
    };
    for (const QString& line : silent) {
        anna->send(line);
    }
    EXPECT_EQ(anna->drain(kWaitMs), QStringList());
    EXPECT_TRUE(anna->isConnected());
    expectServerStillServes();
}

TEST_F(BadInput, NulAndCarriageReturnAreNotPartOfTheText) {
    auto anna = loggedIn(QStringLiteral("Anna"));
    join(*anna, QStringLiteral("Treff"));
    anna->drain(kWaitMs);
    anna->sendRaw(QByteArray("*Treff#G#ha\0llo\r\n", 17));
    EXPECT_EQ(anna->next(kWaitMs), QStringLiteral("*Treff#G#Anna#hallo"));
}

// Bytes from a fixed seed, so that a failure can be repeated. Most line feeds become other bytes
// to keep the lines long enough to reach the handlers. A line may still start with any code;
// the one code that legally ends a session (the logout, also behind NULs, which the server
// drops) gets another first byte, since the server rightly obeys it.
QByteArray garbageFrom(quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(3000, '\0');
    bool lineStart = true;
    for (char& b : bytes) {
        b = static_cast<char>(random.bounded(256));
        if (b == '\n' && random.bounded(10) != 0) {
            b = 'x';
        }
        if (lineStart && b == 'e') {
            b = 'x';
        }
        lineStart = b == '\n' || (lineStart && b == '\0');
    }
    return bytes + '\n';
}

TEST_F(BadInput, BinaryGarbageDoesNotHurtTheServer) {
    int round = 0;
    for (const quint32 seed : {1u, 4711u, 20021105u, 0xC0FFEEu, 3141592653u}) {
        SCOPED_TRACE(testing::Message() << "garbage from seed " << seed);
        const QByteArray bytes = garbageFrom(seed);
        // A user of its own each round, so that the rounds together stay below the flood limit.
        auto anna = loggedIn(QStringLiteral("Anna%1").arg(++round));
        auto garbage = connectClient();
        garbage->sendRaw(bytes);
        anna->sendRaw(bytes);
        pumpFor(50);
        ASSERT_TRUE(anna->isConnected());
        anna->send(QStringLiteral("Jnoch da"));
        ASSERT_TRUE(anna->waitFor([](const QString& l) { return l == QLatin1String("Jnoch da"); },
                                  kWaitMs));
    }
    expectServerStillServes();
}

TEST_F(BadInput, OverlongLineDisconnectsOnlyTheAbuser) {
    config.maxLineLength = 1024;
    registerAccount(QStringLiteral("Konto"), QStringLiteral("geheim123"));
    auto anna = loggedIn(QStringLiteral("Anna"));
    auto abuser = loggedIn(QStringLiteral("Flut"));
    abuser->sendRaw(QByteArray(5000, 'a'));  // no line feed at all
    EXPECT_TRUE(abuser->waitForDisconnect(kWaitMs));
    auto before = connectClient();
    before->sendRaw(QByteArray(2000, 'b') + '\n');  // before login too
    EXPECT_TRUE(before->waitForDisconnect(kWaitMs));
    EXPECT_TRUE(anna->isConnected());
    expectServerStillServes();
    auto owner = loggedIn(QStringLiteral("Konto"), QStringLiteral("geheim123"));
    EXPECT_EQ(store.accountCount(), 1);
}

TEST_F(BadInput, ClientThatNeverReadsIsDropped) {
    config.maxPendingOutput = 64 * 1024;
    config.slowReaderGraceMs = 1000;  // a backlog that does not shrink for a second
    auto speaker = loggedIn(QStringLiteral("Redner"));
    auto sleeper = loggedIn(QStringLiteral("Schlaf"));
    join(*speaker, QStringLiteral("Treff"));
    join(*sleeper, QStringLiteral("Treff"));
    sleeper->stopReading();
    const QString text(3000, QLatin1Char('z'));
    for (int i = 0; i < 1000 && chat->onlineUser(QStringLiteral("Schlaf")); ++i) {
        speaker->send(QStringLiteral("*Treff#G#") + text);
        if (i % 20 == 19) {
            speaker->drain(kWaitMs);
        }
    }
    EXPECT_TRUE(pumpUntil([this] { return !chat->onlineUser(QStringLiteral("Schlaf")); }, kWaitMs));
    speaker->drain(kWaitMs);
    speaker->send(QStringLiteral("*Treff#G#weiter"));
    EXPECT_TRUE(speaker->waitFor(
        [](const QString& l) { return l == QLatin1String("*Treff#G#Redner#weiter"); }, kWaitMs));
}

TEST_F(BadInput, SilentConnectionIsClosedAfterTheLoginTimeout) {
    config.loginTimeoutMs = 200;
    auto idle = connectClient();
    EXPECT_TRUE(idle->waitForDisconnect(kWaitMs));
    EXPECT_EQ(chat->connectionCount(), 0);
}

}  // namespace
