#pragma once

#include "session/reconnector.h"
#include "session/windowinterfaces.h"
#include "session/windowquota.h"

#include <QObject>
#include <QString>

class clsQuorvix;
class WindowRegistry;
struct SessionContext;

// Turns every event of the protocol client into calls on the windows. The table of routes is
// connectRoutes(); each handler below is one row of it. Windows never listen to the protocol
// client themselves.
class SessionRouter : public QObject {
    Q_OBJECT
public:
    SessionRouter(SessionContext& session, IWindowFactory* factory, ILoginView* login,
                  QObject* parent = nullptr);

    static QString LoginErrorText(qint16 code);

    // Logs in again after a broken connection (on unless the user's setting says otherwise).
    Reconnector& reconnector() { return reconnector_; }
    static QString JoinFailedText(qint16 code);
    // How many windows the server may open on its own.
    ServerWindowQuota& windowQuota() { return windowQuota_; }

private:
    void connectRoutes();

    // Login and connection.
    void onLoginProgress(qint16 progress, qint16 max);
    void onLoginError(qint16 code);
    void onLoggedIn();
    void onLoggedOut();
    void onConnectionError(qint16 number, const QString& description);
    void onSrvKicked(const QString& op, qint16 level);
    void onServerLevelChanged(qint16 level);
    void onUserCount(qint32 users);
    void onEcho(const QString& text);
    void onFloodprotection();
    void onImportantMessage(const QString& user, const QString& message);

    // Rooms.
    void onChannelJoined(const QString& channel, const QString& user);
    void onChannelLeft(const QString& channel, const QString& user);
    void onChannelMessage(const QString& channel, const QString& user, const QString& text);
    void onChannelJoinUserList(const QString& channel, qint16 count, const QString& list);
    void onChannelUserList(const QString& channel, qint16 count, const QString& list);
    void onChannelUserLevelChanged(const QString& channel, const QString& changed,
                                   const QString& op, qint16 level);
    void onChannelKicked(const QString& channel, const QString& user, const QString& op);
    void onChannelMuted(const QString& channel, const QString& user, const QString& op);
    void onChannelDeMuted(const QString& channel, const QString& user, const QString& op);
    void onChannelBanned(const QString& channel, const QString& user, const QString& op,
                         const QString& address);
    void onChannelIPDebanned(const QString& channel, const QString& ip, const QString& op);
    void onChannelHidden(const QString& channel, const QString& user, bool hidden);
    void onChannelJoinFailed(const QString& channel, qint16 code);
    void onBanList(const QString& channel, const QString& list);
    void onChannelList(const QString& channels);

    // Users.
    void onPrivateMessageReceived(const QString& user, const QString& text);
    void onPrivateMessageDelivered(const QString& user, const QString& text);
    void onUserIsAway(const QString& user, const QString& source);
    void onUserIsOffline(const QString& user, const QString& source);
    void onWhoIsInfo(const QString& user, const QString& tag, const QString& address, qint32 idle,
                     const QString& clientName, bool away, bool registered, qint16 serverLevel,
                     bool isIgnored, bool ignoresYou, const QString& channels);
    void onUserIgnored(const QString& user, const QString& tag);
    void onUserUnIgnored(const QString& user, const QString& tag);
    void onFriendsList(const QString& list);
    void onFriendLoggedIn(const QString& user);
    void onFriendLoggedOut(const QString& user);

    // Debug console.
    void onDataReceived(const QString& data);
    void onDataSent(const QString& data);

    // Helpers shared by several rows.
    void backToLogin(const QString& status);
    void connectReconnector();
    bool resumeAfterLoss();
    void rejoinAfterResume();
    void autoJoin(bool resumed);
    void tellConversations(const QString& text);
    void addLogEntry(const QString& text);
    void channelWarning(const QString& channel, const QString& text);
    void ignoreAnswer(const QString& user, const QString& tag, const QString& logSuffix,
                      const QString& warningSuffix);
    void debugConsole(const QString& speaker, const QString& line);
    IChannelWindow* serverChannelWindow(const QString& channel);
    IDialogWindow* serverDialogWindow(const QString& user);
    IWhoisWindow* serverWhoisWindow(const QString& user);
    void showFriends();
    bool admitWindow(ServerWindowQuota::Kind kind, const QString& key);

    SessionContext& session_;
    clsQuorvix* client_;
    WindowRegistry* registry_;
    IWindowFactory* factory_;
    ILoginView* login_;
    Reconnector reconnector_;
    QString statusBeforeCountdown_;
    ServerWindowQuota windowQuota_;
};
