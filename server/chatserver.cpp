/*
 * Runs the life of a chat connection, from the listening port to the cleanup after it closes. A
 * new socket gets a Connection and a Peer, stored together in peers_; its lines go through onLine
 * to the handshake until the login and to dispatch afterwards. Logged-in peers are also found
 * through byNick_ and bySession_, which hold plain pointers into peers_, so onClosed must clear
 * both before it erases the peer. Timers drop connections that do not log in in time or fall
 * silent later. The remaining methods answer queries about users and rooms and send server-wide
 * lines.
 */
#include "chatserver.h"

#include "chatcodes.h"
#include "chatpeer.h"
#include "listener.h"
#include "passwordworker.h"
#include "names.h"
#include "store.h"
#include "tlslistener.h"

#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

ChatServer::ChatServer(const ServerConfig& config, Store* store, QObject* parent)
    : QObject(parent),
      config_(config),
      store_(store),
      passwords_(new PasswordWorker(config.passwordThreads, config.maxQueuedPasswordChecks, this)),
      loginGuard_({config.maxPasswordChecksPerAddress, config.maxLoginFailuresPerAddress,
                   config.maxLoginFailuresPerNick, config.loginFailureWindowSec}),
      rooms_(config.roomCapacity, config.maxRoomsPerUser),
      serverBans_(config.harshKickBanSeconds),
      startedAt_(QDateTime::currentDateTime()) {
    for (const QString& name : config_.permanentRooms) {
        rooms_.addPermanent(name);
    }
    // A sixth of the limit between looks: a silent client goes within 7/6 of it.
    silenceSweep_.setInterval(qMax(1, config_.chatSilenceTimeoutMs / 6));
    // With a limit of 60000 ms this fires every 10000 ms. The lower bound of 1 matters for tiny
    // limits, since a QTimer with interval 0 fires on every pass of the event loop.
    connect(&silenceSweep_, &QTimer::timeout, this, &ChatServer::dropSilentPeers);
    silenceSweep_.start();
}

// Looks at logged-in peers only; the others are covered by the login timer set in onNewConnection.
void ChatServer::dropSilentPeers() {
    std::vector<Connection*> silent;
    for (const auto& [conn, peer] : peers_) {
        if (peer->loggedIn() && peer->heard.hasExpired(config_.chatSilenceTimeoutMs)) {
            silent.push_back(peer->conn);
        }
    }
    // Aborting may lead straight to onClosed, which erases from peers_, so it waits until the walk
    // over the map is done. The pointers stay valid because onClosed deletes connections through
    // deleteLater.
    for (Connection* conn : silent) {
        conn->abort();
    }
}

ChatServer::~ChatServer() {
    // Connections are children of this object; forget them before they go so that no
    // handler runs on a half-destroyed server.
    for (auto& entry : peers_) {
        // Members such as peers_ are destroyed before QObject's destructor deletes the child
        // connections, so a closed signal sent in between would reach a peer that no longer
        // exists.
        entry.second->conn->disconnect(this);
    }
}

quint16 ChatServer::listen(const QHostAddress& address, quint16 port, QString* error) {
    return startListening(new Listener(
                              config_.acceptRetryMs, [this] { ++acceptFailures_; }, this),
                          address, port, error);
}

quint16 ChatServer::listenTls(const QHostAddress& address, quint16 port,
                              const QSslConfiguration& tls, QString* error) {
    if (!QSslSocket::supportsSsl()) {
        if (error != nullptr) {
            *error = QStringLiteral("this Qt has no TLS support");
        }
        return 0;
    }
    auto* listener = new TlsListener(
        tls, config_.tlsHandshakeTimeoutMs, config_.acceptRetryMs, [this] { ++acceptFailures_; },
        this);
    const quint16 bound = startListening(listener, address, port, error);
    // startListening has already deleted a listener that failed, so keeping it here would leave
    // handshakingCount with a dangling pointer.
    if (bound != 0) {
        tlsListeners_ << listener;
    }
    return bound;
}

// Takes over the listener: it is kept in listeners_ when the port opens and deleted when it does
// not. The error text has to be read before the deletion.
quint16 ChatServer::startListening(Listener* listener, const QHostAddress& address, quint16 port,
                                   QString* error) {
    if (!listener->open(address, port)) {
        if (error != nullptr) {
            *error = listener->errorString();
        }
        delete listener;
        return 0;
    }
    connect(listener, &QTcpServer::newConnection, this,
            [this, listener] { onNewConnection(listener); });
    listeners_ << listener;
    // Asks the socket rather than returning the argument: for port 0 the system picks the number.
    return listener->serverPort();
}

