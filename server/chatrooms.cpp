// Room lines: joining, leaving, lists, talk and moderation.
#include "chatpeer.h"
#include "names.h"
#include "wirefields.h"

#include <QDateTime>

namespace {
constexpr int kRoomAdminLevel = 8;
constexpr int kOwnerLevel = 9;
constexpr int kServerAdminLevel = 9;
constexpr int kServerAdminPower = 10;  // above every room level

QString notInRoom(const QString& room) {
    return QLatin1Char('v') + room;
}
}  // namespace

ChatServer::Room* ChatServer::roomByName(const QString& name) {
    const auto it = rooms_.find(names::key(name));
    return it == rooms_.end() ? nullptr : &it.value();
}

ChatServer::Member* ChatServer::memberOf(Room& room, const Peer* peer) {
    for (Member& m : room.members) {
        if (m.peer == peer) {
            return &m;
        }
    }
    return nullptr;
}

int ChatServer::powerIn(const Room& room, const Peer* peer) const {
    if (peer->serverLevel >= kServerAdminLevel) {
        return kServerAdminPower;
    }
    for (const Member& m : room.members) {
        if (m.peer == peer) {
            return m.level;
        }
    }
    return 0;
}

bool ChatServer::isBanned(const Room& room, const Peer* peer) const {
    const QHostAddress address = peer->conn->peerAddress();
    for (const BanEntry& ban : room.bans) {
        // On loopback every client shares one address; there the nickname is what is banned.
        if (names::key(ban.nick) == names::key(peer->nick) ||
            (!address.isLoopback() && ban.address == address.toString())) {
            return true;
        }
    }
    return false;
}

void ChatServer::broadcastToRoom(const Room& room, const QString& line, const Peer* from) {
    // Encoded once: every member's queue shares these bytes.
    const QByteArray bytes = Connection::encodeLine(line);
    for (const Member& m : room.members) {
        if (from == nullptr || !ignores(m.peer, from)) {
            m.peer->conn->sendEncoded(bytes);
        }
    }
}

QString ChatServer::userListEntries(const Room& room) const {
    QString entries;
    for (const Member& m : room.members) {
        entries += QString::number(qBound(0, m.level, 9)) +
                   (m.muted ? QLatin1Char('1') : QLatin1Char('0')) + m.peer->nick +
                   QLatin1Char('#');
    }
    return entries;
}

void ChatServer::handleRoomLine(Peer* peer, const QString& rest) {
    const QStringList f = wire::fields(rest);
    const QString roomName = f.value(0);
    const QString sub = f.value(1);
    if (sub == QLatin1String("a")) {
        joinRoom(peer, roomName);
        return;
    }
    if (sub == QLatin1String("j")) {
        sendUserList(peer, roomName, QLatin1Char('j'));
        return;
    }
    Room* room = roomByName(roomName);
    if (room == nullptr || memberOf(*room, peer) == nullptr) {
        if (sub == QLatin1String("A") || sub == QLatin1String("b") || sub == QLatin1String("c")) {
            peer->conn->sendLine(notInRoom(roomName));
        }
        return;
    }
    if (sub == QLatin1String("A")) {
        leaveRoom(peer, names::key(room->name));
    } else if (sub == QLatin1String("b")) {
        sendBanList(peer, *room);
    } else if (sub == QLatin1String("c")) {
        setHidden(peer, *room, f.value(2));
    }
}

void ChatServer::joinRoom(Peer* peer, const QString& roomName) {
    const QString prefix = QLatin1Char('+') + roomName + QLatin1Char('#');
    if (!names::isValidRoomName(roomName)) {
        peer->conn->sendLine(prefix + QLatin1Char('Z'));
        return;
    }
    Room* room = roomByName(roomName);
    if (room != nullptr && memberOf(*room, peer) != nullptr) {
        sendUserList(peer, room->name, QLatin1Char('1'));  // already inside: just refresh
        return;
    }
    if (peer->rooms.size() >= config_.maxRoomsPerUser) {
        peer->conn->sendLine(prefix + QLatin1Char('X'));
        return;
    }
    if (room != nullptr && isBanned(*room, peer)) {
        peer->conn->sendLine(prefix + QLatin1Char('D'));
        return;
    }
    if (room != nullptr && room->members.size() >= config_.roomCapacity) {
        peer->conn->sendLine(prefix + QLatin1Char('E'));
        return;
    }
    int level = 0;
    if (room == nullptr) {
        Room fresh;
        fresh.name = roomName;
        fresh.owner = peer->nick;
        room = &rooms_.insert(names::key(roomName), fresh).value();
        level = kOwnerLevel;
    }
    room->members.append(Member{peer, level, false});
    peer->rooms << names::key(room->name);
    broadcastToRoom(*room, QLatin1Char('+') + room->name + QStringLiteral("#a#") + peer->nick);
    sendUserList(peer, room->name, QLatin1Char('1'));
}

