/*
 * Decides whether a server certificate is accepted and gathers the facts shown about it; pins,
 * one-time acceptances and the displayed fingerprint all rest on the same SHA-256 digest.
 */
#include "platform/tlspolicy.h"

#include <QCryptographicHash>

TlsPolicy::Verdict TlsPolicy::judge(const QString& host, qint32 port, const QSslCertificate& peer,
                                    const QList<QSslError>& errors) const {
    // Without a certificate even an empty error list must not count as trust.
    if (peer.isNull()) {
        return Verdict::Untrusted;
    }
    const QByteArray digest = digestOf(peer);
    const QByteArray pinned = pins_ ? pins_(host, port) : QByteArray();
    // A pin decides alone: its certificate passes despite errors, and acceptOnce cannot override a
    // mismatch.
    if (!pinned.isEmpty()) {
        return pinned == digest ? Verdict::Trusted : Verdict::PinChanged;
    }
    if (errors.isEmpty() || acceptedOnce_.contains(digest)) {
        return Verdict::Trusted;
    }
    return Verdict::Untrusted;
}

QByteArray TlsPolicy::digestOf(const QSslCertificate& certificate) {
    return QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256);
}

CertificateFacts TlsPolicy::factsOf(const QString& host, qint32 port, const QSslCertificate& peer,
                                    const QList<QSslError>& errors) {
    // pinChanged stays false here; the caller sets it from the verdict.
    CertificateFacts facts;
    facts.host = host;
    facts.port = port;
    facts.sha256 = digestOf(peer);
    facts.fingerprint = QString::fromLatin1(facts.sha256.toHex(':').toUpper());
    facts.subject = peer.subjectDisplayName();
    facts.issuer = peer.issuerDisplayName();
    facts.validFrom = peer.effectiveDate().toUTC();
    facts.validUntil = peer.expiryDate().toUTC();
    for (const QSslError& error : errors) {
        // Several certificates of a chain can raise the same error.
        if (!facts.problems.contains(error.errorString())) {
            facts.problems << error.errorString();
        }
    }
    return facts;
}
