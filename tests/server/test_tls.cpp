// The TLS chat port: the same chat as the plain port once the handshake is done, nothing
// before it, and peers that never finish it dropped without harm to anyone else.
#include "pump.h"
#include "serverfixture.h"
#include "tlsidentity.h"
#include "tlskit.h"

#include <QSslSocket>

namespace {

class TlsChat : public ServerFixture {
protected:
    void startTls() {
        start();
        tlsPort = chat->listenTls(QHostAddress::LocalHost, 0, tlskit::serverSide(leaf));
        ASSERT_NE(tlsPort, 0);
    }
    std::unique_ptr<RawClient> tlsClient() {
        auto client = std::make_unique<RawClient>(tlsPort, tlskit::trusting(ca.certPem));
        EXPECT_TRUE(client->isEncrypted()) << "ssl errors: " << client->sslErrors.size();
        return client;
    }
    std::unique_ptr<RawClient> tlsLoggedIn(const QString& nick) {
        auto client = tlsClient();
        EXPECT_EQ(client->login(nick), QString()) << "login of " << nick.toStdString();
        return client;
    }
    static void say(RawClient& from, const QString& text, RawClient& to) {
        from.send(QStringLiteral("*Lobby#G#") + text);
        EXPECT_TRUE(to.waitFor([&](const QString& l) { return l.endsWith(text); }, kWaitMs))
            << text.toStdString();
    }

