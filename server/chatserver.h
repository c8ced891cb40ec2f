#pragma once

#include "attemptlimiter.h"
#include "chatview.h"
#include "serverconfig.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <unordered_map>

class Connection;
class PasswordWorker;
class QTcpServer;
class Store;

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
    int onlineCount() const { return int(byNick_.size()); }
    int connectionCount() const { return int(peers_.size()); }
    // Password checks that ran, and those skipped because their connection had gone.
    int passwordChecksRun() const;
    int passwordChecksSkipped() const;
    int acceptFailures() const { return acceptFailures_; }

    std::optional<OnlineUser> userForSession(const QString& sessionId) const override;
    std::optional<OnlineUser> onlineUser(const QString& nick) const override;
    QList<OnlineUser> onlineUsers() const override;
    QList<RoomSummary> visibleRooms() const override;
    void announce(const QString& from, const QString& text) override;
    void applyServerLevel(const QString& nick, int level) override;

private:
    struct Peer;
    struct Member {
        Peer* peer = nullptr;
        int level = 0;
        bool muted = false;
    };
    struct BanEntry {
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
        QList<Member> members;
        QList<BanEntry> bans;
    };

    // chatserver.cpp: connections and the user registry
    void onNewConnection(QTcpServer* listener);
    void onLine(Peer* peer, const QString& line);
    void onClosed(Peer* peer);
    void dispatch(Peer* peer, QChar code, const QString& rest);
    Peer* findUser(const QString& nick) const;
    OnlineUser describe(const Peer* peer) const;
    void broadcastToAll(const QString& line, const Peer* from);
    bool ignores(const Peer* who, const Peer* whom) const;

    // chatlogin.cpp: the handshake
    void handleHandshake(Peer* peer, QChar code, const QString& rest);
    void onNicknameGiven(Peer* peer, const QString& nick);
    bool mayCheckPassword(const QString& addressKey, const QString& nickKey);
    void rememberAddress(const QString& nickKey, const QString& addressKey);
    void onPasswordGiven(Peer* peer, const QString& password);
    void onPasswordChecked(Peer* peer, bool valid);
    void sendChallenge(Peer* peer);
    void onChallengeAnswer(Peer* peer, const QString& answer);
    void acceptLogin(Peer* peer);
    void refuse(Peer* peer, const QString& code);
    bool isServerBanned(const QString& nick, const QHostAddress& address) const;

    // chatrooms.cpp: "+" and "*" lines
    void handleRoomLine(Peer* peer, const QString& rest);
    void handleRoomAction(Peer* peer, const QString& rest);
    void joinRoom(Peer* peer, const QString& roomName);
    void leaveRoom(Peer* peer, const QString& roomKey);
    void sendUserList(Peer* peer, const QString& roomName, QChar code);
    void sendBanList(Peer* peer, Room& room);
    void setHidden(Peer* peer, Room& room, const QString& flag);
    void talk(Peer* peer, Room& room, const QString& text);
    void changeLevel(Peer* peer, Room& room, const QStringList& f);
    void moderate(Peer* peer, Room& room, QChar action, const QString& targetNick);
    void debanAddress(Peer* peer, Room& room, const QString& address);
    void sendRoomList(Peer* peer);
    void broadcastToRoom(const Room& room, const QString& line, const Peer* from = nullptr);
    Room* roomByName(const QString& name);
    Member* memberOf(Room& room, const Peer* peer);
    int powerIn(const Room& room, const Peer* peer) const;
    bool isBanned(const Room& room, const Peer* peer) const;
    QString userListEntries(const Room& room) const;
    void dropRoomIfEmpty(const QString& roomKey);

    // chatusers.cpp: "-", ":" and the single-code lines
    void handleUserLine(Peer* peer, const QString& rest);
    void privateMessage(Peer* peer, const QString& nick, const QString& text, QChar kind);
    void whois(Peer* peer, const QString& nick, const QString& tag);
    void setIgnored(Peer* peer, const QString& nick, const QString& tag, bool ignore);
    void handleFriendLine(Peer* peer, const QString& rest);
    void sendFriendsList(Peer* peer);
    void notifyFriendsOf(const Peer* peer, QChar code);
    void serverKick(Peer* peer, const QString& nick, bool harsh);
    void importantMessage(Peer* peer, const QString& text);
    QString serverInfoText() const;
    QString addressShownTo(const Peer* viewer, const Peer* subject) const;

    ServerConfig config_;
    Store* store_;
    PasswordWorker* passwords_;
    AttemptLimiter addressFailures_;
    AttemptLimiter nickFailures_;
    // Per registered nickname, the latest addresses with a right password, newest first.
    QHash<QString, QStringList> knownAddresses_;
    QList<QTcpServer*> listeners_;
    int acceptFailures_ = 0;
    std::unordered_map<const Connection*, std::unique_ptr<Peer>> peers_;
    QHash<QString, Peer*> byNick_;  // names::key(nick) of logged-in users
    QHash<QString, Peer*> bySession_;
    QHash<QString, Room> rooms_;            // names::key(room name)
    QHash<QString, QDateTime> serverBans_;  // nick key or address text -> end of the ban
    int nextGuestId_ = 1000000;
    QDateTime startedAt_;
};
