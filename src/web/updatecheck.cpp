#include "web/updatecheck.h"

#include "app/misc.h"
#include "platform/cp1252.h"
#include "web/tagtext.h"

#include <QUrl>

namespace {

struct Address {
    QString host;
    quint16 port = 80;
    QString path;
};

bool parsePort(const QString& text, quint16* port) {
    if (text.isEmpty() || text.size() > 5) {
        return false;
    }
    for (const QChar c : text) {
        if (c.unicode() < u'0' || c.unicode() > u'9') {
            return false;
        }
    }
    const int value = text.toInt();
    if (value < 1 || value > 65535) {
        return false;
    }
    *port = quint16(value);
    return true;
}

// Blanks and control characters would change the request itself.
bool isRequestSafe(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F) {
            return false;
        }
    }
    return true;
}

bool splitAddress(const QString& url, Address* address) {
    if (!StartsWith(url, QStringLiteral("http://"))) {
        return false;
    }
    const QString rest = url.mid(7);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString authority = slash < 0 ? rest : rest.left(slash);
    const qsizetype colon = authority.indexOf(QLatin1Char(':'));
    Address a;
    a.host = colon < 0 ? authority : authority.left(colon);
    a.path = slash < 0 ? QStringLiteral("/") : rest.mid(slash);
    if (colon >= 0 && !parsePort(authority.mid(colon + 1), &a.port)) {
        return false;
    }
    if (a.host.isEmpty() || !isRequestSafe(a.host) || !isRequestSafe(a.path)) {
        return false;
    }
    *address = a;
    return true;
}

}  // namespace

QString UpdateRequestURL(const QString& host, const QString& versionText, qint32 versionNumber,
                         const QString& osDescription) {
    return QStringLiteral("http://") + host +
           QStringLiteral("/velmoraqx/int/update/check.php?vs=") + URLEncode(versionText) +
           QStringLiteral("&vi=") + QString::number(versionNumber) +
           QStringLiteral("&pf=win32&os=") + URLEncode(osDescription);
}

QList<QByteArray> FetchRequestPieces(const QString& host, const QString& path) {
    return {cp1252::encode(QStringLiteral("GET ") + path + QStringLiteral(" HTTP/1.0\r\n") +
                           QStringLiteral("Host: ") + host + QStringLiteral("\r\n")) +
            QByteArray("User-Agent: VelmoraQX\r\n"
                       "Pragma: no-cache\r\n"
                       "Cache-Control: no-cache\r\n"
                       "Connection: close\r\n\r\n")};
}

QString FetchUrlText(const QString& url, const FetchLimits& limits) {
    Address address;
    if (!splitAddress(url, &address)) {
        return QString();
    }
    QByteArray response;
    const HttpOutcome outcome =
        RunHttpExchange(address.host, address.port, FetchRequestPieces(address.host, address.path),
                        limits.exchange, &response);
    if (outcome != HttpOutcome::Ok) {
        return QString();
    }
    const qsizetype end = response.indexOf("\r\n\r\n");
    return end < 0 ? QString() : cp1252::decode(QByteArrayView(response).sliced(end + 4));
}

UpdateOutcome DecideUpdate(const QString& answer) {
    using Kind = UpdateOutcome::Kind;
    if (answer.isEmpty()) {
        return {Kind::ConnectionFailed, QStringLiteral("Verbdindung fehlgeschlagen!"), {}};
    }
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
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
