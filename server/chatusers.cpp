// User lines: private messages, whois, ignore, friends, server kicks, important messages.
#include "chatanswers.h"
#include "chatcodes.h"
#include "chatpeer.h"
#include "names.h"
#include "serverlevel.h"
#include "store.h"
#include "wirefields.h"

#include <limits>

namespace {
// Builds a friend line as the friend code, one sub character and the rest with no separator
// between them, the same layout handleFriendLine reads.
QString friendLine(QChar sub, const QString& rest) {
    return QString(code::kFriend) + sub + rest;
}
}  // namespace

// Splits a user line into nick, sub code and text. The third part is the message for private and
// special lines, but for whois and ignore it is a tag that goes back to the client with the
// answer. An unknown sub code gets no answer.
void ChatServer::handleUserLine(Peer* peer, const QString& rest) {
    const QStringList f = wire::fields(rest);
    const QString nick = f.value(0);
    const QString sub = f.value(1);
    const std::optional<QString> text = wire::textAfter(rest, 2);
    if (!text) {
        return;  // every user line carries its text or tag field
    }
    if (code::is(sub, code::user::kPrivate) || code::is(sub, code::user::kSpecial)) {
        privateMessage(peer, nick, *text, sub.at(0));
    } else if (code::is(sub, code::user::kWhois)) {
        whois(peer, nick, *text);
    } else if (code::is(sub, code::user::kIgnore) || code::is(sub, code::user::kUnignore)) {
        setIgnored(peer, nick, *text, code::is(sub, code::user::kIgnore));
    }
}

// Checks run in a fixed order: an unknown nick is answered even when the text is empty, while an
// empty text to a known user is dropped silently and does not count as activity.
void ChatServer::privateMessage(Peer* peer, const QString& nick, const QString& text, QChar kind) {
    const bool isPrivate = kind == code::user::kPrivate;
    // Sent along in the error and away lines, so the client can tell which kind of message they
    // belong to.
    const QString source = isPrivate ? code::user::kFailedPrivate : code::user::kSpecial;
    Peer* target = findUser(nick);
    if (target == nullptr) {
        peer->conn->sendLine(code::line(code::kNoSuchUser, {nick, source}));
        return;
    }
    if (text.isEmpty()) {
        return;
    }
    // Restarted before the ignore test, so writing to someone who ignores the sender still resets
    // the idle time that whois reports.
    peer->idle.restart();
    // An ignoring user gets nothing; the sender is not told, so ignoring stays private.
    if (!ignores(target, peer)) {
        target->conn->sendLine(code::line(code::kUser, {peer->nick, kind, text}));
    }
    // Special messages end here: their sender gets neither an away notice nor an echo.
    if (!isPrivate) {
        return;
    }
    if (target->away) {
        peer->conn->sendLine(code::line(code::kAway, {target->nick, source}));
    }
    // The echo does not depend on the ignore test above; if it did, a missing echo would tell the
    // sender about being ignored. It names the target in the target's own spelling, not as the
    // sender typed it.
    peer->conn->sendLine(code::line(code::kUser, {target->nick, code::user::kEchoed, text}));
}

// The flag handed on is true when users look at themselves or when the viewer has operator level;
// answers::addressShownTo makes the displayed text from the address and that flag.
QString ChatServer::addressShownTo(const Peer* viewer, const Peer* subject) const {
    return answers::addressShownTo(
        subject->conn->peerAddress().toString(),
        viewer == subject || serverlevel::isOperator(viewer->serverLevel));
}

// Answers with one line whose fields are read by position, so their order is part of the protocol.
// The tag goes back unchanged, and the target may be the asking user.
void ChatServer::whois(Peer* peer, const QString& nick, const QString& tag) {
    const Peer* target = findUser(nick);
    if (target == nullptr) {
        peer->conn->sendLine(code::line(code::kNoSuchUser, {nick, code::user::kWhois}));
        return;
    }
    // The idle time is capped to fit a signed 32-bit number, about 24.8 days in milliseconds: 30
    // idle days are 2592000000 ms and are sent as 2147483647.
    const qint64 idleMs = qMin<qint64>(target->idle.elapsed(), std::numeric_limits<qint32>::max());
    // The room list depends on who asks: it is filtered for the asking peer, so two users can get
    // different answers about the same target.
    const QStringList rooms = rooms_.roomsShownTo(target->nick, visitor(peer));
    const QString client =
        target->clientName.isEmpty() ? QStringLiteral("unbekannt") : target->clientName;
    // The two ignore flags run in opposite directions: first whether the asker ignores the target,
    // then whether the target ignores the asker. The rooms stand last because their number varies.
    const QStringList fieldsOut = {target->nick,
                                   code::user::kWhois,
                                   tag,
                                   addressShownTo(peer, target),
                                   QString::number(idleMs),
                                   client,
                                   code::flag(target->away),
                                   code::flag(target->accountId != 0),
                                   QString::number(target->serverLevel),
                                   code::flag(ignores(peer, target)),
                                   code::flag(ignores(target, peer)),
                                   rooms.join(wire::kSeparator)};
    peer->conn->sendLine(code::line(code::kUser, fieldsOut));
}

