#pragma once

#include "protocol/serverlists.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

// The users of one room as the server last told them: the room's window draws them and its
// talk line completes their names. Names keep the order in which they came; a nickname may
// come twice (the server's list is taken as it is).
class RoomMembers : public QObject {
    Q_OBJECT
public:
    struct Member {
        QString name;
        qint16 level = 0;
    };

    // A user who came in; an empty name is ignored, a level below 0 counts as 0.
    void add(const QString& name, qint16 level);
    // The first user of exactly that name leaves.
    void remove(const QString& name);
    // The first user of exactly that name gets the level (below 0 counts as 0).
    void setLevel(const QString& name, qint16 level);
    // The whole list anew, as a user list answer brings it.
    void reset(const QList<ChannelUser>& users);

    // The level of the first user of that name in any letter case; -1 when there is none.
    qint16 level(const QString& name) const;
    const QList<Member>& members() const { return members_; }
    QStringList names() const;

signals:
    void added(const QString& name, qint16 level);
    void removed(const QString& name);
    void levelChanged(const QString& name, qint16 level);
    void wasReset();

private:
    qsizetype indexOfExact(const QString& name) const;

    QList<Member> members_;
};

// The members of every room the session is in, found by the room's name in any letter case.
class RoomMembersBook {
public:
    // Made empty when the session did not know the room yet.
    RoomMembers& of(const QString& room);
    // Nullptr for a room the session is not in.
    const RoomMembers* find(const QString& room) const;
    void drop(const QString& room);

private:
    std::map<QString, std::unique_ptr<RoomMembers>> rooms_;
};
