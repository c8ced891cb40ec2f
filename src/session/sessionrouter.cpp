#include "session/sessionrouter.h"

#include "app/appstate.h"
#include "app/misc.h"
#include "app/useroptions.h"
#include "session/windowregistry.h"
#include "platform/services.h"
#include "protocol/clsquorvix.h"
#include "protocol/serverlists.h"
#include "session/sessioncontext.h"

namespace {

const QString kMask = QStringLiteral("********");

}  // namespace

SessionRouter::SessionRouter(SessionContext& session, IWindowFactory* factory, ILoginView* login,
                             QObject* parent)
    : QObject(parent),
      session_(session),
      client_(&session.QuorvixClient),
      registry_(&session.registry),
      factory_(factory),
      login_(login) {
    connectRoutes();
    connectReconnector();
}

void SessionRouter::connectReconnector() {
    connect(&reconnector_, &Reconnector::countdownChanged, this, [this](int) {
        login_->setStatus(statusBeforeCountdown_ + reconnector_.countdownText());
    });
    connect(&reconnector_, &Reconnector::attemptLogin, this, [this](const Reconnector::Target& t) {
        WriteDebugLog(QStringLiteral("Neuer Loginversuch"));
        client_->Login(t.host, t.port, t.nickName, t.passWord);
    });
}

// After a broken connection: counts down to the next attempt while the login window shows
// why, with "Abbrechen" to give up. False when no attempt follows.
bool SessionRouter::resumeAfterLoss() {
    if (!reconnector_.resuming() && !reconnector_.connectionLost()) {
        return false;
    }
    if (!reconnector_.counting() && !reconnector_.attemptFailed()) {
        return false;
    }
    login_->EnableControls(false);
    return true;
}

void SessionRouter::rejoinAfterResume() {
    for (IChannelWindow* window : registry_->channels.values()) {
        client_->JoinChannel(window->MyChannel());
    }
    tellConversations(QStringLiteral("Verbindung wiederhergestellt."));
}

void SessionRouter::tellConversations(const QString& text) {
    for (IChannelWindow* window : registry_->channels.values()) {
        window->AddWarningMessage(text);
    }
    for (IDialogWindow* window : registry_->dialogs.values()) {
        window->AddWarningMessage(text);
    }
}

