/*
 * Holds the rooms and decides who may enter them and act in them. Membership is kept twice, as the
 * member list in each room and as the room keys per nickname in joined_, and join and leave must
 * change both together. Rooms and users are looked up through names::key, never by the spelling
 * given. Decisions about rank go through powerIn, which the methods compare with a fixed level or
 * with the target's level.
 */
#include "roombook.h"

#include "names.h"
#include "serverlevel.h"

#include <algorithm>

RoomBook::RoomBook(int roomCapacity, int maxRoomsPerUser)
    : roomCapacity_(roomCapacity), maxRoomsPerUser_(maxRoomsPerUser) {}

// Inserting replaces a room that has the same key, members and bans included, so this belongs
// before anybody joins.
void RoomBook::addPermanent(const QString& name) {
    if (!names::isValidRoomName(name)) {
        return;
    }
    Room room;
    room.name = name;
    room.owner = QStringLiteral("Quorvix");
    room.topic = QStringLiteral("Willkommen im Raum %1").arg(name);
    room.permanent = true;
    rooms_.insert(names::key(name), room);
}

// The pointer leads into the hash, so it must not be kept across a call that adds or removes
// rooms, such as join or leave.
const RoomBook::Room* RoomBook::find(const QString& name) const {
    const auto it = rooms_.constFind(names::key(name));
    return it == rooms_.constEnd() ? nullptr : &it.value();
}

RoomBook::Room* RoomBook::findMutable(const QString& name) {
    const auto it = rooms_.find(names::key(name));
    return it == rooms_.end() ? nullptr : &it.value();
}

const RoomBook::Room* RoomBook::joined(const QString& name, const QString& nick) const {
    const Room* room = find(name);
    return room != nullptr && memberOf(*room, nick) != nullptr ? room : nullptr;
}

RoomBook::Member* RoomBook::memberOf(Room& room, const QString& nick) {
    const QString nickKey = names::key(nick);
    for (Member& m : room.members) {
        if (m.key == nickKey) {
            return &m;
        }
    }
    return nullptr;
}

const RoomBook::Member* RoomBook::memberOf(const Room& room, const QString& nick) const {
    // The other overload only reads the room, so the casts merely share its search and change
    // nothing.
    return const_cast<RoomBook*>(this)->memberOf(const_cast<Room&>(room), nick);
}

QStringList RoomBook::roomsOf(const QString& nick) const {
    QStringList result;
    for (const QString& roomKey : joined_.value(names::key(nick))) {
        result << rooms_.value(roomKey).name;
    }
    return result;
}

// The order of the checks decides the verdict: a member of a full room hears AlreadyInside, and a
// banned user at the room limit hears TooManyRooms. Every refusal comes before a room is created,
// so a failed join leaves no empty room behind.
RoomBook::JoinVerdict RoomBook::join(const QString& name, const RoomVisitor& who) {
    if (!names::isValidRoomName(name)) {
        return JoinVerdict::InvalidName;
    }
    Room* room = findMutable(name);
    if (room != nullptr && memberOf(*room, who.nick) != nullptr) {
        return JoinVerdict::AlreadyInside;
    }
    if (joined_.value(names::key(who.nick)).size() >= maxRoomsPerUser_) {
        return JoinVerdict::TooManyRooms;
    }
    if (room != nullptr && isBanned(*room, who)) {
        return JoinVerdict::Banned;
    }
    if (room != nullptr && room->members.size() >= roomCapacity_) {
        return JoinVerdict::Full;
    }
    int level = 0;
    // Joining an unknown name founds the room, and the founder becomes owner with level 9. Whoever
    // enters an existing room starts at 0, even in a permanent room that is empty.
    if (room == nullptr) {
        Room fresh;
        fresh.name = name;
        fresh.owner = who.nick;
        room = &rooms_.insert(names::key(name), fresh).value();
        level = kOwnerLevel;
    }
    room->members.append(Member{who.nick, names::key(who.nick), level, false});
    // Stores the same key that rooms_ uses, since leave and the room listings look rooms up by it.
    joined_[names::key(who.nick)] << names::key(room->name);
    return JoinVerdict::Joined;
}

bool RoomBook::leave(const QString& name, const QString& nick) {
    const QString roomKey = names::key(name);
    const QString nickKey = names::key(nick);
    const auto mine = joined_.find(nickKey);
    if (mine != joined_.end()) {
        mine->removeAll(roomKey);
        // Dropping empty lists keeps joined_ limited to nicknames that are inside some room.
        if (mine->isEmpty()) {
            joined_.erase(mine);
        }
    }
    const auto it = rooms_.find(roomKey);
    if (it == rooms_.end()) {
        return false;
    }
    const auto removed =
        it->members.removeIf([&nickKey](const Member& m) { return m.key == nickKey; });
    // The member must be removed before this test, or the last one leaving would not empty the
    // room. The iterator is invalid after the erase; the result relies only on the count taken
    // earlier.
    if (it->members.isEmpty() && !it->permanent) {
        rooms_.erase(it);
    }
    return removed > 0;
}