void ChatServer::leaveRoom(Peer* peer, const QString& roomKey) {
    const auto it = rooms_.find(roomKey);
    peer->rooms.removeAll(roomKey);
    if (it == rooms_.end() || memberOf(it.value(), peer) == nullptr) {
        return;
    }
    Room& room = it.value();
    broadcastToRoom(room, QLatin1Char('+') + room.name + QStringLiteral("#A#") + peer->nick);
    room.members.removeIf([peer](const Member& m) { return m.peer == peer; });
    dropRoomIfEmpty(roomKey);
}

void ChatServer::dropRoomIfEmpty(const QString& roomKey) {
    const auto it = rooms_.find(roomKey);
    if (it != rooms_.end() && it->members.isEmpty() && !it->permanent) {
        rooms_.erase(it);
    }
}

void ChatServer::sendUserList(Peer* peer, const QString& roomName, QChar code) {
    Room* room = roomByName(roomName);
    if (room != nullptr && room->hidden && memberOf(*room, peer) == nullptr) {
        room = nullptr;  // a hidden room looks empty from outside
    }
    const QString count = room ? QString::number(room->members.size()) : QStringLiteral("0");
    const QString entries = room ? userListEntries(*room) : QString();
    const QString name = room ? room->name : roomName;
    if (code == QLatin1Char('j')) {
        peer->conn->sendLine(QLatin1Char('+') + name + QStringLiteral("#j#") + count +
                             QLatin1Char('#') + entries);
        return;
    }
    const QString hiddenFlag = room->hidden ? QStringLiteral("1") : QStringLiteral("0");
    peer->conn->sendLine(QLatin1Char('1') + name + QLatin1Char('#') + hiddenFlag +
                         QLatin1Char('#') + count + QLatin1Char('#') + entries);
    peer->conn->sendLine(QLatin1Char('2') + name + QLatin1Char('#') + room->owner +
                         QLatin1Char('#') + room->topic + QLatin1Char('#') + room->homePage);
}

void ChatServer::sendBanList(Peer* peer, Room& room) {
    QStringList entries;
    for (const BanEntry& ban : room.bans) {
        entries << ban.nick + QLatin1Char('#') + ban.op + QLatin1Char('#') + ban.stamp +
                       QLatin1Char('#') + ban.address;
    }
    peer->conn->sendLine(QLatin1Char('+') + room.name + QStringLiteral("#b#") +
                         entries.join(wire::kListSeparator));
}

void ChatServer::setHidden(Peer* peer, Room& room, const QString& flag) {
    if (powerIn(room, peer) < kRoomAdminLevel) {
        return;
    }
    room.hidden = flag == QLatin1String("1");
    broadcastToRoom(room, QLatin1Char('+') + room.name + QStringLiteral("#c#") + peer->nick +
                              QLatin1Char('#') +
                              (room.hidden ? QLatin1Char('1') : QLatin1Char('0')));
}

namespace {
QString roomListEntry(const RoomSummary& room) {
    const QString highlight = room.users > 0 ? QStringLiteral("1") : QStringLiteral("0");
    return QStringList{room.name,    QString::number(room.users), highlight, room.owner, room.topic,
                       room.homePage}
        .join(wire::kSeparator);
}
}  // namespace

