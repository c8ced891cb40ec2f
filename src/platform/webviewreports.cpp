#include "platform/webviewreports.h"

#include <QRandomGenerator>
#include <QRegularExpression>

QString WebStatusText::loadStarted(const QUrl& url) {
    loading_ = QStringLiteral("Seite wird geladen: ") + url.toDisplayString();
    return text();
}

QString WebStatusText::loadFinished(bool ok) {
    loading_ = ok ? QStringLiteral("Fertig") : QStringLiteral("Seite konnte nicht geladen werden");
    return text();
}

QString WebStatusText::linkHovered(const QString& link) {
    hovered_ = link;
    return text();
}

QString FrameReportScript(const QString& token) {
    // Only sub-frames: the main frame's navigations come from the view itself. A frame without
    // an address of its own (an empty iframe) has not navigated anywhere.
    return QStringLiteral(
               "(function () {"
               "  if (window.top === window || location.href === 'about:blank') return;"
               "  console.log('%1 ' + location.href);"
               "})();")
        .arg(token);
}

QString FrameReportAddress(const QString& token, const QString& consoleLine) {
    if (token.isEmpty() || !consoleLine.startsWith(token + QLatin1Char(' '))) {
        return QString();
    }
    return consoleLine.mid(token.size() + 1);
}

QString NewFrameReportToken() {
    QString token;
    for (int i = 0; i < 4; ++i) {
        token += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16,
                                          QLatin1Char('0'));
    }
    return token;
}

QUrl TypedAddress(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        return QUrl();
    }
    // A scheme is letters, digits, "+", "-" and "." before the first colon; digits alone after
    // that colon are a port, so the text before it is a host.
    static const QRegularExpression scheme(
        QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d+(?:[/?#]|$))"));
    const QString address = scheme.match(text).hasMatch() ? text : QStringLiteral("http://") + text;
    return QUrl(address, QUrl::TolerantMode);
}
