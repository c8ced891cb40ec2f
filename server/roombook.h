#pragma once

#include "chatview.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Who asks something of a room: enough of a user to decide levels and bans, nothing of the
// connection it came on.
struct RoomVisitor {
    QString nick;
    int serverLevel = 0;
    QString address;
    bool loopback = false;
};

// The rooms of the chat and their rules: who is inside, with which level, who is banned,
// who may hide a room, talk, give levels or throw others out. Users are known by their
// nickname; the chat server turns the decisions into lines.
class RoomBook {
public:
    struct Member {
        QString nick;
        QString key;  // names::key(nick), kept since every lookup compares it
        int level = 0;
        bool muted = false;
    };
    struct Ban {
        QString nick;
        QString op;
        QString stamp;
        QString address;
    };
    struct Room {
        QString name;
        QString owner;
        QString topic;
        QString homePage;
        bool permanent = false;
        bool hidden = false;
        QList<Member> members;  // in joining order
        QList<Ban> bans;
    };
    enum class JoinVerdict { InvalidName, AlreadyInside, TooManyRooms, Banned, Full, Joined };
    enum class Moderation { Kick, Mute, Unmute, Ban };

    static constexpr int kOwnerLevel = 9;
    static constexpr int kRoomAdminLevel = 8;     // may hide the room
    static constexpr int kServerAdminPower = 10;  // above every room level

    RoomBook(int roomCapacity, int maxRoomsPerUser);

    // A room that stays while empty and has no owner; invalid names are left out.
    void addPermanent(const QString& name);
    const Room* find(const QString& name) const;
    // The room only when `nick` is inside it: whatever a user does to a room needs that.
    const Room* joined(const QString& name, const QString& nick) const;
    // The rooms of `nick`, in joining order.
    QStringList roomsOf(const QString& nick) const;
    int roomCount() const { return int(rooms_.size()); }

    JoinVerdict join(const QString& name, const RoomVisitor& who);
    // False when `nick` was not inside. An emptied room goes, with its bans, unless permanent.
    bool leave(const QString& name, const QString& nick);

    int powerIn(const Room& room, const RoomVisitor& who) const;
    bool isBanned(const Room& room, const RoomVisitor& who) const;
    bool mayTalk(const QString& name, const QString& nick) const;
    bool setHidden(const QString& name, const RoomVisitor& who, bool hidden);
    // The target's nickname as the room knows it, when the change is allowed and made.
    std::optional<QString> changeLevel(const QString& name, const RoomVisitor& who,
                                       const QString& targetNick, int level);
    // Whether `who` may do `action` to `target`; mutes and bans are carried out here, a kick
    // is left to the caller, which announces it before the target leaves.
    bool moderate(const QString& name, const RoomVisitor& who, const RoomVisitor& target,
                  Moderation action, const QString& stamp);
    // Lifts the bans of an address or of a nickname; the number lifted.
    int deban(const QString& name, const RoomVisitor& who, const QString& addressOrNick);

    QList<RoomSummary> visibleRooms() const;
    // The rooms of `nick` that everybody may see.
    QStringList visibleRoomsOf(const QString& nick) const;
    // The rooms of `subject` that `viewer` may see: a hidden room only from inside, or by
    // a server operator.
    QStringList roomsShownTo(const QString& subject, const RoomVisitor& viewer) const;

private:
    Room* findMutable(const QString& name);
    Member* memberOf(Room& room, const QString& nick);
    const Member* memberOf(const Room& room, const QString& nick) const;

    int roomCapacity_;
    int maxRoomsPerUser_;
    QHash<QString, Room> rooms_;          // names::key(room name)
    QHash<QString, QStringList> joined_;  // names::key(nick) -> room keys in joining order
};
