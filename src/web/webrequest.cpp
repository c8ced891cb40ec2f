/*
 * Turns a web-interface URL into a WIRequest, that into the bytes to send, and cuts the body out
 * of the reply. WIRequestText is the joined form of WIRequestPieces, so both describe the same
 * request.
 */
#include "web/webrequest.h"

#include "app/misc.h"
#include "buildsettings.h"
#include "platform/cp1252.h"
#include "web/httpaddress.h"

#include <QHostAddress>
#include <QUrl>

namespace {

const QString kLoopback = QStringLiteral("127.0.0.1");

// setAddress only parses and also takes IPv6 literals, hence the second test on the protocol.
bool isIPv4(const QString& host) {
    QHostAddress address;
    return address.setAddress(host) && address.protocol() == QAbstractSocket::IPv4Protocol;
}

}  // namespace

bool ParseWIURL(const QString& url, WIRequest* request) {
    const std::optional<HttpAddress> address = SplitHttpAddress(url);
    if (!address || address->path.isEmpty() || !isIPv4(address->host)) {
        return false;
    }
    // Filled locally and copied at the end, so the caller's request stays untouched when the
    // result is false.
    WIRequest r;
    r.host = address->host;
    r.port = address->port;
    r.path = address->path;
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

// Escapes the UTF-8 bytes, unlike URLEncode, which works on Windows-1252: "ä" becomes "%C3%A4"
// here and "%E4" there.
QString PercentEncoded(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