// The routing table: one row per event. ChannelJoinInformation, NotInChannel, ServerTime and
// ServerInfo have no row; they are raised and ignored.
void SessionRouter::connectRoutes() {
    using Q = clsQuorvix;
    using R = SessionRouter;
    connect(client_, &Q::LoginProgress, this, &R::onLoginProgress);
    connect(client_, &Q::LoginError, this, &R::onLoginError);
    connect(client_, &Q::LoggedIn, this, &R::onLoggedIn);
    connect(client_, &Q::LoggedOut, this, &R::onLoggedOut);
    connect(client_, &Q::ConnectionError, this, &R::onConnectionError);
    connect(client_, &Q::SrvKicked, this, &R::onSrvKicked);
    connect(client_, &Q::ServerLevelChanged, this, &R::onServerLevelChanged);
    connect(client_, &Q::UserCount, this, &R::onUserCount);
    connect(client_, &Q::EchoReceived, this, &R::onEcho);
    connect(client_, &Q::FloodprotectionTriggered, this, &R::onFloodprotection);
    connect(client_, &Q::ImportantMessage, this, &R::onImportantMessage);
    connect(client_, &Q::ChannelJoined, this, &R::onChannelJoined);
    connect(client_, &Q::ChannelLeft, this, &R::onChannelLeft);
    connect(client_, &Q::ChannelMessage, this, &R::onChannelMessage);
    connect(client_, &Q::ChannelJoinUserList, this, &R::onChannelJoinUserList);
    connect(client_, &Q::ChannelUserList, this, &R::onChannelUserList);
    connect(client_, &Q::ChannelUserLevelChanged, this, &R::onChannelUserLevelChanged);
    connect(client_, &Q::ChannelKicked, this, &R::onChannelKicked);
    connect(client_, &Q::ChannelMuted, this, &R::onChannelMuted);
    connect(client_, &Q::ChannelDeMuted, this, &R::onChannelDeMuted);
    connect(client_, &Q::ChannelBanned, this, &R::onChannelBanned);
    connect(client_, &Q::ChannelIPDebanned, this, &R::onChannelIPDebanned);
    connect(client_, &Q::ChannelHidden, this, &R::onChannelHidden);
    connect(client_, &Q::ChannelJoinFailed, this, &R::onChannelJoinFailed);
    connect(client_, &Q::BanList, this, &R::onBanList);
    connect(client_, &Q::ChannelList, this, &R::onChannelList);
    connect(client_, &Q::PrivateMessageReceived, this, &R::onPrivateMessageReceived);
    connect(client_, &Q::PrivateMessageDelivered, this, &R::onPrivateMessageDelivered);
    connect(client_, &Q::UserIsAway, this, &R::onUserIsAway);
    connect(client_, &Q::UserIsOffline, this, &R::onUserIsOffline);
    connect(client_, &Q::WhoIsInfo, this, &R::onWhoIsInfo);
    connect(client_, &Q::UserIgnored, this, &R::onUserIgnored);
    connect(client_, &Q::UserUnIgnored, this, &R::onUserUnIgnored);
    connect(client_, &Q::FriendsList, this, &R::onFriendsList);
    connect(client_, &Q::FriendLoggedIn, this, &R::onFriendLoggedIn);
    connect(client_, &Q::FriendLoggedOut, this, &R::onFriendLoggedOut);
    connect(client_, &Q::DataReceived, this, &R::onDataReceived);
    connect(client_, &Q::DataSent, this, &R::onDataSent);
    // What the user asked for opens its window whatever the quota of the server's windows.
    connect(client_, &Q::JoinRequested, this,
            [this](const QString& room) { windowQuota_.expectJoin(room); });
    connect(client_, &Q::EchoRequested, this, [this](const QString& text) {
        if (text.startsWith(QLatin1Char('w'))) {
            windowQuota_.expect(ServerWindowQuota::Kind::WordInfo, text.mid(1));
        }
    });
}

QString SessionRouter::LoginErrorText(qint16 code) {
    switch (code) {
        case 1: return QStringLiteral("Server ist nicht erreichbar!");
        case 2: return QStringLiteral("Nickname ist zu kurz!");
        case 3: return QStringLiteral("Nickname ist zu lang!");
        case 4: return QStringLiteral("Verbotener Nickname!");
        case 5: return QStringLiteral("Nickname wird bereits verwendet!");
        case 6: return QStringLiteral("Sie sind gebannt!");
        case 8: return QStringLiteral("Falsches Passwort!");
        default: return QStringLiteral("Login fehlgeschlagen!");
    }
}

QString SessionRouter::JoinFailedText(qint16 code) {
    switch (code) {
        case 1:
        case 5: return QStringLiteral("Verbotener Raum");
        case 3: return QStringLiteral("Join fehlgeschlagen");
        case 4: return QStringLiteral("Raum ist voll");
        default: return QString();
    }
}

// ---- Login and connection ----

void SessionRouter::onLoginProgress(qint16 progress, qint16 max) {
    WriteDebugLog(QStringLiteral("Login %1/%2").arg(progress).arg(max));
    if (max == 0) {
        return;
    }
    login_->showWindow();
    login_->setProgress(progress, max);
    login_->setStatus(QString());
}

void SessionRouter::onLoginError(qint16 code) {
    if (LoadUserOptions(App().CurrentNickName).LogLoginErrors) {
        WriteDebugLog(QStringLiteral("Loginfehler: %1").arg(code));
    }
    login_->setStatus(LoginErrorText(code));
    login_->showWindow();
    login_->EnableControls(true);
    login_->setProgressVisible(false);
    login_->focusOK();
    // Only an unreachable server is worth another try; a refusal stays a refusal.
    if (reconnector_.attempting()) {
        if (code == 1) {
            statusBeforeCountdown_ = LoginErrorText(code);
            resumeAfterLoss();
        } else {
            reconnector_.stop();
        }
    }
}

