#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QStringList>

#include <functional>

// What the user is shown of a certificate the connection did not trust.
struct CertificateFacts {
    QString host;
    qint32 port = 0;
    QByteArray sha256;    // the digest of the certificate's DER form
    QString fingerprint;  // the same as "AB:CD:..."
    QString subject;
    QString issuer;
    QDateTime validFrom;      // UTC
    QDateTime validUntil;     // UTC
    QStringList problems;     // the verification's findings, as Qt words them
    bool pinChanged = false;  // host:port has another certificate pinned
};

// How an encrypted chat connection judges the server's certificate: trusted when the system's
// roots and the host name vouch for it, or when the user accepted exactly this certificate
// (for this run, or pinned for good for host and port). A pinned host:port takes nothing but
// its pinned certificate, even one the system would trust: a change is shown, never taken.
class TlsPolicy {
public:
    enum class Verdict { Trusted, Untrusted, PinChanged };
    // The pinned digest of host:port; empty when nothing is pinned.
    using PinLookup = std::function<QByteArray(const QString& host, qint32 port)>;

    void setPinLookup(PinLookup lookup) { pins_ = std::move(lookup); }
    // Roots trusted beside the system's (tests bring their own authority).
    void addCaCertificates(const QList<QSslCertificate>& roots) { roots_ += roots; }
    const QList<QSslCertificate>& extraCaCertificates() const { return roots_; }
    // "Einmal annehmen": this certificate, until the program ends.
    void acceptOnce(const QByteArray& sha256) { acceptedOnce_.insert(sha256); }

    Verdict judge(const QString& host, qint32 port, const QSslCertificate& peer,
                  const QList<QSslError>& errors) const;

    static QByteArray digestOf(const QSslCertificate& certificate);
    static CertificateFacts factsOf(const QString& host, qint32 port, const QSslCertificate& peer,
                                    const QList<QSslError>& errors);

private:
    PinLookup pins_;
    QList<QSslCertificate> roots_;
    QSet<QByteArray> acceptedOnce_;
};