// The nick is not looked up among the online users, so someone who is offline can be ignored too.
// Success is confirmed with the nick as sent and the client's tag.
void ChatServer::setIgnored(Peer* peer, const QString& nick, const QString& tag, bool ignore) {
    // A refused request gets no answer.
    if (!NickList::accepts(nick)) {
        return;
    }
    if (ignore) {
        // Only Refused stops here; every other result of add is confirmed to the client.
        if (peer->ignored.add(nick) == NickList::Added::Refused) {
            return;
        }
    } else {
        // The result of remove is not looked at, so taking off a nick that was not on the list is
        // confirmed as well.
        peer->ignored.remove(nick);
    }
    const QChar sub = ignore ? code::user::kIgnore : code::user::kUnignore;
    peer->conn->sendLine(code::line(code::kUser, {nick, sub, tag}));
}

// The first character is the sub code and everything after it the nick. An empty line gives a null
// QChar, because at(0) must not be called on an empty string.
void ChatServer::handleFriendLine(Peer* peer, const QString& rest) {
    const QChar sub = rest.isEmpty() ? QChar() : rest.at(0);
    const QString nick = rest.mid(1);
    // Handled before the nick check, since a list request needs no nick.
    if (sub == code::friends::kList) {
        sendFriendsList(peer);
        return;
    }
    if (!NickList::accepts(nick)) {
        return;
    }
    if (sub == code::friends::kAdd) {
        // Anything but Yes ends the request, so the store and the online notice below follow only
        // a new entry.
        if (peer->friends.add(nick) != NickList::Added::Yes) {
            return;
        }
        // Without an account, id 0, the change stays in the peer's own list and is not stored.
        if (peer->accountId != 0) {
            store_->addFriend(peer->accountId, nick);
        }
        // A friend who is already online is reported at once, as the client would otherwise hear
        // of them only at their next change.
        if (const Peer* friendPeer = findUser(nick)) {
            peer->conn->sendLine(friendLine(code::friends::kOnline, friendPeer->nick));
        }
    } else if (sub == code::friends::kRemove) {
        // The store is told to remove the nick even if the list in memory did not hold it; only
        // the notice below depends on removed.
        const bool removed = peer->friends.remove(nick);
        if (peer->accountId != 0) {
            store_->removeFriend(peer->accountId, nick);
        }
        // Sent although the user is still online: once off the list, that user is skipped by
        // notifyFriendsOf for this peer.
        if (removed && findUser(nick) != nullptr) {
            peer->conn->sendLine(friendLine(code::friends::kOffline, findUser(nick)->nick));
        }
    }
}

// Each entry is the online flag, the away flag and the nick, joined without separators. Online
// friends appear in their own current spelling, offline ones as stored in the list with the away
// flag unset.
void ChatServer::sendFriendsList(Peer* peer) {
    QStringList entries;
    for (const QString& nick : peer->friends.nicks()) {
        const Peer* online = findUser(nick);
        const bool isOnline = online != nullptr;
        entries << code::flag(isOnline) + code::flag(isOnline && online->away) +
                       (isOnline ? online->nick : nick);
    }
    peer->conn->sendLine(friendLine(code::friends::kList, entries.join(wire::kSeparator)));
}

// Friend lists are held by those who made them, so finding who lists this peer means going through
// all online users. The line is built once for all receivers, and the peer never gets its own
// notice.
void ChatServer::notifyFriendsOf(const Peer* peer, QChar sub) {
    const QString line = friendLine(sub, peer->nick);
    for (Peer* other : std::as_const(byNick_)) {
        if (other != peer && other->friends.contains(peer->nick)) {
            other->conn->sendLine(line);
        }
    }
}

// An unknown nick or too low a level ends the request without an answer. A harsh kick also bans
// the nick and address before the connection closes.
void ChatServer::serverKick(Peer* peer, const QString& nick, bool harsh) {
    Peer* target = findUser(nick);
    if (target == nullptr || !serverlevel::mayKick(peer->serverLevel, target->serverLevel, harsh)) {
        return;
    }
    if (harsh) {
        const QHostAddress address = target->conn->peerAddress();
        serverBans_.ban(target->nick, address.toString(), address.isLoopback(),
                        QDateTime::currentDateTime());
    }
    // Must come before close(), because sendLine drops everything once the connection is no longer
    // open; close() then still delivers this line.
    target->conn->sendLine(
        code::line(code::kKick, {peer->nick, QString::number(peer->serverLevel)}));
    target->conn->close();
}

// Requests from anyone below admin level and empty texts are dropped without an answer.
void ChatServer::importantMessage(Peer* peer, const QString& text) {
    if (!serverlevel::isAdmin(peer->serverLevel) || text.isEmpty()) {
        return;
    }
    announce(peer->nick, text);
}

// Each arg call fills the lowest-numbered marker left, so the calls must stay in the order user
// count, room count, start time.
QString ChatServer::serverInfoText() const {
    return QStringLiteral(
               "quorvixd Entwicklungsserver - %1 Benutzer online, %2 R\u00e4ume, "
               "gestartet am %3")
        .arg(onlineCount())
        .arg(rooms_.roomCount())
        .arg(startedAt_.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
}