void SessionRouter::onLoggedIn() {
    WriteDebugLog(QStringLiteral("Login erfolgreich"));
    // A new session's friends come with the server's list; after a lost connection the
    // frame keeps showing those it knew until then.
    if (!reconnector_.resuming()) {
        session_.friends.clear();
    }
    login_->setProgressVisible(false);
    login_->setStatus(QStringLiteral("Login erfolgreich!"));
    login_->hideWindow();
    if (IMainView* main = factory_->mainWindow(true)) {
        main->showWindow();
    }
    client_->RequestUserCount();
    addLogEntry(QStringLiteral("Eingeloggt (") + client_->NickName() + QLatin1Char(')'));
    client_->RequestServerInfo();
    const bool resumed = reconnector_.resuming();
    // Stored with the user's other options; on unless switched off.
    reconnector_.setEnabled(UserOptionFlag(&UserOptions::Reconnect));
    reconnector_.loggedIn(
        {client_->ServerHost(), client_->ServerPort(), client_->NickName(), client_->PassWord()});
    if (resumed) {
        rejoinAfterResume();
    }
    autoJoin(resumed);
}

// The user's own list of rooms to enter after every login ("Chat / Auto-Join"), one per line.
// Rooms whose windows are still open after a lost connection were joined again already.
void SessionRouter::autoJoin(bool resumed) {
    const QString stored = UserOptionText(QStringLiteral("AutoJoin"), QString());
    QStringList joined;
    for (const QString& line : stored.split(QLatin1Char('\n'))) {
        const QString room = line.trimmed();
        // A "#" would split the join line into fields of its own.
        if (room.isEmpty() || room.contains(QLatin1Char('#')) ||
            joined.contains(room, Qt::CaseInsensitive) ||
            (resumed && registry_->getChannelWindow(room, false))) {
            continue;
        }
        joined << room;
        client_->JoinChannel(room);
    }
}

void SessionRouter::backToLogin(const QString& status) {
    login_->showWindow();
    login_->setStatus(status);
    login_->EnableControls(true);
    login_->setProgressVisible(false);
}

void SessionRouter::onLoggedOut() {
    reconnector_.stop();
    backToLogin(QStringLiteral("Ausgeloggt."));
    login_->focusOK();
}

void SessionRouter::onConnectionError(qint16, const QString& description) {
    WriteDebugLog(QStringLiteral("Verbindungsfehler: ") + description);
    backToLogin(QStringLiteral("Verbindungsfehler!"));
    login_->focusOK();
    statusBeforeCountdown_ = QStringLiteral("Verbindungsfehler!");
    if (resumeAfterLoss()) {
        tellConversations(QStringLiteral("Verbindung verloren."));
    }
}

void SessionRouter::onSrvKicked(const QString& op, qint16) {
    // The server closes the connection after a kick: that loss must not log in again.
    reconnector_.stop();
    backToLogin(QStringLiteral("Gekickt von ") + op);
    addLogEntry(QStringLiteral("Gekickt von ") + op);
}

void SessionRouter::onServerLevelChanged(qint16 level) {
    IMainView* main = factory_->mainWindow(true);
    if (level <= 0) {
        if (main) {
            main->setServerKickMenus(false, false);
        }
        return;
    }
    addLogEntry(QStringLiteral("Serverlevel %1").arg(level));
    if (main) {
        main->setServerKickMenus(true, level >= 9);
    }
}

void SessionRouter::onUserCount(qint32 users) {
    session_.OnlineUserCount = users;
}