// A server admin gets 10 in any room without being inside, which beats even an owner's 9. Other
// users have their member level, or 0 when they are outside.
int RoomBook::powerIn(const Room& room, const RoomVisitor& who) const {
    if (serverlevel::isAdmin(who.serverLevel)) {
        return kServerAdminPower;
    }
    const Member* member = memberOf(room, who.nick);
    return member != nullptr ? member->level : 0;
}

bool RoomBook::isBanned(const Room& room, const RoomVisitor& who) const {
    // On loopback every client shares one address; there the nickname is what is banned.
    return std::any_of(room.bans.cbegin(), room.bans.cend(), [&who](const Ban& ban) {
        // Either match is enough: a banned nickname stays out from a new address, and off loopback
        // a new nickname stays out from the banned address.
        return names::key(ban.nick) == names::key(who.nick) ||
               (!who.loopback && ban.address == who.address);
    });
}

bool RoomBook::mayTalk(const QString& name, const QString& nick) const {
    const Room* room = find(name);
    const Member* self = room != nullptr ? memberOf(*room, nick) : nullptr;
    // Being outside the room and being muted give the same answer.
    return self != nullptr && !self->muted;
}

bool RoomBook::setHidden(const QString& name, const RoomVisitor& who, bool hidden) {
    Room* room = findMutable(name);
    if (room == nullptr || powerIn(*room, who) < kRoomAdminLevel) {
        return false;
    }
    room->hidden = hidden;
    return true;
}

std::optional<QString> RoomBook::changeLevel(const QString& name, const RoomVisitor& who,
                                             const QString& targetNick, int level) {
    Room* room = findMutable(name);
    Member* target = room != nullptr ? memberOf(*room, targetNick) : nullptr;
    if (target == nullptr || level < 0 || level > kOwnerLevel) {
        return std::nullopt;
    }
    const int power = powerIn(*room, who);
    // Anybody may step down; raising and lowering others needs more than both levels.
    const bool selfDemotion = target->key == names::key(who.nick) && level < target->level;
    // With power 8 a user may raise a 3 to 7, but not to 8, and may not touch another 8. An owner
    // can therefore give at most 8, and only a server admin's 10 can give 9. Equal rank also stops
    // ordinary members from raising themselves.
    if (!selfDemotion && (power <= target->level || level >= power)) {
        return std::nullopt;
    }
    target->level = level;
    return target->nick;
}

bool RoomBook::moderate(const QString& name, const RoomVisitor& who, const RoomVisitor& target,
                        Moderation action, const QString& stamp) {
    Room* room = findMutable(name);
    if (room == nullptr) {
        return false;
    }
    // A target outside the room counts as level 0, so banning someone absent takes a power of at
    // least 1.
    Member* member = memberOf(*room, target.nick);
    const int targetLevel = member != nullptr ? member->level : 0;
    const int power = powerIn(*room, who);
    // Only a ban reaches a user outside the room: it keeps the user from coming in.
    if (power < 1 || power <= targetLevel || (member == nullptr && action != Moderation::Ban)) {
        return false;
    }
    // The check above lets a missing member through only for a ban, so the mute branch may use the
    // pointer. A ban only records the entry; a target who is inside stays a member until leave is
    // called.
    if (action == Moderation::Ban) {
        room->bans.append(Ban{target.nick, who.nick, stamp, target.address});
    } else if (action != Moderation::Kick) {
        member->muted = action == Moderation::Mute;
    }
    return true;
}

int RoomBook::deban(const QString& name, const RoomVisitor& who, const QString& addressOrNick) {
    Room* room = findMutable(name);
    // Empty text is refused because it would match every ban recorded without an address.
    if (room == nullptr || powerIn(*room, who) < 1 || addressOrNick.isEmpty()) {
        return 0;
    }
    // The nickname is accepted too, since on loopback all bans share one address.
    return int(room->bans.removeIf([&addressOrNick](const Ban& ban) {
        return ban.address == addressOrNick || names::key(ban.nick) == names::key(addressOrNick);
    }));
}

QList<RoomSummary> RoomBook::visibleRooms() const {
    QList<RoomSummary> result;
    for (const Room& room : rooms_) {
        if (!room.hidden) {
            result << RoomSummary{room.name, room.owner, room.topic, room.homePage,
                                  int(room.members.size())};
        }
    }
    // The hash yields rooms in no useful order, so they are sorted by name without regard to case.
    std::sort(result.begin(), result.end(), [](const RoomSummary& a, const RoomSummary& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return result;
}

QStringList RoomBook::visibleRoomsOf(const QString& nick) const {
    QStringList result;
    for (const QString& roomKey : joined_.value(names::key(nick))) {
        const auto it = rooms_.constFind(roomKey);
        if (it != rooms_.constEnd() && !it->hidden) {
            result << it->name;
        }
    }
    return result;
}

QStringList RoomBook::roomsShownTo(const QString& subject, const RoomVisitor& viewer) const {
    QStringList result;
    for (const QString& roomKey : joined_.value(names::key(subject))) {
        const auto it = rooms_.constFind(roomKey);
        if (it == rooms_.constEnd()) {
            continue;
        }
        // Users asking about themselves see all their rooms, hidden ones included, because they
        // are members of each.
        const bool shared = memberOf(*it, viewer.nick) != nullptr;
        if (!it->hidden || shared || serverlevel::isOperator(viewer.serverLevel)) {
            result << it->name;
        }
    }
    return result;
}
