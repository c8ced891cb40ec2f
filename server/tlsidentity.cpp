/*
 * Builds the TlsIdentity that the server presents, from PEM text, from two named files, or from a
 * pair kept in the data directory. selfSigned first makes that pair when the certificate file does
 * not exist, then hands over to load, which reads both files and ends in fromPem, so all three
 * ways pass the same checks. A failure travels up as an empty optional, with its reason in
 * `error`. The certificate file alone decides whether a pair is there, which is why the key must
 * be on disk before it. The finished identity then supplies its fingerprint and the socket
 * configuration.
 */
#include "tlsidentity.h"

#include "tlscert.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslSocket>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tlsidentity {
namespace {

// Returns false so that a bool function can report and leave in one statement; functions returning
// an optional ignore the result and return nullopt themselves. A null `error` only loses the text.
bool failWith(QString* error, const QString& message) {
    if (error != nullptr) {
        *error = message;
    }
    return false;
}

// Reads errno, so it must run before any other system call can overwrite the value.
QString systemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

std::optional<QByteArray> readFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failWith(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    return file.readAll();
}

// Qt wants to be told the key's algorithm; OpenSSL has already found it readable.
QSslKey qtKey(const QByteArray& keyPem) {
    // A QSslKey built with the wrong algorithm comes out null, so the first one that is not null
    // fits.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa, QSsl::Dsa}) {
        QSslKey key(keyPem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull()) {
            return key;
        }
    }
    return {};
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked: of 1700 bytes it may take 1000, and the next
        // round then asks for the remaining 700 from offset 1000. A result of 0 counts as failure,
        // since repeating it could loop for ever.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += n;
    }
    return true;
}

// Written beside the target and renamed over it, so that no half-written file is ever read.
// The file is created with `mode` itself, so a key file is never readable by others, not even
// between its creation and a later change of its rights.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, mode_t mode,
                         QString* error) {
    const QByteArray target = QFile::encodeName(path);
    // In the same directory as the target, hence on the same file system, which rename needs.
    const QByteArray temporary = target + ".new";
    ::unlink(temporary.constData());  // left by an interrupted start; O_EXCL needs it gone
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        return failWith(error, QStringLiteral("cannot create %1: %2").arg(path, systemReason()));
    }
    // The umask may have taken more than asked; the owner still needs to read the file.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    // close comes first in the condition so that the descriptor is released even when an earlier
    // step failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.constData(), target.constData()) != 0) {
        // Taken before the unlink, which may change errno.
        const QString reason = systemReason();
        ::unlink(temporary.constData());
        return failWith(error, QStringLiteral("cannot write %1: %2").arg(path, reason));
    }
    return true;
}

// A key file left readable by others (copied in by hand, say) loses those rights.
bool restrictToOwner(const QString& path, QString* error) {
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &info) != 0) {
        if (errno != ENOENT) {
            return failWith(error, QStringLiteral("cannot read %1: %2").arg(path, systemReason()));
        }
        return failWith(
            error, QStringLiteral("%1 is there without its key %2; remove it to have a new pair "
                                  "made, or put the key back")
                       .arg(QString::fromLatin1(kCertFileName), path));
    }
    // 077 picks the rights of group and others. A key with mode 0644 has 044 left there and is set
    // to 0600; one with 0600 is not touched.
    if ((info.st_mode & 077) != 0 && ::chmod(name.constData(), info.st_mode & 0700) != 0) {
        return failWith(error,
                        QStringLiteral("cannot make %1 private: %2").arg(path, systemReason()));
    }
    return true;
}

