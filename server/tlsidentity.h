#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

#include <optional>

// What the TLS chat port presents: its certificate, the intermediates that follow it in the
// certificate file, and the private key.
struct TlsIdentity {
    QList<QSslCertificate> chain;  // the server's own certificate first
    QSslKey key;

    // As clients show it for comparison: SHA-256, upper-case hex pairs joined by colons.
    QString fingerprint() const;
    QSslConfiguration serverConfiguration() const;
};

namespace tlsidentity {

inline constexpr char kKeyFileName[] = "tls-key.pem";
inline constexpr char kCertFileName[] = "tls-cert.pem";
// The longest validity that every current TLS client still accepts for a server certificate.
inline constexpr int kSelfSignedDays = 825;

// From PEM text; `source` names where it came from in the error message.
std::optional<TlsIdentity> fromPem(const QByteArray& certPem, const QByteArray& keyPem,
                                   const QString& source, QString* error);
// Reads a PEM certificate file (the server's certificate first, intermediates after it) and
// the unencrypted PEM private key that belongs to it.
std::optional<TlsIdentity> load(const QString& certFile, const QString& keyFile, QString* error);
// The server's own self-signed certificate in `dataDir`: made at the first start, read again
// at later ones. Names 127.0.0.1, ::1, localhost and `bindAddress` when that is another one.
std::optional<TlsIdentity> selfSigned(const QString& dataDir, const QHostAddress& bindAddress,
                                      QString* error);

QString fingerprintOf(const QSslCertificate& certificate);

}  // namespace tlsidentity
