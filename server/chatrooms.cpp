// Room lines: joining, leaving, lists, talk and moderation. The rules are the room book's;
// here they become lines.
#include "chatanswers.h"
#include "chatcodes.h"
#include "chatpeer.h"
#include "names.h"
#include "wirefields.h"

#include <QDateTime>

namespace {
// The room name follows the code directly, with no sub-code between them, unlike the lines built
// by the two helpers below.
QString notInRoom(const QString& room) {
    return code::kNotInRoom + room;
}

// Room and sub-code always come first and the extra fields after them, the order in which
// handleRoomLine reads its own fields.
QString roomLine(const QString& room, QChar sub, const QStringList& more = {}) {
    return code::line(code::kRoom, QStringList{room, sub} + more);
}

QString actionLine(const QString& room, QChar sub, const QStringList& more) {
    return code::line(code::kRoomAction, QStringList{room, sub} + more);
}

// Gives nothing for a sub-code outside the table, and handleRoomAction then ignores the line.
// Talk, level and deban are not listed because they are handled before this is asked.
std::optional<RoomBook::Moderation> moderationOf(const QString& sub) {
    using M = RoomBook::Moderation;
    const struct {
        QChar sub;
        M moderation;
    } known[] = {{code::action::kKick, M::Kick},
                 {code::action::kMute, M::Mute},
                 {code::action::kUnmute, M::Unmute},
                 {code::action::kBan, M::Ban}};
    for (const auto& entry : known) {
        if (code::is(sub, entry.sub)) {
            return entry.moderation;
        }
    }
    return std::nullopt;
}
}  // namespace

// Bundles what the room book needs to judge a user: name, server level and address. It is built
// anew for each request, so a level changed by applyServerLevel counts at once.
RoomVisitor ChatServer::visitor(const Peer* peer) const {
    const QHostAddress address = peer->conn->peerAddress();
    return RoomVisitor{peer->nick, peer->serverLevel, address.toString(), address.isLoopback()};
}

void ChatServer::broadcastToRoom(const RoomBook::Room& room, const QString& line,
                                 const Peer* from) {
    // Encoded once: every member's queue shares these bytes.
    const QByteArray bytes = Connection::encodeLine(line);
    for (const RoomBook::Member& m : room.members) {
        // Members are stored by key, not by pointer, so each is looked up among the logged-in
        // users and skipped when not found. With from set, members who ignore that user are left
        // out; without it everybody gets the line.
        const Peer* member = byNick_.value(m.key, nullptr);
        if (member != nullptr && (from == nullptr || !ignores(member, from))) {
            member->conn->sendEncoded(bytes);
        }
    }
}

QString ChatServer::userListEntries(const RoomBook::Room& room) const {
    QString entries;
    for (const RoomBook::Member& m : room.members) {
        // The level is clamped to 0..9 so that it takes exactly one digit and the client can split
        // the entry by position: 12 is shown as 9, and -1 as 0. The last entry ends with a
        // separator too.
        entries += QString::number(qBound(0, m.level, 9)) + code::flag(m.muted) + m.nick +
                   wire::kSeparator;
    }
    return entries;
}

// Joining and listing users work from outside a room; leaving, the ban list and hiding need
// membership. Fields that are absent read as empty strings, so a short line needs no separate
// check.
void ChatServer::handleRoomLine(Peer* peer, const QString& rest) {
    const QStringList f = wire::fields(rest);
    const QString roomName = f.value(0);
    const QString sub = f.value(1);
    if (code::is(sub, code::room::kJoin)) {
        joinRoom(peer, roomName);
        return;
    }
    if (code::is(sub, code::room::kUsers)) {
        sendUserList(peer, roomName, code::room::kUsers);
        return;
    }
    const bool leave = code::is(sub, code::room::kLeave);
    const bool bans = code::is(sub, code::room::kBans);
    const bool hide = code::is(sub, code::room::kHide);
    const RoomBook::Room* room = rooms_.joined(roomName, peer->nick);
    if (room == nullptr) {
        // Only sub-codes known here earn the not-in-room reply; an unknown one stays unanswered,
        // inside a room or out.
        if (leave || bans || hide) {
            peer->conn->sendLine(notInRoom(roomName));
        }
        return;
    }
    if (leave) {
        leaveRoom(peer, room->name);
    } else if (bans) {
        sendBanList(peer, *room);
    } else if (hide) {
        setHidden(peer, room->name, f.value(2));
    }
}

