/*
 * Escapes and frames text for the web pages and decodes form data. parseForm splits the raw bytes
 * first and decodes each part afterwards, so an escaped "&" or "=" stays inside its value.
 */
#include "html.h"

#include "platform/cp1252.h"

#include <QList>
#include <QStringDecoder>
#include <QUrl>

namespace html {

QString escape(const QString& text) {
    // toHtmlEscaped leaves the single quote alone, which would end an attribute written in single
    // quotes.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

// Both values go into one arg call, so a "%1" inside the title or body is not taken for a marker.
QByteArray page(const QString& title, const QString& body) {
    const QString text = QStringLiteral(
                             "<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\">"
                             "<title>%1</title>"
                             "<style>body{font-family:Tahoma,sans-serif;font-size:10pt;margin:1em}"
                             "h1{font-size:14pt;color:#245edc}table{border-collapse:collapse}"
                             "td,th{border:1px solid #ccc;padding:2px 6px;text-align:left}"
                             ".hinweis{color:#a00}</style></head>\n<body><h1>%1</h1>\n%2\n"
                             "<hr><small>Quorvix-Entwicklungsserver</small></body></html>\n")
                             .arg(escape(title), body);
    return text.toUtf8();
}

QString decodeComponent(const QByteArray& encoded) {
    QByteArray plus = encoded;
    // Done before percent decoding, so that "%2B" still yields a real plus sign.
    plus.replace('+', ' ');
    const QByteArray bytes = QByteArray::fromPercentEncoding(plus);
    // Stateless makes a sequence cut off at the end count as an error. "%C3%BC" is valid UTF-8 and
    // gives "ü"; "%FC" is not and gives the same letter through Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(bytes);
    if (!utf8.hasError()) {
        return decoded;
    }
    return cp1252::decode(bytes);
}

QString encodeComponent(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QHash<QString, QString> parseForm(const QByteArray& encoded) {
    QHash<QString, QString> result;
    const QList<QByteArray> pairs = encoded.split('&');
    for (const QByteArray& pair : pairs) {
        if (pair.isEmpty()) {
            continue;
        }
        const qsizetype eq = pair.indexOf('=');
        // Only the first "=" divides: "a=b=c" gives key "a" with value "b=c", and a pair without
        // "=" gets an empty value.
        const QString key = decodeComponent(eq < 0 ? pair : pair.left(eq));
        const QString value = eq < 0 ? QString() : decodeComponent(pair.mid(eq + 1));
        // The first of several equal keys wins, so "a=1&a=2" gives "1".
        if (!result.contains(key)) {
            result.insert(key, value);
        }
    }
    return result;
}

}  // namespace html
