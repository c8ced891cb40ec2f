#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// One room of the last room list.
struct RoomListEntry {
    QString Name;
    qint16 UserCount = 0;
    bool Highlighted = false;
    QString Owner;
    QString Topic;
    QString HomePage;
};

// One user of the room that the room list window last asked about.
struct RoomUserEntry {
    QString Nick;
    bool Flag = false;
    qint16 Level = 0;
};

// Decoding of the list payloads that the session router keeps for the room list window and
// the main window's friends panel.

// The room list answer: the first character dropped, rooms split at character 11, fields at
// "#". An answer without rooms gives an empty list; missing fields stay empty.
QList<RoomListEntry> DecodeRoomList(const QString& channels);

// A requested room user list; a count of 0 or less gives one empty entry, an empty piece ends
// the list with that (empty) entry, and pieces beyond the count are ignored.
QList<RoomUserEntry> DecodeRoomUserList(qint16 userCount, const QString& userList);

// The nicknames of the online friends ("1" as the first flag) from a friends list answer.
QStringList DecodeFriendsList(const QString& list);
