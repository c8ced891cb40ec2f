/*
 * Supplies the whois window's captions, its profile address and the places of its controls.
 * ResizeWhois calculates in twips on the outer window size, while the rectangles it changes are in
 * pixels; whatever it does not set is carried over from the layout passed in.
 */
#include "web/whoisrules.h"

#include "buildsettings.h"
#include "platform/twips.h"

namespace {

// Border and caption of the window the layout numbers were made for, in twips.
constexpr QSize kChrome{120, 480};

}  // namespace

QString ServerLevelCaption(qint16 level) {
    const QString n = QString::number(level);
    if (level < 0) return n;
    const QString suffix = QStringLiteral(" (") + n + QLatin1Char(')');
    if (level == 0) return QStringLiteral("Normal") + suffix;
    if (level == 1) return QStringLiteral("Temporärer Serveroperator") + suffix;
    // Only levels 2 to 8 get this far, since the tests above took all lower ones; their order
    // matters.
    if (level <= 8) return QStringLiteral("Serveroperator") + suffix;
    return QStringLiteral("Serveradministrator") + suffix;
}

QString IdleCaption(qint32 idle) {
    return QString::number(idle) + QStringLiteral(" Millisekunden");
}

QUrl WhoisProfileAddress(const QString& nickname, const QString& sessionId) {
    const QString address =
        QStringLiteral("http://") + QString::fromLatin1(buildsettings::kWebHost) +
        QStringLiteral("/info/index.php?show=whois&user=") + URLEncode(nickname) +
        QStringLiteral("&SessionID=") + URLEncode(sessionId);
    return QUrl(address);
}

WhoisLayout WhoisDesignLayout() {
    return {twips::rect(2520, 2040, 6735, 3855), twips::rect(120, 5520, 2295, 375),
            twips::rect(120, 2040, 2295, 3375), twips::rect(120, 240, 2055, 3000)};
}

QSize WhoisOpenSize() {
    // The outer size less the chrome leaves a client area of 7695 by 6045 twips, which is what
    // gets converted.
    return twips::toPixels(QSize(7815, 6525) - kChrome);
}

WhoisLayout ResizeWhois(WhoisLayout layout, const QSize& client) {
    const QSize outer = twips::outerSize(client, kChrome);
    const int w = outer.width();
    const int h = outer.height();
    twips::setWidth(layout.browser, w - 2730);
    // The vertical margins match the design layout: at h = 6525 they give 3855 for the browser,
    // 5520 for the button's top, 3375 for the frame and 3000 for the list.
    twips::setHeight(layout.browser, h - 2670);
    // The button stays put rather than move above the window's top edge.
    if (const auto top = twips::nonNegativeToPixels(h - 1005)) layout.refresh.moveTop(*top);
    twips::setHeight(layout.channelsFrame, h - 3150);
    twips::setHeight(layout.channelsList, h - 3525);
    return layout;
}
