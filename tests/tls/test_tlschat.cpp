// The chat socket's TLS against loopback peers with certificates made here: what it trusts,
// what it refuses and asks about, and that nothing of the chat leaves it unencrypted.
#include "platform/tcpchatsocket.h"
#include "platform/tlspolicy.h"
#include "protocol/clsquorvix.h"
#include "tlskit.h"

#include <QSignalSpy>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Upper bound for each wait on the event loop. The waits end as soon as their condition holds, so
// the full 15 seconds pass only when a test is failing.
constexpr int kWaitMs = 15000;

// A TLS chat peer on a free loopback port: records what arrives decrypted.
class TlsPeer {
public:
    explicit TlsPeer(const QSslConfiguration& config) {
        server.setSslConfiguration(config);
        // The signal comes once the TLS handshake of a connection is done. A client that breaks
        // off during the handshake never gets a socket here, so `received` stays empty for it.
        QObject::connect(&server, &QSslServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                peer = s;
                QObject::connect(s, &QTcpSocket::readyRead,
                                 [this, s] { received += s->readAll(); });
            }
        });
        // Port 0 lets the system pick a free one, so port() is meaningful only after this call. A
        // constructor cannot hold a fatal ASSERT, hence EXPECT.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    }
    quint16 port() const { return server.serverPort(); }

    QSslServer server;
    QTcpSocket* peer = nullptr;
    QByteArray received;
};

// A plain TCP peer: records the raw bytes, optionally answers with `reply` at once.
class RawPeer {
public:
    explicit RawPeer(QByteArray reply = {}) {
        // The lambda keeps its own copy of `reply`, because it runs from the event loop long after
        // the constructor's parameter is gone.
        QObject::connect(&server, &QTcpServer::newConnection, [this, reply] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead,
                                 [this, s] { received += s->readAll(); });
                // Written on accept, without waiting for the client to speak, so these bytes can
                // reach the client before it has seen any proper answer to its handshake.
                if (!reply.isEmpty()) s->write(reply);
            }
        });
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    }
    quint16 port() const { return server.serverPort(); }

    QTcpServer server;
    QByteArray received;
};

// The defaults describe a wait that ran out: not connected, error 0 and nothing refused. A test
// that expects a particular error therefore also fails on a timeout.
struct Outcome {
    bool connected = false;
    qint16 error = 0;
    QString description;
    QList<CertificateFacts> refused;
};

// Connects `socket` with `policy` and waits for the first outcome.
Outcome connectWith(TcpChatSocket& socket, const TlsPolicy& policy, quint16 port) {
    Outcome outcome;
    bool done = false;
    QObject::connect(&socket, &IChatSocket::connected, [&] { outcome.connected = done = true; });
    QObject::connect(&socket, &IChatSocket::errorOccurred, [&](qint16 n, const QString& d) {
        outcome.error = n;
        outcome.description = d;
        done = true;
    });
    QObject::connect(&socket, &IChatSocket::certificateRefused,
                     [&](const CertificateFacts& f) { outcome.refused << f; });
    // The policy must be in place before connecting, because the handshake that follows is judged
    // by it.
    socket.setTls(&policy);
    socket.connectTo(QStringLiteral("127.0.0.1"), port);
    // Client and peer live in the same thread, so this wait also runs the peer's side of the
    // handshake. A blocking wait here would leave both sides stuck.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs));
    QTest::qWait(0);  // the refusal follows the error in the same turn
    return outcome;
}

// Every test gets a fixture object of its own, and so a fresh authority. A policy trusts it only
// after the test has added its certificate.
class TlsChatTest : public ::testing::Test {
protected:
    tlscert::Pair ca = tlskit::authority();
};

TEST_F(TlsChatTest, ACertificateOfATrustedAuthorityConnectsAndCarriesTheChat) {
    TlsPeer peer(tlskit::serverSide(tlskit::leaf(ca)));
    TlsPolicy policy;
    policy.addCaCertificates({QSslCertificate(ca.certPem)});
    TcpChatSocket socket;
    const Outcome outcome = connectWith(socket, policy, peer.port());
    ASSERT_TRUE(outcome.connected) << outcome.description.toStdString();
    EXPECT_TRUE(socket.isEncrypted());
    EXPECT_EQ(socket.state(), IChatSocket::StateConnected);
    socket.send("hallo\n");
    // Waits for the whole text rather than the first bytes, since TCP may deliver it in pieces.
    // The exact comparison also shows that send() adds nothing to the line.
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.received == "hallo\n"; }, kWaitMs));
}