void ChatServer::sendRoomList(Peer* peer) {
    // The client takes the list as one line and replaces its whole list with each answer, so
    // the list cannot be split over several lines. When all rooms do not fit into the budget,
    // the busiest rooms are listed (still in name order): they are what a visitor looks for.
    QList<RoomSummary> rooms = visibleRooms();
    QList<QString> entries;
    qsizetype length = 1;
    for (const RoomSummary& room : std::as_const(rooms)) {
        entries << roomListEntry(room);
        length += entries.last().size() + 1;
    }
    if (length > config_.maxRoomListBytes) {
        std::stable_sort(
            rooms.begin(), rooms.end(),
            [](const RoomSummary& a, const RoomSummary& b) { return a.users > b.users; });
        QList<RoomSummary> chosen;
        length = 1;
        for (const RoomSummary& room : std::as_const(rooms)) {
            const qsizetype size = roomListEntry(room).size() + 1;
            if (length + size <= config_.maxRoomListBytes) {
                chosen << room;
                length += size;
            }
        }
        std::sort(chosen.begin(), chosen.end(), [](const RoomSummary& a, const RoomSummary& b) {
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
        entries.clear();
        for (const RoomSummary& room : std::as_const(chosen)) {
            entries << roomListEntry(room);
        }
    }
    peer->conn->sendLine(QLatin1Char('l') + wire::kListSeparator +
                         entries.join(wire::kListSeparator));
}

void ChatServer::handleRoomAction(Peer* peer, const QString& rest) {
    const QStringList f = wire::fields(rest);
    const QString roomName = f.value(0);
    const QString sub = f.value(1);
    Room* room = roomByName(roomName);
    if (room == nullptr || memberOf(*room, peer) == nullptr) {
        if (f.size() >= 2) {
            peer->conn->sendLine(notInRoom(roomName));
        }
        return;
    }
    if (sub == QLatin1String("G")) {
        talk(peer, *room, wire::textAfter(rest, 2).value_or(QString()));
    } else if (sub == QLatin1String("o")) {
        changeLevel(peer, *room, f);
    } else if (sub == QLatin1String("d")) {
        debanAddress(peer, *room, f.value(2));
    } else if (sub.size() == 1 && QStringLiteral("BMmD").contains(sub)) {
        moderate(peer, *room, sub.at(0), f.value(2));
    }
}

void ChatServer::talk(Peer* peer, Room& room, const QString& text) {
    const Member* self = memberOf(room, peer);
    if (text.isEmpty() || self == nullptr || self->muted) {
        return;
    }
    peer->idle.restart();
    broadcastToRoom(
        room,
        QLatin1Char('*') + room.name + QStringLiteral("#G#") + peer->nick + QLatin1Char('#') + text,
        peer);
}

void ChatServer::changeLevel(Peer* peer, Room& room, const QStringList& f) {
    bool ok = false;
    const int newLevel = f.value(3).toInt(&ok);
    Member* target = nullptr;
    for (Member& m : room.members) {
        if (names::key(m.peer->nick) == names::key(f.value(2))) {
            target = &m;
        }
    }
    if (!ok || target == nullptr || newLevel < 0 || newLevel > 9) {
        return;
    }
    const int power = powerIn(room, peer);
    const bool selfDemotion = target->peer == peer && newLevel < target->level;
    if (!selfDemotion && (power <= target->level || newLevel >= power)) {
        return;
    }
    target->level = newLevel;
    broadcastToRoom(room, QLatin1Char('*') + room.name + QStringLiteral("#o#") +
                              target->peer->nick + QLatin1Char('#') + peer->nick +
                              QLatin1Char('#') + QString::number(newLevel));
}

void ChatServer::moderate(Peer* peer, Room& room, QChar action, const QString& targetNick) {
    Peer* targetPeer = findUser(targetNick);
    if (targetPeer == nullptr) {
        return;
    }
    Member* target = memberOf(room, targetPeer);
    const int targetLevel = target != nullptr ? target->level : 0;
    const int power = powerIn(room, peer);
    if (power < 1 || power <= targetLevel || (target == nullptr && action != QLatin1Char('D'))) {
        return;
    }
    const QString head = QLatin1Char('*') + room.name + QLatin1Char('#') + action +
                         QLatin1Char('#') + targetPeer->nick + QLatin1Char('#') + peer->nick;
    if (action == QLatin1Char('B')) {
        broadcastToRoom(room, head);
        leaveRoom(targetPeer, names::key(room.name));
        return;
    }
    if (action == QLatin1Char('D')) {
        const QString address = targetPeer->conn->peerAddress().toString();
        room.bans.append(BanEntry{
            targetPeer->nick, peer->nick,
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")), address});
        broadcastToRoom(room, head + QLatin1Char('#') + address);
        return;
    }
    target->muted = action == QLatin1Char('M');
    broadcastToRoom(room, head);
}

void ChatServer::debanAddress(Peer* peer, Room& room, const QString& address) {
    if (powerIn(room, peer) < 1 || address.isEmpty()) {
        return;
    }
    // The nickname is accepted too, since on loopback all bans share one address.
    const auto removed = room.bans.removeIf([&address](const BanEntry& ban) {
        return ban.address == address || names::key(ban.nick) == names::key(address);
    });
    if (removed > 0) {
        broadcastToRoom(room, QLatin1Char('*') + room.name + QStringLiteral("#d#") + address +
                                  QLatin1Char('#') + peer->nick);
    }
}
