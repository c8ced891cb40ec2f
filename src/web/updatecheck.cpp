/*
 * Builds the address of the update check, fetches it over plain HTTP and turns the answer into an
 * outcome with a status text. FetchUrlText sends what FetchRequestPieces builds and reports every
 * failure as an empty text, which DecideUpdate reads as a failed connection.
 */
#include "web/updatecheck.h"

#include "app/misc.h"
#include "platform/cp1252.h"
#include "web/httpaddress.h"
#include "web/tagtext.h"

#include <QUrl>

QString UpdateRequestURL(const QString& host, const QString& versionText, qint32 versionNumber,
                         const QString& osDescription) {
    return QStringLiteral("http://") + host +
           QStringLiteral("/velmoraqx/int/update/check.php?vs=") + URLEncode(versionText) +
           QStringLiteral("&vi=") + QString::number(versionNumber) +
           QStringLiteral("&pf=win32&os=") + URLEncode(osDescription);
}

QList<QByteArray> FetchRequestPieces(const QString& host, const QString& path) {
    // HTTP/1.0 keeps a server from answering in chunked transfer coding, which FetchUrlText would
    // not undo.
    return {cp1252::encode(QStringLiteral("GET ") + path + QStringLiteral(" HTTP/1.0\r\n") +
                           QStringLiteral("Host: ") + host + QStringLiteral("\r\n")) +
            QByteArray("User-Agent: VelmoraQX\r\n"
                       "Pragma: no-cache\r\n"
                       "Cache-Control: no-cache\r\n"
                       "Connection: close\r\n\r\n")};
}

QString FetchUrlText(const QString& url, const HttpLimits& limits) {
    const std::optional<HttpAddress> address = SplitHttpAddress(url);
    // An address can also be split without a scheme, which ParseWIURL accepts; here that counts as
    // a failure.
    if (!address || !address->hadScheme) {
        return QString();
    }
    const QString path = address->path.isEmpty() ? QStringLiteral("/") : address->path;
    QByteArray response;
    const HttpOutcome outcome = RunHttpExchange(
        address->host, address->port, FetchRequestPieces(address->host, path), limits, &response);
    if (outcome != HttpOutcome::Ok) {
        return QString();
    }
    // The 4 skips the blank line itself. A reply with headers but no body also gives an empty
    // text, so DecideUpdate cannot tell it from a failure.
    const qsizetype end = response.indexOf("\r\n\r\n");
    return end < 0 ? QString() : cp1252::decode(QByteArrayView(response).sliced(end + 4));
}

UpdateOutcome DecideUpdate(const QString& answer) {
    using Kind = UpdateOutcome::Kind;
    if (answer.isEmpty()) {
        return {Kind::ConnectionFailed, QStringLiteral("Verbdindung fehlgeschlagen!"), {}};
    }
    // The comparisons are exact and case-sensitive, and a missing tag reads as empty, so anything
    // but "ok" and then "y" ends the check early.
    if (GetTagValue(answer, QStringLiteral("status")) != QLatin1String("ok")) {
        return {Kind::ServiceInactive, QStringLiteral("Updatesystem ist nicht aktiviert."), {}};
    }
    if (GetTagValue(answer, QStringLiteral("isupdate")) != QLatin1String("y")) {
        return {Kind::NoUpdate, QStringLiteral("Kein Update verfügbar."), {}};
    }
    return {Kind::UpdateOffered,
            QStringLiteral("Update auf Version ") +
                GetTagValue(answer, QStringLiteral("updateversion")) +
                QStringLiteral(" verfügbar!"),
            GetTagValue(answer, QStringLiteral("updateurl"))};
}

bool IsWebAddress(const QString& target) {
    // StrictMode rejects malformed input where the default mode would repair it. QUrl gives the
    // scheme in lower case, so "HTTP" passes too.
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
