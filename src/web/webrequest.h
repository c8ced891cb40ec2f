#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// The pieces of one web-interface request that need no socket: where it goes and the exact
// bytes it sends.

struct WIRequest {
    QString host;  // a dotted IPv4 address
    quint16 port = 80;
    QString path;      // from the first "/" after the host, query included
    QString hostName;  // what the Host header names
};

// Splits "[http://]host[:port]/path". False for a URL without a path, a port that is not a
// number from 1 to 65535, a host that is not an IPv4 address (no name lookup is made) or a
// path with blanks or control characters, which would change the request itself.
bool ParseWIURL(const QString& url, WIRequest* request);

// The request line and the three headers, each ended by CR LF, the last by an empty line;
// the four pieces are sent one after the other.
QList<QByteArray> WIRequestPieces(const WIRequest& request);
QByteArray WIRequestText(const WIRequest& request);

// What follows the first CR LF CR LF; empty when the answer has no such line.
QByteArray WIResponseBody(const QByteArray& response);

// A query value as it may stand in a URL: everything outside A-Z a-z 0-9 - . _ ~ escaped.
QString PercentEncoded(const QString& value);
