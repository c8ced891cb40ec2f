#include "mainwindow/roomlistrules.h"

#include "platform/twips.h"

namespace {

// Border and caption of the window the layout numbers were made for, in twips.
constexpr QSize kChrome{120, 480};

// Unlike sizes, positions here stay put too when a rule would move a control past the window's
// top or left edge.
void setTop(QRect& rect, int topTwips) {
    if (const auto top = twips::nonNegativeToPixels(topTwips)) rect.moveTop(*top);
}
void setLeft(QRect& rect, int leftTwips) {
    if (const auto left = twips::nonNegativeToPixels(leftTwips)) rect.moveLeft(*left);
}

}  // namespace

QList<RoomListColumn> RoomListColumns() {
    return {{"channel", "Raum", 3175},
            {"usercount", "Benutzer", 1764},
            {"topic", "Thema", 4763},
            {"homepage", "HomePage", 4763},
            {"owner", "Besitzer", 3175}};
}

QList<RoomListRow> RoomListRows(const QList<RoomListEntry>& rooms) {
    QList<RoomListRow> rows;
    rows.reserve(rooms.size());
    for (const RoomListEntry& room : rooms) {
        rows.append({room.Name, QString::number(room.UserCount), room.Topic, room.HomePage,
                     room.Owner, room.Highlighted});
    }
    return rows;
}

QStringList RoomNames(const QList<RoomListEntry>& rooms) {
    QStringList names;
    for (const RoomListEntry& room : rooms) {
        names.append(room.Name);
    }
    return names;
}

QList<RoomUserEntry> RoomUsersToShow(const QList<RoomUserEntry>& users) {
    QList<RoomUserEntry> shown;
    for (const RoomUserEntry& user : users) {
        if (user.Nick.isEmpty()) {
            break;
        }
        shown.append(user);
    }
    return shown;
}

QString RoomUsersCaption(qsizetype count) {
    return QString::number(count) + QStringLiteral(" Benutzer im Raum:");
}

// The places of the controls the rules do not move come from the window as it was designed:
// 10710 x 6360 twips outside.
RoomListLayout RoomListDesignLayout() {
    RoomListLayout layout;
    layout.channels = twips::rect(0, 0, 8295, 5295);
    layout.usersLabel = twips::rect(8400, 120, 2055, 255);
    layout.users = twips::rect(8400, 480, 2055, 4815);
    layout.enterNameLabel = twips::rect(120, 5400, 1000, 255);
    layout.channelBox = twips::rect(1200, 5400, 3135, 315);
    layout.refresh = twips::rect(6240, 5400, 1935, 375);
    layout.join = twips::rect(8400, 5400, 2055, 375);
    return layout;
}

QSize RoomListOpenSize() {
    return twips::toPixels(QSize(10710, 6360) - kChrome);
}

RoomListLayout ResizeRoomList(RoomListLayout layout, const QSize& client) {
    const QSize outer = twips::outerSize(client, kChrome);
    const int w = outer.width();
    const int h = outer.height();
    twips::setWidth(layout.channels, w - 2415);
    twips::setHeight(layout.channels, h - 1065);
    setTop(layout.enterNameLabel, h - 960);
    setTop(layout.channelBox, h - 960);
    setLeft(layout.usersLabel, w - 2310);
    setLeft(layout.users, w - 2310);
    twips::setHeight(layout.users, h - 1545);
    setLeft(layout.join, w - 2310);
    setTop(layout.join, h - 960);
    setLeft(layout.refresh, w - 4470);
    setTop(layout.refresh, h - 960);
    return layout;
}