    tlscert::Pair ca = tlskit::authority();
    tlscert::Pair leaf = tlskit::leaf(ca);
    quint16 tlsPort = 0;
};

TEST_F(TlsChat, TlsAndPlainUsersShareRoomsAndNicknames) {
    ASSERT_NO_FATAL_FAILURE(startTls());
    auto tessa = tlsLoggedIn(QStringLiteral("Tessa"));
    auto paul = loggedIn(QStringLiteral("Paul"));
    join(*tessa, QStringLiteral("Lobby"));
    join(*paul, QStringLiteral("Lobby"));
    EXPECT_TRUE(tessa->waitForPrefix(QStringLiteral("+Lobby#a#Paul"), kWaitMs));
    say(*tessa, QStringLiteral("verschluesselt hallo"), *paul);
    say(*paul, QStringLiteral("im Klartext zurueck"), *tessa);
    EXPECT_EQ(chat->onlineCount(), 2);

    auto twin = tlsClient();
    EXPECT_EQ(twin->login(QStringLiteral("paul")), QStringLiteral("U"));
}

TEST_F(TlsChat, PlainClientOnTheTlsPortGetsNoChat) {
    ASSERT_NO_FATAL_FAILURE(startTls());
    RawClient plain(tlsPort);
    ASSERT_TRUE(plain.isConnected());
    plain.send(QStringLiteral("AVelmora 0.5.0a"));
    plain.send(QStringLiteral("]Klartext"));
    EXPECT_TRUE(plain.waitForDisconnect(kWaitMs));
    // At most a TLS alert came back, never the greeting that opens a login.
    EXPECT_FALSE(plain.waitForPrefix(QStringLiteral("&"), 0));
    EXPECT_EQ(chat->onlineCount(), 0);
    EXPECT_EQ(chat->connectionCount(), 0);
    EXPECT_TRUE(pumpUntil([this] { return chat->handshakingCount() == 0; }, kWaitMs));
}

// A real handshake on loopback takes milliseconds; the time-out leaves it ample room.
constexpr int kShortHandshakeMs = 3000;

// The start of a TLS record that announces more bytes than ever come.
QByteArray halfAClientHello() {
    QByteArray bytes = QByteArray::fromHex(
        "160301020001000200"
        "0303");
    bytes.append(32, '\x5a');
    return bytes;
}

TEST_F(TlsChat, UnfinishedHandshakesAreDroppedAfterTheTimeOutAndNobodyElseIs) {
    config.tlsHandshakeTimeoutMs = kShortHandshakeMs;
    ASSERT_NO_FATAL_FAILURE(startTls());
    auto tessa = tlsLoggedIn(QStringLiteral("Tessa"));
    auto paul = loggedIn(QStringLiteral("Paul"));
    join(*tessa, QStringLiteral("Lobby"));
    join(*paul, QStringLiteral("Lobby"));

    const struct {
        const char* name;
        QByteArray bytes;
    } stalls[] = {{"silent", {}}, {"half a ClientHello", halfAClientHello()}};
    std::vector<std::unique_ptr<RawClient>> stalled;
    for (const auto& s : stalls) {
        stalled.push_back(std::make_unique<RawClient>(tlsPort));
        ASSERT_TRUE(stalled.back()->isConnected()) << s.name;
        if (!s.bytes.isEmpty()) {
            stalled.back()->sendRaw(s.bytes);
        }
    }
    for (size_t i = 0; i < stalled.size(); ++i) {
        EXPECT_TRUE(stalled[i]->waitForDisconnect(kWaitMs + kShortHandshakeMs)) << stalls[i].name;
    }
    EXPECT_TRUE(pumpUntil([this] { return chat->handshakingCount() == 0; }, kWaitMs));
    EXPECT_EQ(chat->connectionCount(), 2);
    say(*tessa, QStringLiteral("noch da"), *paul);
    say(*paul, QStringLiteral("ich auch"), *tessa);
}

TEST_F(TlsChat, ServerStopsCleanlyWhileAHandshakeIsUnderWay) {
    ASSERT_NO_FATAL_FAILURE(startTls());
    RawClient silent(tlsPort);
    ASSERT_TRUE(pumpUntil([this] { return chat->handshakingCount() == 1; }, kWaitMs));
    web.reset();
    chat.reset();
    EXPECT_TRUE(silent.waitForDisconnect(kWaitMs));
}

// The place is given back when the peer goes; that the time-out lets it go is shown above.
TEST_F(TlsChat, HandshakesInProgressTakeTheirPlaceUnderMaxClients) {
    config.maxClients = 1;
    ASSERT_NO_FATAL_FAILURE(startTls());
    RawClient silent(tlsPort);
    ASSERT_TRUE(pumpUntil([this] { return chat->handshakingCount() == 1; }, kWaitMs));
    RawClient second(chatPort);
    EXPECT_EQ(second.next(kWaitMs).value_or(QString()), QStringLiteral(")3"));

    silent.socket().abort();
    ASSERT_TRUE(pumpUntil([this] { return chat->handshakingCount() == 0; }, kWaitMs));
    ASSERT_TRUE(pumpUntil([this] { return chat->connectionCount() == 0; }, kWaitMs));
    auto third = loggedIn(QStringLiteral("Dritte"));
}

TEST_F(TlsChat, FullServerTellsATlsClientOverTls) {
    config.maxClients = 1;
    ASSERT_NO_FATAL_FAILURE(startTls());
    auto paul = loggedIn(QStringLiteral("Paul"));
    auto late = tlsClient();
    EXPECT_EQ(late->next(kWaitMs).value_or(QString()), QStringLiteral(")3"));
    EXPECT_TRUE(late->waitForDisconnect(kWaitMs));
}

// The server's own certificate, as a client meets it: refused as self-signed until the user
// accepts it (for its fingerprint), or trusted outright when added as an authority.
TEST_F(TlsChat, SelfSignedCertificateIsAcceptedOnceTrustedOrAccepted) {
    QString error;
    const std::optional<TlsIdentity> identity =
        tlsidentity::selfSigned(dataDir.path(), QHostAddress::LocalHost, &error);
    ASSERT_TRUE(identity) << error.toStdString();
    start();
    tlsPort = chat->listenTls(QHostAddress::LocalHost, 0, identity->serverConfiguration());
    ASSERT_NE(tlsPort, 0);
    const QSslCertificate cert = identity->chain.first();

    RawClient stranger(tlsPort, tlskit::trusting(QByteArray()));
    EXPECT_FALSE(stranger.isEncrypted());
    EXPECT_EQ(stranger.sslErrors, QList{QSslError::SelfSignedCertificate});

    RawClient accepting(tlsPort, tlskit::trusting(QByteArray()), QStringLiteral("127.0.0.1"),
                        {QSslError(QSslError::SelfSignedCertificate, cert)});
    ASSERT_TRUE(accepting.isEncrypted());
    EXPECT_EQ(
        tlsidentity::fingerprintOf(static_cast<QSslSocket&>(accepting.socket()).peerCertificate()),
        identity->fingerprint());
    EXPECT_EQ(accepting.login(QStringLiteral("Annehmerin")), QString());

    for (const QString& peerName : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
        RawClient trusting(tlsPort, tlskit::trusting(cert.toPem()), peerName);
        EXPECT_TRUE(trusting.isEncrypted()) << peerName.toStdString();
        EXPECT_TRUE(trusting.sslErrors.isEmpty()) << peerName.toStdString();
    }
}

}  // namespace
