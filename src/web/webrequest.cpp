#include "web/webrequest.h"

#include "app/misc.h"
#include "buildsettings.h"
#include "platform/cp1252.h"

#include <QHostAddress>
#include <QUrl>

namespace {

const QString kLoopback = QStringLiteral("127.0.0.1");

bool isIPv4(const QString& host) {
    QHostAddress address;
    return address.setAddress(host) && address.protocol() == QAbstractSocket::IPv4Protocol;
}

bool parsePort(const QString& text, quint16* port) {
    if (text.isEmpty() || text.size() > 5) {
        return false;
    }
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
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

bool isSafePath(const QString& path) {
    for (const QChar c : path) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool ParseWIURL(const QString& url, WIRequest* request) {
    const QString rest = StripPrefix(url, QStringLiteral("http://"));
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        return false;
    }
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    WIRequest r;
    if (colon >= 0 && colon < slash) {
        r.host = rest.left(colon);
        if (!parsePort(rest.mid(colon + 1, slash - colon - 1), &r.port)) {
            return false;
        }
    } else {
        r.host = rest.left(slash);
    }
    r.path = rest.mid(slash);
    if (!isIPv4(r.host) || !isSafePath(r.path)) {
        return false;
    }
    // The pages live on the chat server machine but answer under the web host's name.
    r.hostName = r.host == kLoopback ? r.host : QString::fromLatin1(buildsettings::kWebHost);
    *request = r;
    return true;
}

QList<QByteArray> WIRequestPieces(const WIRequest& request) {
    return {
        cp1252::encode(QStringLiteral("GET ") + request.path + QStringLiteral(" HTTP/1.0\r\n")),
        cp1252::encode(QStringLiteral("Host: ") + request.hostName + QLatin1Char(':') +
                       QString::number(request.port) + QStringLiteral("\r\n")),
        QByteArray("Connection: close\r\n"),
        QByteArray("User-Agent: VelmoraQX\r\n\r\n"),
    };
}

QByteArray WIRequestText(const WIRequest& request) {
    return WIRequestPieces(request).join();
}

QByteArray WIResponseBody(const QByteArray& response) {
    const qsizetype end = response.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : response.mid(end + 4);
}

QString PercentEncoded(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
