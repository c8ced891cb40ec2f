// Certificates made by tlscert: what they say, whether a Qt client that trusts their authority
// accepts them in a real handshake, and why it refuses those it should refuse.
#include "pump.h"
#include "tlscert.h"
#include "tlskit.h"

#include <QSslCertificate>
#include <QSslCertificateExtension>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Errors = QList<QSslError::SslError>;

struct Handshake {
    bool encrypted = false;
    Errors errors;
};

// One TLS handshake over loopback: a server presenting `chainPem` with `keyPem`, a client
// trusting `caPem` alone and checking the certificate against `peerName`.
Handshake handshake(const QByteArray& chainPem, const QByteArray& keyPem, const QByteArray& caPem,
                    const QString& peerName = QStringLiteral("127.0.0.1")) {
    QSslConfiguration serverConfig = QSslConfiguration::defaultConfiguration();
    serverConfig.setLocalCertificateChain(QSslCertificate::fromData(chainPem, QSsl::Pem));
    serverConfig.setPrivateKey(QSslKey(keyPem, QSsl::Ec, QSsl::Pem));
    serverConfig.setPeerVerifyMode(QSslSocket::VerifyNone);
    QSslServer server;
    server.setSslConfiguration(serverConfig);
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));

    Handshake result;
    QSslSocket client;
    client.setSslConfiguration(tlskit::trusting(caPem));
    QObject::connect(&client, &QSslSocket::sslErrors, [&](const QList<QSslError>& errors) {
        for (const QSslError& e : errors) {
            result.errors << e.error();
        }
    });
    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.serverPort(), peerName);
    pumpUntil(
        [&] { return client.isEncrypted() || client.state() == QAbstractSocket::UnconnectedState; },
        kWaitMs);
    result.encrypted = client.isEncrypted();
    std::sort(result.errors.begin(), result.errors.end());
    return result;
}

tlscert::Request expiredLeaf(const tlscert::Pair* ca) {
    tlscert::Request r = tlskit::request(QStringLiteral("abgelaufen"), ca);
    r.notBefore = QDateTime::currentDateTimeUtc().addDays(-30);
    r.notAfter = QDateTime::currentDateTimeUtc().addDays(-1);
    return r;
}

tlscert::Request futureLeaf(const tlscert::Pair* ca) {
    tlscert::Request r = tlskit::request(QStringLiteral("morgen"), ca);
    r.notBefore = QDateTime::currentDateTimeUtc().addDays(1);
    r.notAfter = QDateTime::currentDateTimeUtc().addDays(30);
    return r;
}

// One kind of alternative names, sorted and joined, so that a mismatch prints readably.
std::string sortedNames(const QMultiMap<QSsl::AlternativeNameEntryType, QString>& names,
                        QSsl::AlternativeNameEntryType type) {
    QStringList values = names.values(type);
    values.sort();
    return values.join(u' ').toStdString();
}

struct TrustCase {
    const char* name;
    // The certificate the server presents and the authority the client trusts.
    std::function<tlscert::Pair(const tlscert::Pair& ca)> serverPair;
    QString peerName;
    Errors expected;  // empty: the handshake succeeds
    bool chainWithCa = false;
};

TEST(TlsCert, ClientTrustingTheAuthorityAcceptsExactlyTheRightCertificates) {
    const tlscert::Pair ca = tlskit::authority();
    const tlscert::Pair otherCa = tlskit::authority(QStringLiteral("Fremde Zentrale"));
    const TrustCase cases[] = {
        {"leaf for the address", tlskit::leaf, QStringLiteral("127.0.0.1"), {}},
        {"leaf for the DNS name", tlskit::leaf, QStringLiteral("localhost"), {}},
        {"leaf sent with its authority", tlskit::leaf, QStringLiteral("127.0.0.1"), {}, true},
        {"another host",
         tlskit::leaf,
         QStringLiteral("chat.example.org"),
         {QSslError::HostNameMismatch}},
        {"expired",
         [](const tlscert::Pair& c) { return tlskit::made(expiredLeaf(&c)); },
         QStringLiteral("127.0.0.1"),
         {QSslError::CertificateExpired}},
        {"not yet valid",
         [](const tlscert::Pair& c) { return tlskit::made(futureLeaf(&c)); },
         QStringLiteral("127.0.0.1"),
         {QSslError::CertificateNotYetValid}},
        {"self-signed",
         [](const tlscert::Pair&) {
             return tlskit::made(tlskit::request(QStringLiteral("selbst")));
         },
         QStringLiteral("127.0.0.1"),
         {QSslError::SelfSignedCertificate}},
        {"issued by another authority",
         [&otherCa](const tlscert::Pair&) { return tlskit::leaf(otherCa); },
         QStringLiteral("127.0.0.1"),
         {QSslError::UnableToGetLocalIssuerCertificate, QSslError::UnableToVerifyFirstCertificate}},
    };
    for (const TrustCase& c : cases) {
        SCOPED_TRACE(c.name);
        const tlscert::Pair server = c.serverPair(ca);
        const QByteArray chain = c.chainWithCa ? server.certPem + ca.certPem : server.certPem;
        const Handshake result = handshake(chain, server.keyPem, ca.certPem, c.peerName);
        EXPECT_EQ(result.errors, c.expected);
        EXPECT_EQ(result.encrypted, c.expected.isEmpty());
    }
}

