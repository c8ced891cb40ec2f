#include "conversation/conversationrules.h"

#include <QStringList>

namespace {

bool isDecimalDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The border and caption of the windows the layout numbers were made for, in twips.
constexpr QSize kChannelChrome{120, 480};
constexpr QSize kDialogChrome{120, 510};

QSize outerTwips(const QSize& client, const QSize& chrome) {
    return {client.width() * twips::kPerPixel + chrome.width(),
            client.height() * twips::kPerPixel + chrome.height()};
}

void setWidth(QRect& rect, int widthTwips) {
    if (widthTwips >= 0) {
        rect.setWidth(twips::toPixels(widthTwips));
    }
}

void setHeight(QRect& rect, int heightTwips) {
    if (heightTwips >= 0) {
        rect.setHeight(twips::toPixels(heightTwips));
    }
}

void setTop(QRect& rect, int topTwips) {
    rect.moveTop(twips::toPixels(topTwips));
}

}  // namespace

std::optional<QList<ChannelUser>> DecodeChannelUserList(qint16 userCount, const QString& userList) {
    const QStringList parts = userList.split(QLatin1Char('#'));
    const int capacity = qMax<int>(userCount, 0);
    int nonEmpty = 0;
    for (const QString& part : parts) {
        nonEmpty += part.isEmpty() ? 0 : 1;
    }
    if (nonEmpty > capacity) {
        return std::nullopt;
    }
    QList<ChannelUser> users;
    for (const QString& part : parts) {
        if (part.isEmpty()) {
            break;
        }
        if (!isDecimalDigit(part.at(0))) {
            return std::nullopt;
        }
        const QString nickName = part.mid(2);
        if (!nickName.isEmpty()) {
            users.append({nickName, static_cast<qint16>(part.at(0).digitValue())});
        }
    }
    return users;
}

UserMenuCommand UserMenuAction(const QString& action, const QString& user, const QString& param,
                               qint16 serverLevel) {
    using Kind = UserMenuCommand::Kind;
    static const QList<QPair<QString, QString>> talkCommands = {
        {QStringLiteral("dia"), QStringLiteral("/msg ")},
        {QStringLiteral("kick"), QStringLiteral("/kick ")},
        {QStringLiteral("ban"), QStringLiteral("/ban ")},
        {QStringLiteral("kickban"), QStringLiteral("/kickban ")},
        {QStringLiteral("mute"), QStringLiteral("/mute ")},
        {QStringLiteral("demute"), QStringLiteral("/demute ")},
    };
    for (const auto& [name, command] : talkCommands) {
        if (action == name) {
            return {Kind::TalkLine, command + user};
        }
    }
    if (action == QLatin1String("level")) {
        return {Kind::TalkLine, QStringLiteral("/level ") + user + QLatin1Char(' ') + param};
    }
    if (action == QLatin1String("profil")) {
        return {Kind::Whois, user};
    }
    if (action == QLatin1String("srvkick") && serverLevel > 0) {
        return {Kind::ServerKick, user};
    }
    if (action == QLatin1String("brutalsrvkick") && serverLevel >= 9) {
        return {Kind::RawLine, QStringLiteral("~h") + user};
    }
    return {};
}

QString DialogCaption(const QString& myUser, bool offline, bool away) {
    if (offline) {
        return myUser + QStringLiteral(" (Offline)");
    }
    if (away) {
        return myUser + QStringLiteral(" (Away)");
    }
    return myUser;
}

int twips::toPixels(int value) {
    // Rounded half away from zero, so that negative positions mirror positive ones.
    const int half = kPerPixel / 2;
    return value >= 0 ? (value + half) / kPerPixel : -((-value + half) / kPerPixel);
}

QRect twips::toPixels(const QRect& rect) {
    return {toPixels(rect.x()), toPixels(rect.y()), toPixels(rect.width()),
            toPixels(rect.height())};
}

ChannelLayout ChannelDesignLayout() {
    return {twips::toPixels(QRect(0, 0, 2055, 4815)), twips::toPixels(QRect(2055, 0, 6135, 4475)),
            twips::toPixels(QRect(2050, 4500, 6120, 315)),
            twips::toPixels(QRect(50, 4850, 8100, 385))};
}

QSize ChannelOpenSize() {
    return {twips::toPixels(8310 - kChannelChrome.width()),
            twips::toPixels(5790 - kChannelChrome.height())};
}

DialogLayout DialogDesignLayout() {
    return {twips::toPixels(QRect(0, 0, 4935, 3255)), twips::toPixels(QRect(0, 3240, 4935, 315))};
}

QSize DialogOpenSize() {
    return {twips::toPixels(5070 - kDialogChrome.width()),
            twips::toPixels(4440 - kDialogChrome.height())};
}

ChannelLayout ResizeChannel(ChannelLayout layout, const QSize& client) {
    const QSize outer = outerTwips(client, kChannelChrome);
    const int w = outer.width();
    const int h = outer.height();
    setWidth(layout.transcript, w - 2175);
    setHeight(layout.transcript, h - 1315);
    setTop(layout.talkLine, h - 1290);
    setWidth(layout.talkLine, w - 2190);
    setHeight(layout.userList, h - 975);
    setTop(layout.quickButtons, h - 970);
    setWidth(layout.quickButtons, w - 210);
    return layout;
}

DialogLayout ResizeDialog(DialogLayout layout, const QSize& client) {
    const QSize outer = outerTwips(client, kDialogChrome);
    setHeight(layout.transcript, outer.height() - 1185);
    setWidth(layout.transcript, outer.width() - 135);
    setWidth(layout.talkLine, outer.width() - 135);
    setTop(layout.talkLine, outer.height() - 1200);
    return layout;
}
