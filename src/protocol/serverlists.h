#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// The lists that server lines carry in one field, decoded here and nowhere else: rooms, the
// users of a room, friends, banned users and a whois answer's rooms. Each decoder keeps the
// rules of the window that shows the list.

// One room of the room list answer.
struct RoomListEntry {
    QString Name;
    qint16 UserCount = 0;
    bool Highlighted = false;
    QString Owner;
    QString Topic;
    QString HomePage;
};

// One user of a room as the room list window shows it.
struct RoomUserEntry {
    QString Nick;
    bool Flag = false;
    qint16 Level = 0;
};

// One user of a room as the room's own window shows it.
struct ChannelUser {
    QString nickName;
    qint16 level = 0;
};

// One banned user of a room's ban list.
struct BanEntry {
    QString user;
    QString byOperator;
    QString stamp;  // as the server sends it
};

// The room list answer: the first character dropped, rooms split at character 11, fields at
// "#". An answer without rooms gives an empty list; missing fields stay empty.
QList<RoomListEntry> DecodeRoomList(const QString& channels);

// A requested room user list; a count of 0 or less gives one empty entry, an empty piece ends
// the list with that (empty) entry, and pieces beyond the count are ignored.
QList<RoomUserEntry> DecodeRoomUserList(qint16 userCount, const QString& userList);

// Reads the "#"-separated entries (level digit, one ignored flag character, nickname) into a
// table of userCount entries; an empty part ends the table. Entries without a nickname are
// left out. Gives nothing when the list is malformed: more non-empty parts than userCount, or
// a part read into the table that does not start with a decimal digit. The window then keeps
// the list it shows.
std::optional<QList<ChannelUser>> DecodeChannelUserList(qint16 userCount, const QString& userList);

// The nicknames of the online friends ("1" as the first flag) from a friends list answer.
QStringList DecodeFriendsList(const QString& list);

// Entries split at character 11 (empty ones skipped), fields at "#"; the list ends before the
// first entry with fewer than three fields.
QList<BanEntry> DecodeBanList(const QString& list);

// The rooms of a whois answer, "#"-separated, empty names skipped.
QStringList DecodeWhoisChannels(const QString& channels);