// Every lookup gets a popup of its own; those the user did not ask for count against the
// quota of windows from the server.
void SessionRouter::onEcho(const QString& text) {
    if (!text.startsWith(QLatin1Char('w'))) {
        return;
    }
    const QString word = text.mid(1);
    if (!admitWindow(ServerWindowQuota::Kind::WordInfo, word)) {
        return;
    }
    if (IWordInfoWindow* popup = factory_->createWordInfoWindow()) {
        popup->InitWithoutData(word);
    }
}

void SessionRouter::onFloodprotection() {
    for (IChannelWindow* window : registry_->channels.values()) {
        window->AddWarningMessage(QStringLiteral("Floodschutz ausgelöst"));
    }
    addLogEntry(QStringLiteral("Floodschutz!"));
}

void SessionRouter::onImportantMessage(const QString& user, const QString& message) {
    const QList<IChannelWindow*> channels = registry_->channels.values();
    const QList<IDialogWindow*> dialogs = registry_->dialogs.values();
    for (IChannelWindow* window : channels) {
        window->AddImportantMessage(user, message);
    }
    for (IDialogWindow* window : dialogs) {
        window->AddImportantMessage(user, message);
    }
    if (channels.isEmpty() && dialogs.isEmpty()) {
        App().Services->messageBox(
            user + QStringLiteral(": ") + message, IPlatformServices::Icon::Information,
            IPlatformServices::Buttons::Ok, QStringLiteral("Wichtige Nachricht"));
    }
}

// ---- Rooms ----

void SessionRouter::onChannelJoined(const QString& channel, const QString& user) {
    if (IChannelWindow* window = serverChannelWindow(channel)) {
        window->AddJoinMessage(user);
    }
}

void SessionRouter::onChannelLeft(const QString& channel, const QString& user) {
    if (user == client_->NickName()) {
        return;
    }
    if (IChannelWindow* window = serverChannelWindow(channel)) {
        window->AddLeaveMessage(user);
    }
}

void SessionRouter::onChannelMessage(const QString& channel, const QString& user,
                                     const QString& text) {
    if (IChannelWindow* window = serverChannelWindow(channel)) {
        window->AddUserMessage(user, text);
    }
}

void SessionRouter::onChannelJoinUserList(const QString& channel, qint16 count,
                                          const QString& list) {
    if (IChannelWindow* window = serverChannelWindow(channel)) {
        window->DisplayUserList(count, list);
    }
}

void SessionRouter::onChannelUserList(const QString& channel, qint16 count, const QString& list) {
    if (session_.RoomUsersRequested) {
        session_.RoomUserList = DecodeRoomUserList(count, list);
        if (IRoomListWindow* rooms = factory_->roomListWindow(true)) {
            rooms->showWindow();
            rooms->DisplayChannelUsers();
        }
        session_.RoomUsersRequested = false;
    }
    if (IChannelWindow* window = registry_->getChannelWindow(channel, false)) {
        window->DisplayUserList(count, list);
    }
}

void SessionRouter::onChannelUserLevelChanged(const QString& channel, const QString& changed,
                                              const QString& op, qint16 level) {
    if (IChannelWindow* window = serverChannelWindow(channel)) {
        window->UserLevelChanged(changed, op, level);
    }
}

void SessionRouter::channelWarning(const QString& channel, const QString& text) {
    if (IChannelWindow* window = serverChannelWindow(channel)) {
        window->AddWarningMessage(text);
    }
}

void SessionRouter::onChannelKicked(const QString& channel, const QString& user,
                                    const QString& op) {
    channelWarning(channel, user + QStringLiteral(" wurde von ") + op + QStringLiteral(" gekickt"));
}

void SessionRouter::onChannelMuted(const QString& channel, const QString& user, const QString& op) {
    channelWarning(channel,
                   user + QStringLiteral(" wurde von ") + op + QStringLiteral(" stummgestellt"));
}

void SessionRouter::onChannelDeMuted(const QString& channel, const QString& user,
                                     const QString& op) {
    channelWarning(channel,
                   user + QStringLiteral(" wurde von ") + op + QStringLiteral(" entmuted"));
}