int ChatServer::handshakingCount() const {
    int count = 0;
    for (const TlsListener* listener : tlsListeners_) {
        count += listener->handshaking();
    }
    return count;
}

void ChatServer::onNewConnection(QTcpServer* listener) {
    // One newConnection signal may stand for several waiting sockets, so the queue is emptied each
    // time.
    while (QTcpSocket* socket = listener->nextPendingConnection()) {
        Connection::Limits limits;
        limits.maxLineLength = config_.maxLineLength;
        limits.maxPendingOutput = config_.maxPendingOutput;
        limits.slowReaderGraceMs = config_.slowReaderGraceMs;
        limits.maxQueuedOutput = config_.maxQueuedOutput;
        limits.floodLinesPerSecond = config_.floodLinesPerSecond;
        auto* conn = new Connection(socket, limits, this);
        auto peer = std::make_unique<Peer>();
        peer->conn = conn;
        peer->idle.start();
        peer->heard.start();
        peer->ignored = NickList(config_.maxIgnored);
        peer->friends = NickList(config_.maxFriends);
        // The peer lives on the heap, so this pointer outlasts the move into the map and later
        // rehashing. It is valid until onClosed erases the entry.
        Peer* raw = peer.get();
        // Stored before the signals are connected and before a possible refusal, because onClosed
        // expects to find the entry.
        peers_.emplace(conn, std::move(peer));
        connect(conn, &Connection::lineReceived, this,
                [this, raw](const QString& line) { onLine(raw, line); });
        connect(conn, &Connection::closed, this, [this, raw] { onClosed(raw); });
        // The new connection is already counted: with maxClients at 100 the hundredth gets in and
        // the next is refused. TLS sockets still in their handshake take up places too.
        if (int(peers_.size()) + handshakingCount() > config_.maxClients) {
            // Full: the client is told to try again, which it does on its own.
            refuse(raw, code::refusal::kServerFull);
            continue;
        }
        conn->sendLine(QString(code::kGreeting));
        // With conn as context the timer dies with the connection. It looks the peer up again
        // instead of capturing it, since the peer is erased before the connection is deleted.
        QTimer::singleShot(config_.loginTimeoutMs, conn, [this, conn] {
            const auto it = peers_.find(conn);
            if (it != peers_.end() && !it->second->loggedIn()) {
                conn->abort();
            }
        });
    }
}

void ChatServer::onLine(Peer* peer, const QString& line) {
    // After a refusal or quit, lines may still arrive on the closing connection; they are dropped
    // here. Empty lines are dropped too and do not count as a sign of life.
    if (line.isEmpty() || !peer->conn->isOpen()) {
        return;
    }
    peer->heard.start();
    const QChar lead = line.at(0);
    const QString rest = line.mid(1);
    if (!peer->loggedIn()) {
        handleHandshake(peer, lead, rest);
        return;
    }
    dispatch(peer, lead, rest);
}

void ChatServer::onClosed(Peer* peer) {
    // The flag is shared with a queued password check, which can then be skipped although the peer
    // is about to go.
    peer->cancel->store(true);
    // A peer that never logged in must not touch the registry: its nickname may belong to another
    // user who is online.
    if (peer->loggedIn()) {
        for (const QString& roomName : rooms_.roomsOf(peer->nick)) {
            leaveRoom(peer, roomName);
        }
        // Comes after the rooms are left and before friends are told, so findUser no longer finds
        // the user when the offline notice goes out.
        byNick_.remove(names::key(peer->nick));
        bySession_.remove(peer->sessionId);
        notifyFriendsOf(peer, code::friends::kOffline);
    }
    // Copied out because erasing the entry frees the peer. The connection is deleted later, as
    // this handler runs inside its own signal.
    Connection* conn = peer->conn;
    peers_.erase(conn);
    conn->deleteLater();
}

// Finds logged-in users only, by the normalized key; anybody still in the handshake gives null.
ChatServer::Peer* ChatServer::findUser(const QString& nick) const {
    return byNick_.value(names::key(nick), nullptr);
}

