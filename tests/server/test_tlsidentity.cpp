// The certificate of the TLS chat port: the server's own self-signed one in the data folder,
// made once and kept, and certificate files given by the operator.
#include "tlsidentity.h"
#include "tlskit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 0777;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TlsIdentityFiles : public ::testing::Test {
protected:
    std::optional<TlsIdentity> selfSigned(const QHostAddress& bind = QHostAddress::LocalHost) {
        error.clear();
        return tlsidentity::selfSigned(dir.path(), bind, &error);
    }
    QString keyPath() const { return dir.filePath(QStringLiteral("tls-key.pem")); }
    QString certPath() const { return dir.filePath(QStringLiteral("tls-cert.pem")); }

    QTemporaryDir dir;
    QString error;
};

TEST_F(TlsIdentityFiles, SelfSignedPairIsMadeOnceWithAPrivateKeyAndThenKept) {
    const std::optional<TlsIdentity> first = selfSigned();
    ASSERT_TRUE(first) << error.toStdString();
    EXPECT_EQ(modeOf(keyPath()), 0600u);
    EXPECT_EQ(modeOf(certPath()), 0644u);
    const QSslCertificate& cert = first->chain.first();
    EXPECT_EQ(first->fingerprint(), tlsidentity::fingerprintOf(
                                        QSslCertificate::fromPath(certPath(), QSsl::Pem).value(0)));
    EXPECT_EQ(cert.subjectInfo(QSslCertificate::CommonName), QStringList{"quorvixd"});
    EXPECT_TRUE(cert.isSelfSigned());
    EXPECT_EQ(cert.effectiveDate().daysTo(cert.expiryDate()), 825);
    EXPECT_LE(cert.effectiveDate(), QDateTime::currentDateTimeUtc());
    const QByteArray keyBefore = readFile(keyPath());

    const std::optional<TlsIdentity> second = selfSigned();
    ASSERT_TRUE(second) << error.toStdString();
    EXPECT_EQ(second->fingerprint(), first->fingerprint());
    EXPECT_EQ(readFile(keyPath()), keyBefore);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"tls-cert.pem", "tls-key.pem"}));
}

TEST_F(TlsIdentityFiles, SelfSignedNamesLoopbackAndAConcreteBindAddress) {
    const struct {
        const char* bind;
        std::string addresses;  // sorted
    } cases[] = {
        {"127.0.0.1", "127.0.0.1 ::1"},
        {"::1", "127.0.0.1 ::1"},
        {"0.0.0.0", "127.0.0.1 ::1"},
        {"::", "127.0.0.1 ::1"},
        {"192.0.2.10", "127.0.0.1 192.0.2.10 ::1"},
        {"2001:db8::10", "127.0.0.1 2001:db8::10 ::1"},
    };
    for (const auto& c : cases) {
        QTemporaryDir fresh;
        QString why;
        const std::optional<TlsIdentity> identity =
            tlsidentity::selfSigned(fresh.path(), QHostAddress(QString::fromLatin1(c.bind)), &why);
        ASSERT_TRUE(identity) << c.bind << ": " << why.toStdString();
        const auto names = identity->chain.first().subjectAlternativeNames();
        QStringList addresses = names.values(QSsl::IpAddressEntry);
        addresses.sort();
        EXPECT_EQ(addresses.join(u' ').toStdString(), c.addresses) << c.bind;
        EXPECT_EQ(names.values(QSsl::DnsEntry), QStringList{"localhost"}) << c.bind;
    }
}

TEST_F(TlsIdentityFiles, KeyLeftReadableByOthersIsMadePrivateOnReuse) {
    ASSERT_TRUE(selfSigned());
    ASSERT_EQ(::chmod(QFile::encodeName(keyPath()).constData(), 0644), 0);
    ASSERT_TRUE(selfSigned()) << error.toStdString();
    EXPECT_EQ(modeOf(keyPath()), 0600u);
}

// The certificate is written after the key, so a key alone is what an interrupted first start
// left behind: a new pair replaces it. A certificate alone has lost its key: that is refused,
// since a new pair would change what clients have accepted.
TEST_F(TlsIdentityFiles, KeyWithoutCertificateIsReplacedCertificateWithoutKeyIsRefused) {
    writeFile(keyPath(), "left over");
    ASSERT_EQ(::chmod(QFile::encodeName(keyPath()).constData(), 0644), 0);
    const std::optional<TlsIdentity> made = selfSigned();
    ASSERT_TRUE(made) << error.toStdString();
    EXPECT_EQ(modeOf(keyPath()), 0600u);

    ASSERT_TRUE(QFile::remove(keyPath()));
    EXPECT_FALSE(selfSigned());
    EXPECT_TRUE(error.contains(QStringLiteral("tls-key.pem"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(keyPath()));
}

TEST_F(TlsIdentityFiles, CertificateFileMayCarryItsIntermediates) {
    const tlscert::Pair ca = tlskit::authority();
    const tlscert::Pair leaf = tlskit::leaf(ca);
    writeFile(certPath(), leaf.certPem + ca.certPem);
    writeFile(keyPath(), leaf.keyPem);
    const std::optional<TlsIdentity> identity = tlsidentity::load(certPath(), keyPath(), &error);
    ASSERT_TRUE(identity) << error.toStdString();
    ASSERT_EQ(identity->chain.size(), 2);
    EXPECT_EQ(identity->chain.first(), QSslCertificate(leaf.certPem));
    EXPECT_EQ(identity->serverConfiguration().localCertificateChain(), identity->chain);
    EXPECT_FALSE(identity->serverConfiguration().privateKey().isNull());
}

TEST_F(TlsIdentityFiles, UnusableFilesAreRefusedWithTheReason) {
    const tlscert::Pair pair = tlskit::made(tlskit::request(QStringLiteral("eins")));
    const tlscert::Pair other = tlskit::made(tlskit::request(QStringLiteral("zwei")));
    const QString missing = dir.filePath(QStringLiteral("fehlt.pem"));
    const struct {
        const char* name;
        QByteArray cert;
        QByteArray key;
        bool certMissing;
        bool keyMissing;
        const char* reason;
    } cases[] = {
        {"missing certificate", {}, pair.keyPem, true, false, "fehlt.pem"},
        {"missing key", pair.certPem, {}, false, true, "fehlt.pem"},
        {"not a certificate", "Hallo", pair.keyPem, false, false, "no PEM certificate"},
        {"key of another certificate", pair.certPem, other.keyPem, false, false, "belong"},
        {"encrypted key", pair.certPem, QSslKey(pair.keyPem, QSsl::Ec).toPem("geheim"), false,
         false, "unencrypted"},
    };
    for (const auto& c : cases) {
        writeFile(certPath(), c.cert);
        writeFile(keyPath(), c.key);
        QString why;
        EXPECT_FALSE(tlsidentity::load(c.certMissing ? missing : certPath(),
                                       c.keyMissing ? missing : keyPath(), &why))
            << c.name;
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << c.name << ": " << why.toStdString();
    }
}

}  // namespace