tlscert::Request selfSignedRequest(const QHostAddress& bindAddress) {
    tlscert::Request request;
    request.commonName = QStringLiteral("quorvixd");
    request.dnsNames = {QStringLiteral("localhost")};
    request.addresses = {QHostAddress(QHostAddress::LocalHost),
                         QHostAddress(QHostAddress::LocalHostIPv6)};
    const bool wildcard = bindAddress == QHostAddress(QHostAddress::AnyIPv4) ||
                          bindAddress == QHostAddress(QHostAddress::AnyIPv6) ||
                          bindAddress == QHostAddress(QHostAddress::Any);
    // A wildcard address is one to listen on, not one a client connects to, so it is no use as a
    // name in the certificate.
    if (!bindAddress.isNull() && !wildcard && !request.addresses.contains(bindAddress)) {
        request.addresses << bindAddress;
    }
    // An hour back, for clients whose clock is a little behind the server's.
    request.notBefore = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // Counted from the shifted start, so the whole validity is exactly kSelfSignedDays and the
    // extra hour does not push it over that limit.
    request.notAfter = request.notBefore.addDays(kSelfSignedDays);
    return request;
}

// The certificate is written last: a key without it is what an interrupted first start left.
bool makeSelfSigned(const QString& keyPath, const QString& certPath,
                    const QHostAddress& bindAddress, QString* error) {
    QString reason;
    const std::optional<tlscert::Pair> pair =
        tlscert::Make(selfSignedRequest(bindAddress), &reason);
    if (!pair) {
        return failWith(error, QStringLiteral("cannot make a TLS certificate: ") + reason);
    }
    return writeFileAtomically(keyPath, pair->keyPem, 0600, error) &&
           writeFileAtomically(certPath, pair->certPem, 0644, error);
}

}  // namespace

QString fingerprintOf(const QSslCertificate& certificate) {
    // SHA-256 gives 32 bytes, so the text is 64 hex digits and 31 colons, 95 characters.
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

std::optional<TlsIdentity> fromPem(const QByteArray& certPem, const QByteArray& keyPem,
                                   const QString& source, QString* error) {
    TlsIdentity identity;
    identity.chain = QSslCertificate::fromData(certPem, QSsl::Pem);
    if (identity.chain.isEmpty()) {
        failWith(error, source + QStringLiteral(": no PEM certificate"));
        return std::nullopt;
    }
    QString reason;
    // Pair lists the key before the certificate, the reverse of this function's parameters.
    if (!tlscert::KeyMatches({keyPem, certPem}, &reason)) {
        failWith(error, source + QStringLiteral(": ") + reason);
        return std::nullopt;
    }
    identity.key = qtKey(keyPem);
    if (identity.key.isNull()) {
        failWith(error, source + QStringLiteral(": the key type is not supported"));
        return std::nullopt;
    }
    return identity;
}

std::optional<TlsIdentity> load(const QString& certFile, const QString& keyFile, QString* error) {
    const std::optional<QByteArray> certPem = readFile(certFile, error);
    // The key is not read once the certificate has failed, so `error` keeps the first reason.
    const std::optional<QByteArray> keyPem = certPem ? readFile(keyFile, error) : std::nullopt;
    if (!keyPem) {
        return std::nullopt;
    }
    return fromPem(*certPem, *keyPem, certFile + QStringLiteral(" and ") + keyFile, error);
}

std::optional<TlsIdentity> selfSigned(const QString& dataDir, const QHostAddress& bindAddress,
                                      QString* error) {
    const QDir dir(dataDir);
    const QString keyPath = dir.filePath(QString::fromLatin1(kKeyFileName));
    const QString certPath = dir.filePath(QString::fromLatin1(kCertFileName));
    // An existing certificate is never replaced here, so its fingerprint stays the same across
    // restarts. A key without a certificate is overwritten along with the rest of a new pair.
    const bool ready = QFileInfo::exists(certPath)
                           ? restrictToOwner(keyPath, error)
                           : makeSelfSigned(keyPath, certPath, bindAddress, error);
    if (!ready) {
        return std::nullopt;
    }
    return load(certPath, keyPath, error);
}

}  // namespace tlsidentity

QString TlsIdentity::fingerprint() const {
    return chain.isEmpty() ? QString() : tlsidentity::fingerprintOf(chain.first());
}

QSslConfiguration TlsIdentity::serverConfiguration() const {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);  // clients bring no certificates
    config.setProtocol(QSsl::TlsV1_2OrLater);
    return config;
}