// Each refused certificate is shown with what is wrong with it, and nothing is sent.
TEST_F(TlsChatTest, UntrustedCertificatesAreRefusedWithTheirFacts) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    tlscert::Request wrongHost = tlskit::request(QStringLiteral("anderswo"), &ca);
    wrongHost.addresses.clear();
    wrongHost.dnsNames = {QStringLiteral("anderswo.example")};
    tlscert::Request expired = tlskit::request(QStringLiteral("abgelaufen"), &ca);
    // The validity ended a full day ago, so small clock differences cannot make this certificate
    // valid again. Its issuer is trusted and only the date is wrong.
    expired.notBefore = now.addDays(-30);
    expired.notAfter = now.addDays(-1);
    const tlscert::Request selfSigned = tlskit::request(QStringLiteral("selbst"));
    const struct {
        const char* name;
        tlscert::Request request;
        QSslError::SslError expected;
    } rows[] = {
        {"wrong host", wrongHost, QSslError::HostNameMismatch},
        {"expired", expired, QSslError::CertificateExpired},
        {"self-signed", selfSigned, QSslError::SelfSignedCertificate},
    };
    // Each row builds its own certificate, peer, policy and socket, so no decision or received
    // byte carries over from the row before.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const tlscert::Pair leaf = tlskit::made(row.request);
        TlsPeer peer(tlskit::serverSide(leaf));
        TlsPolicy policy;
        policy.addCaCertificates({QSslCertificate(ca.certPem)});
        TcpChatSocket socket;
        const Outcome outcome = connectWith(socket, policy, peer.port());
        EXPECT_FALSE(outcome.connected);
        EXPECT_EQ(outcome.error, IChatSocket::kErrorCertificate);
        ASSERT_EQ(outcome.refused.size(), 1);
        const CertificateFacts& facts = outcome.refused.first();
        // Ties the reported facts to the very certificate this peer served, not just to some
        // certificate.
        EXPECT_EQ(facts.sha256, TlsPolicy::digestOf(QSslCertificate(leaf.certPem)));
        // A SHA-256 digest has 32 bytes. Written as two hex digits each with a separator between
        // neighbours, that is 64 + 31 = 95 characters.
        EXPECT_EQ(facts.fingerprint.size(), 32 * 3 - 1);
        EXPECT_FALSE(facts.pinChanged);
        // Looks for the expected problem among those listed, so further problems with the same
        // certificate do no harm. The text comes from Qt itself, which keeps the check independent
        // of its wording.
        EXPECT_TRUE(facts.problems.contains(QSslError(row.expected).errorString()))
            << facts.problems.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(socket.state(), IChatSocket::StateClosed);
        // Gives bytes sent late the time to arrive. Without this pause the check for an empty
        // `received` could pass merely because it came too early.
        QTest::qWait(50);
        EXPECT_TRUE(peer.received.isEmpty());
    }
}

TEST_F(TlsChatTest, AcceptedOnceOrPinnedConnectsAChangedPinIsRefused) {
    const tlscert::Pair self = tlskit::made(tlskit::request(QStringLiteral("selbst")));
    const QByteArray digest = TlsPolicy::digestOf(QSslCertificate(self.certPem));
    TlsPeer selfPeer(tlskit::serverSide(self));

    TlsPolicy once;
    // No authority is added to this policy, so the digest alone lets the self-signed certificate
    // through.
    once.acceptOnce(digest);
    TcpChatSocket first;
    EXPECT_TRUE(connectWith(first, once, selfPeer.port()).connected);

    TlsPolicy pinned;
    pinned.setPinLookup([digest](const QString& host, qint32) {
        return host == QLatin1String("127.0.0.1") ? digest : QByteArray();
    });
    TcpChatSocket second;
    EXPECT_TRUE(connectWith(second, pinned, selfPeer.port()).connected);

    // The same pin before a server whose certificate the authority vouches for: still refused.
    TlsPeer other(tlskit::serverSide(tlskit::leaf(ca)));
    // With the authority added, the new certificate has no fault of its own. The differing pin is
    // then the only ground left for refusing it, which is what `pinChanged` must report.
    pinned.addCaCertificates({QSslCertificate(ca.certPem)});
    TcpChatSocket third;
    const Outcome changed = connectWith(third, pinned, other.port());
    EXPECT_FALSE(changed.connected);
    ASSERT_EQ(changed.refused.size(), 1);
    EXPECT_TRUE(changed.refused.first().pinChanged);
    QTest::qWait(50);
    EXPECT_TRUE(other.received.isEmpty());
}