void ChatServer::joinRoom(Peer* peer, const QString& roomName) {
    // A default QChar is null and stands for "no refusal"; Joined and AlreadyInside leave it that
    // way and go on to the user list.
    QChar refusal;
    switch (rooms_.join(roomName, visitor(peer))) {
        case RoomBook::JoinVerdict::InvalidName: refusal = code::room::kInvalidName; break;
        case RoomBook::JoinVerdict::TooManyRooms: refusal = code::room::kTooManyRooms; break;
        case RoomBook::JoinVerdict::Banned: refusal = code::room::kBanned; break;
        case RoomBook::JoinVerdict::Full: refusal = code::room::kFull; break;
        case RoomBook::JoinVerdict::AlreadyInside: break;  // just a refresh of the list
        case RoomBook::JoinVerdict::Joined: {
            const RoomBook::Room* room = rooms_.find(roomName);
            // Sent after the join, so the newcomer is already a member and receives the line as
            // well.
            broadcastToRoom(*room, roomLine(room->name, code::room::kJoin, {peer->nick}));
            break;
        }
    }
    if (!refusal.isNull()) {
        peer->conn->sendLine(roomLine(roomName, refusal));
        return;
    }
    // Uses the room's own spelling of the name, which may differ from what the client typed.
    sendUserList(peer, rooms_.find(roomName)->name, code::kRoomUsers);
}

void ChatServer::leaveRoom(Peer* peer, QString roomName) {
    // The leaver hears of it too: that is how the client closes the room's window.
    if (const RoomBook::Room* room = rooms_.joined(roomName, peer->nick)) {
        broadcastToRoom(*room, roomLine(room->name, code::room::kLeave, {peer->nick}));
    }
    // Must come last: once the leaver is out, the broadcast above would miss him, and the room
    // itself may be gone.
    rooms_.leave(roomName, peer->nick);
}

// The lead picks the form. kUsers answers a request with one line, and a room that is absent or
// hidden gives a count of 0 under the requested name. Any other lead sends the two lines of a join
// and reads the room directly, so the caller must be a member of an existing room, as joinRoom
// ensures.
void ChatServer::sendUserList(Peer* peer, const QString& roomName, QChar lead) {
    const RoomBook::Room* room = rooms_.find(roomName);
    if (room != nullptr && room->hidden && rooms_.joined(roomName, peer->nick) == nullptr) {
        room = nullptr;  // a hidden room looks empty from outside
    }
    const QString count = room ? QString::number(room->members.size()) : QStringLiteral("0");
    const QString entries = room ? userListEntries(*room) : QString();
    const QString name = room ? room->name : roomName;
    if (lead == code::room::kUsers) {
        peer->conn->sendLine(roomLine(name, code::room::kUsers, {count, entries}));
        return;
    }
    peer->conn->sendLine(
        code::line(code::kRoomUsers, {name, code::flag(room->hidden), count, entries}));
    peer->conn->sendLine(
        code::line(code::kRoomInfo, {name, room->owner, room->topic, room->homePage}));
}

void ChatServer::sendBanList(Peer* peer, const RoomBook::Room& room) {
    QStringList entries;
    for (const RoomBook::Ban& ban : room.bans) {
        // Two levels of separators: one between the four parts of a ban, another between bans. A
        // room without bans gives an empty last field.
        entries << QStringList{ban.nick, ban.op, ban.stamp, ban.address}.join(wire::kSeparator);
    }
    peer->conn->sendLine(
        roomLine(room.name, code::room::kBans, {entries.join(wire::kListSeparator)}));
}

void ChatServer::setHidden(Peer* peer, const QString& roomName, const QString& flag) {
    // Anything but the exact "true" flag, a missing field included, means show the room.
    const bool hidden = flag == code::flag(true);
    // The room book decides whether this visitor may change it; a refusal is silent.
    if (rooms_.setHidden(roomName, visitor(peer), hidden)) {
        const RoomBook::Room* room = rooms_.find(roomName);
        broadcastToRoom(*room,
                        roomLine(room->name, code::room::kHide, {peer->nick, code::flag(hidden)}));
    }
}

