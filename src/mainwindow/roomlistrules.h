#pragma once

#include "protocol/serverlists.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// What the room list window shows, worked out without widgets so that it can be checked
// headless.

// One row of the room table: its cells in column order and how the room name is drawn.
struct RoomListRow {
    QString name, userCount, topic, homePage, owner;
    // Highlighted rooms are bold; all others grey and not bold.
    bool bold = false;
};

// Column keys and captions, in order, with their widths in twips.
struct RoomListColumn {
    const char* key;
    const char* caption;
    int widthTwips;
};
QList<RoomListColumn> RoomListColumns();

// Rows in the server's order; an empty room list gives no rows.
QList<RoomListRow> RoomListRows(const QList<RoomListEntry>& rooms);
QStringList RoomNames(const QList<RoomListEntry>& rooms);

// The users to show: those before the first entry without a nickname.
QList<RoomUserEntry> RoomUsersToShow(const QList<RoomUserEntry>& users);
// "<n> Benutzer im Raum:".
QString RoomUsersCaption(qsizetype count);

// Places of the window's controls in pixels; the layout rules were made in twips for the outer
// window size, so the client size gets the window chrome added back before they apply. A size
// that would come out negative (a tiny window) leaves that control's size as it was.
struct RoomListLayout {
    QRect channels, usersLabel, users, enterNameLabel, channelBox, refresh, join;
};
RoomListLayout RoomListDesignLayout();
QSize RoomListOpenSize();
RoomListLayout ResizeRoomList(RoomListLayout current, const QSize& client);
