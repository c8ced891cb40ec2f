#include "app/appstate.h"
#include "app/misc.h"
#include "app/useroptions.h"
#include "platform/services.h"
#include "protocol/clsquorvix.h"
#include "session/sessioncontext.h"
#include "session/sessionrouter.h"
#include "platform/tlspolicy.h"
#include "session/windowregistry.h"

// The router's handlers of the connection itself (login, loss, logout), the debug console and
// the helpers its rows share.

namespace {

const QString kMask = QStringLiteral("********");

}  // namespace

void SessionRouter::connectReconnector() {
    connect(&reconnector_, &Reconnector::countdownChanged, this, [this](int) {
        login_->setStatus(statusBeforeCountdown_ + reconnector_.countdownText());
    });
    connect(&reconnector_, &Reconnector::attemptLogin, this, [this](const Reconnector::Target& t) {
        WriteDebugLog(QStringLiteral("Neuer Loginversuch"));
        client_->Login(t.host, t.port, t.nickName, t.passWord);
    });
    connect(&reconnector_, &Reconnector::serverSilent, this, [this] {
        client_->GiveUp(QStringLiteral("Der Server antwortet seit %1 Sekunden nicht.")
                            .arg(Reconnector::kSilenceSeconds));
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
    if (LoadDebugOptions(App().CurrentNickName).LogLoginErrors) {
        WriteDebugLog(QStringLiteral("Loginfehler: %1").arg(code));
    }
    login_->setStatus(LoginErrorText(code));
    login_->showWindow();
    login_->EnableControls(true);
    login_->setProgressVisible(false);
    login_->focusOK();
    // Only an unreachable server is worth another try, and a nickname that the lost login
    // may still hold for a while; any other refusal stays a refusal.
    if (reconnector_.attempting()) {
        statusBeforeCountdown_ = LoginErrorText(code);
        if (code == 1 || (code == 5 && reconnector_.nicknameStillInUse())) {
            resumeAfterLoss();
        } else {
            reconnector_.stop();
        }
    }
}

void SessionRouter::onCertificateRefused(const CertificateFacts& facts) {
    WriteDebugLog(QStringLiteral("Zertifikat nicht vertrauenswürdig: ") + facts.host);
    reconnector_.stop();
    backToLogin(QStringLiteral("Zertifikat nicht vertrauenswürdig"));
    login_->askAboutCertificate(facts);
}

void SessionRouter::onEncryptionFailed(const QString& description) {
    WriteDebugLog(description);
    reconnector_.stop();
    backToLogin(description);
    login_->focusOK();
}

void SessionRouter::onLoggedIn() {
    WriteDebugLog(QStringLiteral("Login erfolgreich"));
    // A new session's friends come with the server's list; after a lost connection the
    // frame keeps showing those it knew until then.
    if (!reconnector_.resuming()) {
        session_.friends.clear();
    }
    login_->setProgressVisible(false);
    login_->setStatus(client_->IsEncrypted() ? QStringLiteral("Login erfolgreich! (verschlüsselt)")
                                             : QStringLiteral("Login erfolgreich!"));
    login_->hideWindow();
    if (IMainView* main = factory_->mainWindow(true)) {
        main->showWindow();
    }
    client_->RequestUserCount();
    addLogEntry(QStringLiteral("Eingeloggt (") + client_->NickName() + QLatin1Char(')'));
    client_->RequestServerInfo();
    const bool resumed = reconnector_.resuming();
    // Stored with the user's other options; on unless switched off.
    reconnector_.setEnabled(LoadLoginOptions().Reconnect);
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
    reconnector_.heardFromServer();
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