void ChatServer::sendRoomList(Peer* peer) {
    // Holds only rooms visible to everybody, and maxRoomListBytes limits the answer's size.
    const QStringList entries = answers::roomListEntries(visibleRooms(), config_.maxRoomListBytes);
    peer->conn->sendLine(QString(code::kRoomList) + wire::kListSeparator +
                         entries.join(wire::kListSeparator));
}

void ChatServer::handleRoomAction(Peer* peer, const QString& rest) {
    const QStringList f = wire::fields(rest);
    const QString roomName = f.value(0);
    const QString sub = f.value(1);
    const RoomBook::Room* room = rooms_.joined(roomName, peer->nick);
    if (room == nullptr) {
        // A line without even a sub-code gets no reply; from two fields on, an outsider is told
        // that he is not in the room.
        if (f.size() >= 2) {
            peer->conn->sendLine(notInRoom(roomName));
        }
        return;
    }
    if (code::is(sub, code::action::kTalk)) {
        // The message is cut from the raw line, not taken from f.value(2), which would hold just
        // one field of a text that contains separators.
        talk(peer, *room, wire::textAfter(rest, 2).value_or(QString()));
    } else if (code::is(sub, code::action::kLevel)) {
        bool ok = false;
        const int level = f.value(3).toInt(&ok);
        // The fields are room, sub-code, nickname, level. A level that does not parse is passed as
        // -1, because toInt alone would yield 0, which could pass for a real level: "5" gives 5,
        // "x" gives -1.
        changeLevel(peer, *room, f.value(2), ok ? level : -1);
    } else if (code::is(sub, code::action::kDeban)) {
        debanAddress(peer, *room, f.value(2));
    } else if (const auto moderation = moderationOf(sub)) {
        moderate(peer, *room, *moderation, sub.at(0), f.value(2));
    }
}

void ChatServer::talk(Peer* peer, const RoomBook::Room& room, const QString& text) {
    if (text.isEmpty() || !rooms_.mayTalk(room.name, peer->nick)) {
        return;
    }
    // Only talk that is really sent ends the idle time; empty or forbidden text returned above.
    peer->idle.restart();
    broadcastToRoom(room, actionLine(room.name, code::action::kTalk, {peer->nick, text}), peer);
}

void ChatServer::changeLevel(Peer* peer, const RoomBook::Room& room, const QString& targetNick,
                             int level) {
    // The room book checks the rights and gives back the target's name for the line, or nothing
    // when the change is refused.
    if (const auto target = rooms_.changeLevel(room.name, visitor(peer), targetNick, level)) {
        broadcastToRoom(room, actionLine(room.name, code::action::kLevel,
                                         {*target, peer->nick, QString::number(level)}));
    }
}

void ChatServer::moderate(Peer* peer, const RoomBook::Room& room, RoomBook::Moderation moderation,
                          QChar sub, const QString& targetNick) {
    // The target must be logged in, since his level and address are needed for the decision;
    // otherwise the request ends without a reply.
    const Peer* targetPeer = findUser(targetNick);
    if (targetPeer == nullptr) {
        return;
    }
    const RoomVisitor target = visitor(targetPeer);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    if (!rooms_.moderate(room.name, visitor(peer), target, moderation, stamp)) {
        return;
    }
    QString line = actionLine(room.name, sub, {target.nick, peer->nick});
    if (moderation == RoomBook::Moderation::Ban) {
        // Only a ban line carries the target's address as an extra last field.
        line += wire::kSeparator + target.address;
    }
    broadcastToRoom(room, line);
    if (moderation == RoomBook::Moderation::Kick) {
        // The kick is announced first, while the target is still a member, so he sees both the
        // kick and the leave line that follows.
        leaveRoom(findUser(targetNick), room.name);
    }
}

void ChatServer::debanAddress(Peer* peer, const RoomBook::Room& room, const QString& address) {
    // The result is the number of bans lifted; with 0 the room hears nothing.
    if (rooms_.deban(room.name, visitor(peer), address) > 0) {
        broadcastToRoom(room, actionLine(room.name, code::action::kDeban, {address, peer->nick}));
    }
}
