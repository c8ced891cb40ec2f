#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Small helpers for the web pages: escaping, the page frame and decoding of form and query
// values (which arrive either as UTF-8 from browsers or as Windows-1252 from the client).
namespace html {

QString escape(const QString& text);
// A complete UTF-8 page with the service's frame around `body` (which must be escaped HTML).
QByteArray page(const QString& title, const QString& body);

// Decodes "a=b&c=d" (query or form body): percent escapes give bytes, "+" gives a blank;
// the bytes are read as UTF-8 when they are valid UTF-8, else as Windows-1252.
QHash<QString, QString> parseForm(const QByteArray& encoded);
QString decodeComponent(const QByteArray& encoded);
QString encodeComponent(const QString& text);

}  // namespace html