void SessionRouter::onChannelBanned(const QString& channel, const QString& user, const QString& op,
                                    const QString& address) {
    channelWarning(channel, user + QStringLiteral(" (") + address + QStringLiteral(") wurde von ") +
                                op + QStringLiteral(" gebannt"));
}

void SessionRouter::onChannelIPDebanned(const QString& channel, const QString& ip,
                                        const QString& op) {
    channelWarning(channel, ip + QStringLiteral(" wurde von ") + op + QStringLiteral(" entbannt"));
}

void SessionRouter::onChannelHidden(const QString& channel, const QString& user, bool hidden) {
    channelWarning(channel, QStringLiteral("Dieser Raum wurde durch ") + user +
                                (hidden ? QStringLiteral(" unsichtbar gemacht")
                                        : QStringLiteral(" sichtbar gemacht")));
}

void SessionRouter::onChannelJoinFailed(const QString&, qint16 code) {
    const QString text = JoinFailedText(code);
    if (!text.isEmpty()) {
        addLogEntry(text);
    }
}

void SessionRouter::onBanList(const QString& channel, const QString& list) {
    if (IChannelWindow* window = registry_->getChannelWindow(channel, false)) {
        window->ShowBanlist(list);
    }
}

void SessionRouter::onChannelList(const QString& channels) {
    session_.RoomList = DecodeRoomList(channels);
    if (IRoomListWindow* rooms = factory_->roomListWindow(true)) {
        if (!rooms->isShown()) {
            rooms->showWindow();
        }
        rooms->DisplayChannels();
    }
}

// ---- Users ----

void SessionRouter::onPrivateMessageReceived(const QString& user, const QString& text) {
    if (IDialogWindow* window = serverDialogWindow(user)) {
        window->AddUserMessage(user, text);
    }
}

void SessionRouter::onPrivateMessageDelivered(const QString& user, const QString& text) {
    if (IDialogWindow* window = serverDialogWindow(user)) {
        window->AddUserMessage(client_->NickName(), text);
    }
}

void SessionRouter::onUserIsAway(const QString& user, const QString&) {
    if (IDialogWindow* window = serverDialogWindow(user)) {
        window->SetUserState(false, true);
    }
}

void SessionRouter::onUserIsOffline(const QString& user, const QString& source) {
    if (source == QLatin1String("h")) {
        if (IDialogWindow* window = serverDialogWindow(user)) {
            window->SetUserState(true, false);
        }
    } else if (source == QLatin1String("k")) {
        if (IWhoisWindow* window = serverWhoisWindow(user)) {
            window->UserIsOffline();
        }
    }
}

void SessionRouter::onWhoIsInfo(const QString& user, const QString& tag, const QString& address,
                                qint32 idle, const QString& clientName, bool away, bool registered,
                                qint16 serverLevel, bool isIgnored, bool ignoresYou,
                                const QString& channels) {
    if (IWhoisWindow* window = serverWhoisWindow(user)) {
        window->ShowData(WhoisData{user, tag, address, idle, clientName, away, registered,
                                   serverLevel, isIgnored, ignoresYou, channels});
    }
}

void SessionRouter::ignoreAnswer(const QString& user, const QString& tag, const QString& logSuffix,
                                 const QString& warningSuffix) {
    addLogEntry(user + logSuffix);
    if (tag.startsWith(QLatin1String("chan"))) {
        if (IChannelWindow* window = registry_->getChannelWindow(tag.mid(4), false)) {
            window->AddWarningMessage(user + warningSuffix);
        }
    } else if (tag.startsWith(QLatin1String("dia"))) {
        if (IDialogWindow* window = registry_->getDialogWindow(user, false)) {
            window->AddWarningMessage(user + warningSuffix);
        }
    }
}

