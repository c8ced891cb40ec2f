#include "web/whoisrules.h"

#include "buildsettings.h"

namespace {

constexpr int kTwipsPerPixel = 15;
// Border and caption of the window the layout numbers were made for, in twips.
constexpr QSize kChrome{120, 480};

int px(int twips) {
    return twips / kTwipsPerPixel;
}

}  // namespace

QString ServerLevelCaption(qint16 level) {
    const QString n = QString::number(level);
    if (level < 0) return n;
    const QString suffix = QStringLiteral(" (") + n + QLatin1Char(')');
    if (level == 0) return QStringLiteral("Normal") + suffix;
    if (level == 1) return QStringLiteral("Temporärer Serveroperator") + suffix;
    if (level <= 8) return QStringLiteral("Serveroperator") + suffix;
    return QStringLiteral("Serveradministrator") + suffix;
}

QString IdleCaption(qint32 idle) {
    return QString::number(idle) + QStringLiteral(" Millisekunden");
}

QStringList WhoisChannelNames(const QString& channels) {
    return channels.split(QLatin1Char('#'), Qt::SkipEmptyParts);
}

QUrl WhoisProfileAddress(const QString& nickname, const QString& sessionId) {
    const QString address =
        QStringLiteral("http://") + QString::fromLatin1(buildsettings::kWebHost) +
        QStringLiteral("/info/index.php?show=whois&user=") + URLEncode(nickname) +
        QStringLiteral("&SessionID=") + URLEncode(sessionId);
    return QUrl(address);
}

QRect WhoisTwipsRect(int left, int top, int width, int height) {
    return {px(left), px(top), px(width), px(height)};
}

WhoisLayout WhoisDesignLayout() {
    return {WhoisTwipsRect(2520, 2040, 6735, 3855), WhoisTwipsRect(120, 5520, 2295, 375),
            WhoisTwipsRect(120, 2040, 2295, 3375), WhoisTwipsRect(120, 240, 2055, 3000)};
}

QSize WhoisOpenSize() {
    return {px(7815 - kChrome.width()), px(6525 - kChrome.height())};
}

WhoisLayout ResizeWhois(WhoisLayout layout, const QSize& client) {
    const int w = client.width() * kTwipsPerPixel + kChrome.width();
    const int h = client.height() * kTwipsPerPixel + kChrome.height();
    if (w - 2730 >= 0) layout.browser.setWidth(px(w - 2730));
    if (h - 2670 >= 0) layout.browser.setHeight(px(h - 2670));
    if (h - 1005 >= 0) layout.refresh.moveTop(px(h - 1005));
    if (h - 3150 >= 0) layout.channelsFrame.setHeight(px(h - 3150));
    if (h - 3525 >= 0) layout.channelsList.setHeight(px(h - 3525));
    return layout;
}
