#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Keys and X.509 certificates for the TLS chat port: the server's own self-signed certificate,
// and the authorities and leaves that tests of the server and of the client build their trust
// cases from. EC P-256 keys, SHA-256 signatures, random 127-bit serial numbers.
namespace tlscert {

struct Pair {
    QByteArray keyPem;   // PKCS#8 ("BEGIN PRIVATE KEY"), unencrypted
    QByteArray certPem;  // "BEGIN CERTIFICATE"
};

struct Request {
    QString commonName;
    QStringList dnsNames;           // subjectAltName DNS entries
    QList<QHostAddress> addresses;  // subjectAltName IP entries
    QDateTime notBefore;            // UTC
    QDateTime notAfter;             // UTC
    bool isCa = false;              // basicConstraints CA:TRUE + keyCertSign
    const Pair* issuer = nullptr;   // signs with this CA; nullptr = self-signed
    QString organization;           // optional O= in the subject
};

// A fresh key and a certificate for it. Fails (with a reason in `error`) on an incomplete
// request or an issuer whose key or certificate cannot be read or do not belong together.
std::optional<Pair> Make(const Request& request, QString* error = nullptr);

// Whether the PEM private key belongs to the first certificate of the PEM text. Keys of any
// type OpenSSL reads are accepted; an encrypted key fails, it is never asked for a passphrase.
bool KeyMatches(const Pair& pair, QString* error = nullptr);

}  // namespace tlscert