TEST(TlsCert, AuthorityWithoutTheCaFlagIssuesNothingTrusted) {
    const tlscert::Pair notCa = tlskit::made(tlskit::request(QStringLiteral("kein Amt")));
    const tlscert::Pair leaf = tlskit::leaf(notCa);
    const Handshake result = handshake(leaf.certPem, leaf.keyPem, notCa.certPem);
    EXPECT_FALSE(result.encrypted);
    EXPECT_TRUE(result.errors.contains(QSslError::InvalidCaCertificate))
        << "errors: " << result.errors.size();
}

TEST(TlsCert, CertificateCarriesTheRequestedNamesTimesAndExtensions) {
    const tlscert::Pair ca = tlskit::authority();
    tlscert::Request r = tlskit::request(QStringLiteral("Plauderhaus"), &ca);
    r.organization = QStringLiteral("Velmora Prüfstelle");
    r.dnsNames = {QStringLiteral("chat.example.org"), QStringLiteral("bücher.example")};
    r.addresses = {QHostAddress(QStringLiteral("192.0.2.7")),
                   QHostAddress(QStringLiteral("2001:db8::7"))};
    r.notBefore = QDateTime(QDate(2024, 3, 1), QTime(12, 0, 5), Qt::UTC);
    r.notAfter = QDateTime(QDate(2031, 8, 2), QTime(6, 30, 0), Qt::UTC);
    const tlscert::Pair pair = tlskit::made(r);
    const QSslCertificate cert(pair.certPem, QSsl::Pem);
    const QSslCertificate caCert(ca.certPem, QSsl::Pem);
    ASSERT_FALSE(cert.isNull());

    EXPECT_EQ(cert.subjectInfo(QSslCertificate::CommonName), QStringList{r.commonName});
    EXPECT_EQ(cert.subjectInfo(QSslCertificate::Organization), QStringList{r.organization});
    EXPECT_EQ(cert.issuerDisplayName(), caCert.subjectDisplayName());
    const auto names = cert.subjectAlternativeNames();
    EXPECT_EQ(sortedNames(names, QSsl::DnsEntry), "chat.example.org xn--bcher-kva.example");
    EXPECT_EQ(sortedNames(names, QSsl::IpAddressEntry), "192.0.2.7 2001:db8::7");
    EXPECT_EQ(cert.effectiveDate(), r.notBefore);
    EXPECT_EQ(cert.expiryDate(), r.notAfter);
    EXPECT_FALSE(cert.isSelfSigned());

    QVariantMap extensions;
    for (const QSslCertificateExtension& e : cert.extensions()) {
        extensions.insert(e.name(), e.value());
    }
    EXPECT_EQ(extensions.value(QStringLiteral("basicConstraints")).toMap().value("ca"), false);
    EXPECT_TRUE(extensions.value(QStringLiteral("extendedKeyUsage"))
                    .toStringList()
                    .contains(QStringLiteral("TLS Web Server Authentication")))
        << extensions.value(QStringLiteral("extendedKeyUsage")).toString().toStdString();
    EXPECT_TRUE(extensions.contains(QStringLiteral("subjectKeyIdentifier")));
    // The leaf names its issuer's key, which is what lets a client find the issuer.
    QString caKeyId;
    for (const QSslCertificateExtension& e : caCert.extensions()) {
        if (e.name() == QLatin1String("subjectKeyIdentifier")) {
            caKeyId = e.value().toString();
        }
    }
    const QString leafAuthorityKeyId = extensions.value(QStringLiteral("authorityKeyIdentifier"))
                                           .toMap()
                                           .value(QStringLiteral("keyid"))
                                           .toString();
    EXPECT_FALSE(caKeyId.isEmpty());
    EXPECT_EQ(leafAuthorityKeyId.toUpper(), caKeyId.remove(u':').toUpper());
}

