/*
 * Turns user menu items into commands, builds the dialog caption and computes where the controls
 * of both conversation windows stand. It keeps no state: a layout starts from the design functions
 * and then passes through the resize rule for each new client size. Layout numbers are twips, and
 * conversion to pixels happens through the twips helpers.
 */
#include "conversation/conversationrules.h"

#include <QStringList>

namespace {

// The border and caption of the windows the layout numbers were made for, in twips.
constexpr QSize kChannelChrome{120, 480};
constexpr QSize kDialogChrome{120, 510};

}  // namespace

// The talk commands end in a space, so "kick" on Anna becomes "/kick Anna". An unknown action, or
// a server kick the level doesn't allow, falls through to the empty command of kind None. Levels 1
// to 8 get only "srvkick"; from 9 on "brutalsrvkick" works too.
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

ChannelLayout ChannelDesignLayout() {
    return {twips::toPixels(QRect(0, 0, 2055, 4815)), twips::toPixels(QRect(2055, 0, 6135, 4475)),
            twips::toPixels(QRect(2050, 4500, 6120, 315)),
            twips::toPixels(QRect(50, 4850, 8100, 385))};
}

// In twips this is 8310 - 120 = 8190 wide and 5790 - 480 = 5310 high.
QSize ChannelOpenSize() {
    return twips::toPixels(QSize(8310, 5790) - kChannelChrome);
}

DialogLayout DialogDesignLayout() {
    return {twips::toPixels(QRect(0, 0, 4935, 3255)), twips::toPixels(QRect(0, 3240, 4935, 315))};
}

QSize DialogOpenSize() {
    return twips::toPixels(QSize(5070, 4440) - kDialogChrome);
}

// Tops follow the window even above its top edge; only sizes are kept from going negative.
ChannelLayout ResizeChannel(ChannelLayout layout, const QSize& client) {
    // Outer size in twips. At the design size of 8310 x 5790 the transcript comes out as 8310 -
    // 2175 = 6135 by 5790 - 1315 = 4475, its design size. The quick buttons land at 5790 - 970 =
    // 4820, slightly above their design top of 4850.
    const QSize outer = twips::outerSize(client, kChannelChrome);
    const int w = outer.width();
    const int h = outer.height();
    twips::setWidth(layout.transcript, w - 2175);
    twips::setHeight(layout.transcript, h - 1315);
    twips::moveTop(layout.talkLine, h - 1290);
    twips::setWidth(layout.talkLine, w - 2190);
    twips::setHeight(layout.userList, h - 975);
    twips::moveTop(layout.quickButtons, h - 970);
    twips::setWidth(layout.quickButtons, w - 210);
    return layout;
}

DialogLayout ResizeDialog(DialogLayout layout, const QSize& client) {
    // At the design size of 5070 x 4440 these rules give back the design layout: width 5070 - 135
    // = 4935, transcript height 3255, talk line top 3240. Changing one offset means changing the
    // matching design number.
    const QSize outer = twips::outerSize(client, kDialogChrome);
    twips::setHeight(layout.transcript, outer.height() - 1185);
    twips::setWidth(layout.transcript, outer.width() - 135);
    twips::setWidth(layout.talkLine, outer.width() - 135);
    twips::moveTop(layout.talkLine, outer.height() - 1200);
    return layout;
}
