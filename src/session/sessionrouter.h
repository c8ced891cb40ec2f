#pragma once

#include "protocol/servermessage.h"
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
    // An encrypted login that did not come about is never retried on its own: the user
    // decides about a certificate, and a server that stopped speaking TLS is suspect.
    void onCertificateRefused(const CertificateFacts& facts);
    void onEncryptionFailed(const QString& description);
    void onLoggedIn();
    void onLoggedOut();
    void onConnectionError(qint16 number, const QString& description);
    void onServerLevelChanged(qint16 level);

    // The server's events: one row each, on<srv::ChannelJoined> and so on, all in
    // sessionrouter.cpp. An event without a row is raised and ignored.
    void onEvent(const ServerMessage& event);
    template <typename Event>
    void on(const Event& event);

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
    void moderation(const QString& channel, const QString& user, const QString& op,
                    const QString& what);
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
