/*
 * Cuts an address at the first slash, then at the first colon before it, and refuses parts that
 * could not go into a request as they stand.
 */
#include "web/httpaddress.h"

#include "app/misc.h"

namespace {

// Five digits at most keep toInt() within 99999, so it cannot overflow before the range check.
// *port is written only on success, which leaves the caller's default otherwise.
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

bool isRequestSafe(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<HttpAddress> SplitHttpAddress(const QString& url) {
    HttpAddress a;
    const QString scheme = QStringLiteral("http://");
    a.hadScheme = StartsWith(url, scheme);
    const QString rest = a.hadScheme ? url.mid(scheme.size()) : url;
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    // The colon is looked for only before the first slash, so "h:8080/a:b" gives port 8080 and
    // path "/a:b".
    const QString authority = slash < 0 ? rest : rest.left(slash);
    const qsizetype colon = authority.indexOf(QLatin1Char(':'));
    a.host = colon < 0 ? authority : authority.left(colon);
    a.path = slash < 0 ? QString() : rest.mid(slash);
    if (colon >= 0 && !parsePort(authority.mid(colon + 1), &a.port)) {
        return std::nullopt;
    }
    if (a.host.isEmpty() || !isRequestSafe(a.host) || !isRequestSafe(a.path)) {
        return std::nullopt;
    }
    return a;
}
