#pragma once

#include "platform/twips.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// The rules of the channel and dialog windows that need no display: the user menu's actions,
// the dialog caption and the resize rules.

// What one item of the main window's user menu does with the selected user.
struct UserMenuCommand {
    enum class Kind {
        None,        // nothing
        TalkLine,    // text goes through the window's talk-line interpreter
        Whois,       // open the whois window for text (the nickname)
        ServerKick,  // ServerKickUser (text)
        RawLine,     // SendData (text)
    };
    Kind kind = Kind::None;
    QString text;

    bool operator==(const UserMenuCommand& other) const {
        return kind == other.kind && text == other.text;
    }
};

// action: "dia", "profil", "level", "kick", ...; param: the level of "level"; serverLevel: the
// user's own server level, which gates the two server kicks.
UserMenuCommand UserMenuAction(const QString& action, const QString& user, const QString& param,
                               qint16 serverLevel);

// The dialog window's caption: the partner's nickname, marked offline before away.
QString DialogCaption(const QString& myUser, bool offline, bool away);

// The layout numbers of both windows were made in twips (see platform/twips.h) for outer window
// sizes, that is the client area plus the border and caption of the window they were designed
// in. The rules below take the client size in pixels and add that chrome back.

// Each rule sets one coordinate from the window's outer size; a width or height that would be
// negative (a tiny window) is skipped, and the control keeps that value as it was.
struct ChannelLayout {
    QRect userList, transcript, talkLine, quickButtons;
};
struct DialogLayout {
    QRect transcript, talkLine;
};

// Controls at their design places (in pixels), and the client size the windows open with.
ChannelLayout ChannelDesignLayout();
QSize ChannelOpenSize();
DialogLayout DialogDesignLayout();
QSize DialogOpenSize();

ChannelLayout ResizeChannel(ChannelLayout current, const QSize& client);
DialogLayout ResizeDialog(DialogLayout current, const QSize& client);