TEST(TlsCert, KeyIsAnUnencryptedPkcs8EcKeyAndSerialsDiffer) {
    const tlscert::Pair a = tlskit::made(tlskit::request(QStringLiteral("eins")));
    const tlscert::Pair b = tlskit::made(tlskit::request(QStringLiteral("eins")));
    EXPECT_TRUE(a.keyPem.startsWith("-----BEGIN PRIVATE KEY-----\n"));
    const QSslKey key(a.keyPem, QSsl::Ec, QSsl::Pem);
    ASSERT_FALSE(key.isNull());
    EXPECT_EQ(key.type(), QSsl::PrivateKey);
    EXPECT_EQ(key.length(), 256);
    const QSslCertificate certA(a.certPem, QSsl::Pem);
    const QSslCertificate certB(b.certPem, QSsl::Pem);
    EXPECT_TRUE(certA.isSelfSigned());
    EXPECT_NE(certA.serialNumber(), certB.serialNumber());
    EXPECT_NE(a.keyPem, b.keyPem);
    EXPECT_TRUE(tlscert::KeyMatches(a));
    EXPECT_FALSE(tlscert::KeyMatches({b.keyPem, a.certPem}));
}

TEST(TlsCert, RefusesIncompleteRequestsAndUnusableIssuers) {
    const tlscert::Pair ca = tlskit::authority();
    const tlscert::Pair otherCa = tlskit::authority(QStringLiteral("Fremde Zentrale"));
    const tlscert::Pair mismatched{otherCa.keyPem, ca.certPem};
    const tlscert::Pair garbageKey{QByteArrayLiteral("-----BEGIN PRIVATE KEY-----\nAAAA\n"
                                                     "-----END PRIVATE KEY-----\n"),
                                   ca.certPem};
    const tlscert::Pair noCert{ca.keyPem, QByteArray()};
    struct Case {
        const char* name;
        std::function<void(tlscert::Request&)> spoil;
    };
    const Case cases[] = {
        {"no common name", [](tlscert::Request& r) { r.commonName.clear(); }},
        {"ends before it begins", [](tlscert::Request& r) { r.notAfter = r.notBefore; }},
        {"no validity", [](tlscert::Request& r) { r.notBefore = QDateTime(); }},
        {"null address", [](tlscert::Request& r) { r.addresses << QHostAddress(); }},
        {"issuer key of another certificate",
         [&mismatched](tlscert::Request& r) { r.issuer = &mismatched; }},
        {"issuer key unreadable", [&garbageKey](tlscert::Request& r) { r.issuer = &garbageKey; }},
        {"issuer without certificate", [&noCert](tlscert::Request& r) { r.issuer = &noCert; }},
    };
    for (const Case& c : cases) {
        tlscert::Request r = tlskit::request(QStringLiteral("quorvixd-test"), &ca);
        c.spoil(r);
        QString error;
        EXPECT_FALSE(tlscert::Make(r, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

TEST(TlsCert, KeyMatchesRefusesWhatCannotServeTheCertificate) {
    const tlscert::Pair pair = tlskit::made(tlskit::request(QStringLiteral("eins")));
    const tlscert::Pair other = tlskit::made(tlskit::request(QStringLiteral("zwei")));
    const QByteArray encrypted = QSslKey(pair.keyPem, QSsl::Ec).toPem("geheim");
    ASSERT_TRUE(encrypted.contains("ENCRYPTED")) << encrypted.constData();
    const struct {
        const char* name;
        tlscert::Pair pair;
    } cases[] = {
        {"key of another certificate", {other.keyPem, pair.certPem}},
        {"encrypted key", {encrypted, pair.certPem}},
        {"no key", {QByteArray(), pair.certPem}},
        {"no certificate", {pair.keyPem, pair.keyPem}},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(tlscert::KeyMatches(c.pair, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

}  // namespace
