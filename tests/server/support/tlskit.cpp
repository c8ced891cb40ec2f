/*
 * Builds throwaway certificates and the TLS settings for both ends of a connection. A test makes
 * an authority, has it issue a leaf, gives the leaf to serverSide and the authority's PEM to
 * trusting. Failures are recorded as test failures and yield empty values, so the calling test
 * runs on.
 */
#include "tlskit.h"

#include "tlsidentity.h"

#include <QSslCertificate>
#include <QSslSocket>
#include <gtest/gtest.h>

namespace tlskit {

tlscert::Request request(const QString& commonName, const tlscert::Pair* issuer, bool isCa) {
    tlscert::Request r;
    r.commonName = commonName;
    // Only the pointer is stored, so the issuer must still exist when made() runs.
    r.issuer = issuer;
    r.isCa = isCa;
    r.notBefore = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // Counted from notBefore, which lies an hour back, so 364 days and 23 hours remain.
    r.notAfter = r.notBefore.addDays(365);
    if (!isCa) {
        r.dnsNames = {QStringLiteral("localhost")};
        r.addresses = {QHostAddress(QHostAddress::LocalHost),
                       QHostAddress(QHostAddress::LocalHostIPv6)};
    }
    return r;
}

tlscert::Pair made(const tlscert::Request& request) {
    QString error;
    const std::optional<tlscert::Pair> pair = tlscert::Make(request, &error);
    if (!pair) {
        ADD_FAILURE() << "no certificate for " << request.commonName.toStdString() << ": "
                      << error.toStdString();
        return {};
    }
    return *pair;
}

tlscert::Pair authority(const QString& name) {
    return made(request(name, nullptr, true));
}

tlscert::Pair leaf(const tlscert::Pair& issuer) {
    return made(request(QStringLiteral("quorvixd-test"), &issuer));
}

QSslConfiguration serverSide(const tlscert::Pair& leaf) {
    QString error;
    const std::optional<TlsIdentity> identity =
        tlsidentity::fromPem(leaf.certPem, leaf.keyPem, QStringLiteral("test leaf"), &error);
    if (!identity) {
        ADD_FAILURE() << error.toStdString();
        return {};
    }
    return identity->serverConfiguration();
}

QSslConfiguration trusting(const QByteArray& caPem) {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Replaces the default list instead of adding to it.
    config.setCaCertificates(QSslCertificate::fromData(caPem, QSsl::Pem));
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return config;
}

}  // namespace tlskit