// A plain server behind an encrypted entry: the login fails with a clear error and the
// password never crosses the wire, though the server greets like a chat server would.
TEST_F(TlsChatTest, APlainServerGetsNeitherTheLoginNorThePassword) {
    RawPeer plain("&\n@1000\n");
    auto* socket = new TcpChatSocket;
    clsQuorvix client(socket);
    // The client becomes the QObject parent and deletes the socket with itself. That is why the
    // socket is created on the heap and not as a local.
    socket->setParent(&client);
    TlsPolicy policy;
    client.setTls(&policy);
    // Both spies are attached before Login, so a signal sent early in the attempt is counted too.
    QSignalSpy failed(&client, &clsQuorvix::EncryptionFailed);
    QSignalSpy loginErrors(&client, &clsQuorvix::LoginError);
    client.Login(QStringLiteral("127.0.0.1"), plain.port(), QStringLiteral("anna"),
                 QStringLiteral("geheim-4711"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.size() > 0; }, kWaitMs));
    EXPECT_TRUE(failed.first().first().toString().startsWith(
        QStringLiteral("Verschlüsselte Verbindung fehlgeschlagen")));
    // The failure must arrive through EncryptionFailed alone, so that it is not also reported as a
    // rejected login.
    EXPECT_TRUE(loginErrors.isEmpty());
    EXPECT_FALSE(client.IsConnected());
    QTest::qWait(50);
    // Guards at(0) below and gives the later checks their weight: a search for the password in an
    // empty buffer would prove nothing.
    ASSERT_FALSE(plain.received.isEmpty());
    EXPECT_EQ(quint8(plain.received.at(0)), 0x16);  // a TLS handshake record, nothing else
    EXPECT_FALSE(plain.received.contains("geheim"));
    EXPECT_FALSE(plain.received.contains("anna"));
}

// Peers that break the handshake: each ends in a clear error, none hangs the socket.
TEST_F(TlsChatTest, HostilePeersEndInAnErrorNotAHang) {
    {
        SCOPED_TRACE("garbage");
        RawPeer garbage(QByteArray(4096, '\x17'));
        TlsPolicy policy;
        TcpChatSocket socket;
        const Outcome outcome = connectWith(socket, policy, garbage.port());
        EXPECT_FALSE(outcome.connected);
        EXPECT_EQ(outcome.error, IChatSocket::kErrorTls);
    }
    {
        SCOPED_TRACE("silent");
        RawPeer silent;
        TlsPolicy policy;
        TcpChatSocket socket;
        // Far shorter than kWaitMs, so it is the socket's own limit that ends the attempt. The
        // peer accepts the connection and then says nothing, so no other event would end it.
        socket.setHandshakeMs(300);
        const Outcome outcome = connectWith(socket, policy, silent.port());
        EXPECT_FALSE(outcome.connected);
        EXPECT_EQ(outcome.error, IChatSocket::kErrorTls);
        // Garbage and silence share the error code kErrorTls. Only the description tells a timeout
        // apart from a broken handshake.
        EXPECT_TRUE(outcome.description.contains(QStringLiteral("Zeitüberschreitung")));
    }
    {
        SCOPED_TRACE("enormous chain");
        const tlscert::Pair leaf = tlskit::leaf(ca);
        QSslConfiguration config = tlskit::serverSide(leaf);
        QList<QSslCertificate> chain{QSslCertificate(leaf.certPem)};
        // The leaf plus 600 copies of the authority make 601 certificates. The leaf itself comes
        // from a trusted authority, so the length of the chain is what sets this peer apart.
        for (int i = 0; i < 600; ++i) chain << QSslCertificate(ca.certPem);
        config.setLocalCertificateChain(chain);
        TlsPeer huge(config);
        TlsPolicy policy;
        policy.addCaCertificates({QSslCertificate(ca.certPem)});
        TcpChatSocket socket;
        const Outcome outcome = connectWith(socket, policy, huge.port());
        EXPECT_FALSE(outcome.connected);
        // Which error is reported is left open. It must only differ from 0, the value that stays
        // when connectWith runs into its own time limit.
        EXPECT_NE(outcome.error, 0);
    }
}

}  // namespace
