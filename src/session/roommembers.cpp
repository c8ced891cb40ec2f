/*
 * Holds room members in arrival order and emits a signal once a change is stored, so a slot
 * already reads the new list. Changes look a name up exactly, while level() and the room book
 * ignore letter case.
 */
#include "session/roommembers.h"

namespace {

// Keeps stored levels at 0 or above, so the -1 from level() can only mean that the name was not
// found.
qint16 storedLevel(qint16 level) {
    return level < 0 ? qint16(0) : level;
}

QString roomKey(const QString& room) {
    return room.toLower();
}

}  // namespace

void RoomMembers::add(const QString& name, qint16 level) {
    if (name.isEmpty()) {
        return;
    }
    members_.append({name, storedLevel(level)});
    emit added(name, storedLevel(level));
}

qsizetype RoomMembers::indexOfExact(const QString& name) const {
    for (qsizetype i = 0; i < members_.size(); ++i) {
        if (members_.at(i).name == name) {
            return i;
        }
    }
    return -1;
}

void RoomMembers::remove(const QString& name) {
    const qsizetype index = indexOfExact(name);
    if (index < 0) {
        return;
    }
    // With a name listed twice, one entry goes and the other stays.
    members_.removeAt(index);
    emit removed(name);
}

void RoomMembers::setLevel(const QString& name, qint16 level) {
    const qsizetype index = indexOfExact(name);
    if (index < 0) {
        return;
    }
    members_[index].level = storedLevel(level);
    emit levelChanged(name, storedLevel(level));
}

// Emits one wasReset instead of added for each user, so listeners must read the list again.
void RoomMembers::reset(const QList<ChannelUser>& users) {
    members_.clear();
    members_.reserve(users.size());
    for (const ChannelUser& user : users) {
        if (!user.nickName.isEmpty()) {
            members_.append({user.nickName, storedLevel(user.level)});
        }
    }
    emit wasReset();
}

qint16 RoomMembers::level(const QString& name) const {
    // Lower-cased as the user list compares its keys, so both agree on every name.
    const QString key = name.toLower();
    for (const Member& member : members_) {
        if (member.name.toLower() == key) {
            return member.level;
        }
    }
    return -1;
}

QStringList RoomMembers::names() const {
    QStringList out;
    out.reserve(members_.size());
    for (const Member& member : members_) {
        out << member.name;
    }
    return out;
}

RoomMembers& RoomMembersBook::of(const QString& room) {
    // operator[] inserts a null pointer for a new key, which is filled just below; find() leaves
    // the map as it is.
    std::unique_ptr<RoomMembers>& entry = rooms_[roomKey(room)];
    if (!entry) {
        entry = std::make_unique<RoomMembers>();
    }
    return *entry;
}

const RoomMembers* RoomMembersBook::find(const QString& room) const {
    const auto it = rooms_.find(roomKey(room));
    return it == rooms_.end() ? nullptr : it->second.get();
}

// Destroys the RoomMembers too, so references from of() and pointers from find() end here.
void RoomMembersBook::drop(const QString& room) {
    rooms_.erase(roomKey(room));
}