// The list consulted is that of who, so the direction matters: the receiver comes first, the
// sender second.
bool ChatServer::ignores(const Peer* who, const Peer* whom) const {
    return who->ignored.contains(whom->nick);
}

void ChatServer::broadcastToAll(const QString& line, const Peer* from) {
    const QByteArray bytes = Connection::encodeLine(line);
    for (Peer* peer : std::as_const(byNick_)) {
        if (from == nullptr || !ignores(peer, from)) {
            peer->conn->sendEncoded(bytes);
        }
    }
}

OnlineUser ChatServer::describe(const Peer* peer) const {
    OnlineUser user;
    user.nick = peer->nick;
    user.accountId = peer->accountId;
    user.serverLevel = peer->serverLevel;
    user.away = peer->away;
    user.rooms = rooms_.visibleRoomsOf(peer->nick);
    return user;
}

std::optional<OnlineUser> ChatServer::userForSession(const QString& sessionId) const {
    const Peer* peer = bySession_.value(sessionId, nullptr);
    // An empty id never matches, whatever the table holds.
    if (peer == nullptr || sessionId.isEmpty()) {
        return std::nullopt;
    }
    return describe(peer);
}

std::optional<OnlineUser> ChatServer::onlineUser(const QString& nick) const {
    const Peer* peer = findUser(nick);
    if (peer == nullptr) {
        return std::nullopt;
    }
    return describe(peer);
}

QList<OnlineUser> ChatServer::onlineUsers() const {
    QList<OnlineUser> result;
    for (const Peer* peer : byNick_) {
        result << describe(peer);
    }
    // QHash has no stable order, so the list is sorted by nickname without regard to case.
    std::sort(result.begin(), result.end(), [](const OnlineUser& a, const OnlineUser& b) {
        return a.nick.compare(b.nick, Qt::CaseInsensitive) < 0;
    });
    return result;
}

QList<RoomSummary> ChatServer::visibleRooms() const {
    return rooms_.visibleRooms();
}

void ChatServer::announce(const QString& from, const QString& text) {
    // The sender need not be online: findUser then gives null and no ignore list is applied.
    broadcastToAll(code::line(code::kImportant, {from, text}), findUser(from));
}

void ChatServer::applyServerLevel(const QString& nick, int level) {
    // Changes the live session only and does nothing for a user who is offline; acceptLogin reads
    // the level from the store at the next login.
    if (Peer* peer = findUser(nick)) {
        peer->serverLevel = level;
        peer->conn->sendLine(code::kServerLevel + QString::number(level));
    }
}

void ChatServer::dispatch(Peer* peer, QChar lead, const QString& rest) {
    switch (lead.unicode()) {
        case code::kRoom.unicode(): handleRoomLine(peer, rest); return;
        case code::kRoomAction.unicode(): handleRoomAction(peer, rest); return;
        case code::kUser.unicode(): handleUserLine(peer, rest); return;
        case code::kFriend.unicode(): handleFriendLine(peer, rest); return;
        case code::kEcho.unicode(): peer->conn->sendLine(code::kEcho + rest); return;
        case code::kServerInfo.unicode():
            peer->conn->sendLine(code::kServerInfo + serverInfoText());
            return;
        case code::kTime.unicode():
            peer->conn->sendLine(code::kTime + QString::number(QDateTime::currentSecsSinceEpoch()));
            return;
        case code::kUserCount.unicode():
            // Counts logged-in users, so connections still in the handshake are left out.
            peer->conn->sendLine(code::kUserCount + QString::number(onlineCount()));
            return;
        case code::kRoomList.unicode(): sendRoomList(peer); return;
        case code::kAway.unicode(): peer->away = true; return;
        case code::kBack.unicode(): peer->away = false; return;
        case code::kQuit.unicode(): peer->conn->close(); return;
        case code::kImportant.unicode(): importantMessage(peer, rest); return;
        case code::kKick.unicode():
            if (rest.startsWith(code::kKickRequest)) {
                // The request code is a second character after the lead; mid(1) removes it and
                // leaves the nickname. Without that code the line is ignored.
                serverKick(peer, rest.mid(1), false);
            }
            return;
        case code::kHarshKick.unicode():
            if (rest.startsWith(code::kHarshKickRequest)) {
                serverKick(peer, rest.mid(1), true);
            }
            return;
        default: return;  // unknown codes get no answer
    }
}
