#pragma once

#include "loginguard.h"
#include "chatview.h"
#include "roombook.h"
#include "serverbans.h"
#include "serverconfig.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <unordered_map>

class Connection;
class Listener;
class PasswordWorker;
class QSslConfiguration;
class QTcpServer;
class Store;
class TlsListener;

// The chat side of quorvixd: accepts connections on any number of ports, drives the login
// handshake and carries out every command of a logged-in user. Runs on one thread; all
// state changes happen in handlers of whole lines.
class ChatServer : public QObject, public ChatView {
    Q_OBJECT

public:
    ChatServer(const ServerConfig& config, Store* store, QObject* parent = nullptr);
    ~ChatServer() override;

    // The port actually bound (useful with 0), or 0 when the address cannot be bound.
    quint16 listen(const QHostAddress& address, quint16 port, QString* error = nullptr);
    // Like listen, for clients that speak TLS: a connection joins the chat once its handshake
    // has succeeded, and is closed when it fails or takes longer than the handshake time-out.
    quint16 listenTls(const QHostAddress& address, quint16 port, const QSslConfiguration& tls,
                      QString* error = nullptr);
    int onlineCount() const { return int(byNick_.size()); }
    int connectionCount() const { return int(peers_.size()); }
    // Connections on TLS ports still in their handshake; they count towards max-clients.
    int handshakingCount() const;
    int acceptFailures() const { return acceptFailures_; }

    std::optional<OnlineUser> userForSession(const QString& sessionId) const override;
    std::optional<OnlineUser> onlineUser(const QString& nick) const override;
    QList<OnlineUser> onlineUsers() const override;
    QList<RoomSummary> visibleRooms() const override;
    void announce(const QString& from, const QString& text) override;
    void applyServerLevel(const QString& nick, int level) override;

private:
    struct Peer;

    // chatserver.cpp: connections and the user registry
    quint16 startListening(Listener* listener, const QHostAddress& address, quint16 port,
                           QString* error);
    void onNewConnection(QTcpServer* listener);
    void onLine(Peer* peer, const QString& line);
    void onClosed(Peer* peer);
    void dropSilentPeers();
    void dispatch(Peer* peer, QChar lead, const QString& rest);
    Peer* findUser(const QString& nick) const;
    OnlineUser describe(const Peer* peer) const;
    void broadcastToAll(const QString& line, const Peer* from);
    bool ignores(const Peer* who, const Peer* whom) const;

    // chatlogin.cpp: the handshake
    void handleHandshake(Peer* peer, QChar lead, const QString& rest);
    void onNicknameGiven(Peer* peer, const QString& nick);
    void onPasswordGiven(Peer* peer, const QString& password);
    void onPasswordChecked(Peer* peer, bool valid);
    void sendChallenge(Peer* peer);
    void onChallengeAnswer(Peer* peer, const QString& answer);
    void acceptLogin(Peer* peer);
    void refuse(Peer* peer, QChar reason);

    // chatrooms.cpp: "+" and "*" lines
    void handleRoomLine(Peer* peer, const QString& rest);
    void handleRoomAction(Peer* peer, const QString& rest);
    void joinRoom(Peer* peer, const QString& roomName);
    // By value: the name may belong to the room that leaving removes.
    void leaveRoom(Peer* peer, QString roomName);
    void sendUserList(Peer* peer, const QString& roomName, QChar lead);
    void sendBanList(Peer* peer, const RoomBook::Room& room);
    void setHidden(Peer* peer, const QString& roomName, const QString& flag);
    void talk(Peer* peer, const RoomBook::Room& room, const QString& text);
    void changeLevel(Peer* peer, const RoomBook::Room& room, const QString& targetNick, int level);
    void moderate(Peer* peer, const RoomBook::Room& room, RoomBook::Moderation moderation,
                  QChar sub, const QString& targetNick);
    void debanAddress(Peer* peer, const RoomBook::Room& room, const QString& address);
    void sendRoomList(Peer* peer);
    void broadcastToRoom(const RoomBook::Room& room, const QString& line,
                         const Peer* from = nullptr);
    RoomVisitor visitor(const Peer* peer) const;
    QString userListEntries(const RoomBook::Room& room) const;

    // chatusers.cpp: "-", ":" and the single-code lines
    void handleUserLine(Peer* peer, const QString& rest);
    void privateMessage(Peer* peer, const QString& nick, const QString& text, QChar kind);
    void whois(Peer* peer, const QString& nick, const QString& tag);
    void setIgnored(Peer* peer, const QString& nick, const QString& tag, bool ignore);
    void handleFriendLine(Peer* peer, const QString& rest);
    void sendFriendsList(Peer* peer);
    void notifyFriendsOf(const Peer* peer, QChar sub);
    void serverKick(Peer* peer, const QString& nick, bool harsh);
    void importantMessage(Peer* peer, const QString& text);
    QString serverInfoText() const;
    QString addressShownTo(const Peer* viewer, const Peer* subject) const;

    ServerConfig config_;
    Store* store_;
    PasswordWorker* passwords_;
    LoginGuard loginGuard_;
    QList<QTcpServer*> listeners_;
    QList<TlsListener*> tlsListeners_;
    int acceptFailures_ = 0;
    QTimer silenceSweep_;
    std::unordered_map<const Connection*, std::unique_ptr<Peer>> peers_;
    QHash<QString, Peer*> byNick_;  // names::key(nick) of logged-in users
    QHash<QString, Peer*> bySession_;
    RoomBook rooms_;
    ServerBans serverBans_;
    int nextGuestId_ = 1000000;
    QDateTime startedAt_;
};