void SessionRouter::onUserIgnored(const QString& user, const QString& tag) {
    ignoreAnswer(user, tag, QStringLiteral(" ignoriert"), QStringLiteral(" wird jetzt ignoriert"));
}

void SessionRouter::onUserUnIgnored(const QString& user, const QString& tag) {
    ignoreAnswer(user, tag, QStringLiteral(" deignoriert"),
                 QStringLiteral(" wird nicht mehr ignoriert"));
}

void SessionRouter::onFriendsList(const QString& list) {
    session_.friends.setOnline(DecodeFriendsList(list));
    showFriends();
}

void SessionRouter::onFriendLoggedIn(const QString& user) {
    session_.friends.loggedIn(user);
    showFriends();
    addLogEntry(QStringLiteral("Login: ") + user);
}

void SessionRouter::onFriendLoggedOut(const QString& user) {
    if (session_.friends.loggedOut(user)) {
        showFriends();
    }
    addLogEntry(QStringLiteral("Logout: ") + user);
}

// ---- Debug console ----

void SessionRouter::debugConsole(const QString& speaker, const QString& line) {
    if (!App().DebugConsoleEnabled) {
        return;
    }
    if (IChannelWindow* window = registry_->getChannelWindow(QStringLiteral("QXDebug"), true)) {
        window->AddUserMessage(speaker, line);
    }
}

void SessionRouter::onDataReceived(const QString& data) {
    if (App().CompleteDebugLog) {
        WriteDebugLog(ProtocolLogLine(data, false));
    }
    // The session-ID line signs the user in to the web pages; it never reaches the screen.
    debugConsole(QStringLiteral("REC"),
                 data.startsWith(QLatin1Char('d')) ? QStringLiteral("d") + kMask : data);
}

void SessionRouter::onDataSent(const QString& data) {
    if (App().CompleteDebugLog) {
        WriteDebugLog(ProtocolLogLine(data, true));
    }
    debugConsole(QStringLiteral("SND"),
                 data.startsWith(QLatin1Char(')')) ? QStringLiteral(")") + kMask : data);
}

// ---- Shared ----

void SessionRouter::showFriends() {
    if (IMainView* main = factory_->mainWindow(true)) {
        main->setFriends(session_.friends.online());
    }
}

void SessionRouter::addLogEntry(const QString& text) {
    if (IMainView* main = factory_->mainWindow(true)) {
        main->AddLogEntry(text);
    }
}

// The server's events open a missing conversation window only within the quota.
IChannelWindow* SessionRouter::serverChannelWindow(const QString& channel) {
    if (IChannelWindow* window = registry_->getChannelWindow(channel, false)) {
        return window;
    }
    return admitWindow(ServerWindowQuota::Kind::Room, channel)
               ? registry_->getChannelWindow(channel, true)
               : nullptr;
}

IDialogWindow* SessionRouter::serverDialogWindow(const QString& user) {
    if (IDialogWindow* window = registry_->getDialogWindow(user, false)) {
        return window;
    }
    return admitWindow(ServerWindowQuota::Kind::Dialog, user)
               ? registry_->getDialogWindow(user, true)
               : nullptr;
}

// A whois window the user opened (user menu, "/whois") is there before its answer comes.
IWhoisWindow* SessionRouter::serverWhoisWindow(const QString& user) {
    if (IWhoisWindow* window = registry_->getWhoisWindow(user, false)) {
        return window;
    }
    return admitWindow(ServerWindowQuota::Kind::Whois, user) ? registry_->getWhoisWindow(user, true)
                                                             : nullptr;
}

bool SessionRouter::admitWindow(ServerWindowQuota::Kind kind, const QString& key) {
    const int open =
        int(registry_->channels.size() + registry_->dialogs.size() + registry_->whois.size()) +
        factory_->openWordInfoWindows();
    const ServerWindowQuota::Decision decision = windowQuota_.admit(kind, key, open);
    if (!decision.logLine.isEmpty()) {
        addLogEntry(decision.logLine);
    }
    return decision.open;
}
