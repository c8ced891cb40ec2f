/*
 * Drives the login window through one state record: input handlers and setters change state_, and
 * stateChanged tells the view to read it again. Load fills the server list and saved nicknames,
 * and reloadServers later merges in changed own entries. OKClicked is the one path into a login,
 * shared by the button, the automatic login and an accepted certificate. It locks the inputs,
 * stores the settings, sets up TLS and only then calls the client's Login. EnableControls(true) is
 * what makes the window ready for another attempt.
 */
#include "session/logincontroller.h"

#include "app/appstate.h"
#include "app/misc.h"
#include "app/ownservers.h"
#include "app/settings.h"
#include "app/startprograms.h"
#include "app/useroptions.h"
#include "buildsettings.h"
#include "platform/services.h"
#include "protocol/clsquorvix.h"

namespace {

const QString kLogin = QStringLiteral("Login");

}  // namespace

// The client may hold a pointer to tls_, a member of this object, so it is taken back before tls_
// is destroyed. The client must therefore still exist at this point.
LoginController::~LoginController() {
    client_->setTls(nullptr);
}

LoginController::LoginController(clsQuorvix* client, QObject* parent)
    : QObject(parent), client_(client) {
    // Lets tls_ ask for stored pins, so one saved by PinCertificate can count at the next login.
    tls_.setPinLookup(&PinnedCertificate);
}

// The built-in entries. The first is also the fallback in OKClicked when the list has no entry at
// the chosen index.
QList<ServerEntry> LoginController::ServerList() {
    return {
        {QStringLiteral("Quorvix"), QString::fromLatin1(buildsettings::kChatServerHost), 666},
        {QStringLiteral("Lokaler Server (Standardport 666)"), QStringLiteral("127.0.0.1"), 666},
        {QStringLiteral("Lokaler Server (quorvixd)"), QStringLiteral("127.0.0.1"), 43985},
    };
}

QString LoginController::RegisterAddress() {
    return QStringLiteral("http://") + QString::fromLatin1(buildsettings::kWebHost) +
           QLatin1Char('/');
}

void LoginController::Load() {
    DebugTrace(QStringLiteral("Loading servers..."));
    servers_.clear();
    reloadServers();
    state_.serverIndex = 0;

    DebugTrace(QStringLiteral("Loading users..."));
    // A user who chose not to keep the nickname is not offered.
    savedNickNames_.clear();
    for (const QString& nick : GetSavedUsers()) {
        if (LoadLoginOptions(nick).SaveNickname) savedNickNames_ << nick;
    }
    emit listsChanged();

    DebugTrace(QStringLiteral("Loading user preferences..."));
    // The legacy values come first and serve as defaults: a nickname or password stored in the
    // newer place replaces them.
    state_.nickName = GetLegacySetting(kLogin, QStringLiteral("Nickname"), QString());
    state_.passWord = GetLegacySetting(kLogin, QStringLiteral("Password"), QString());
    state_.nickName = GetAppSetting(kLogin, QStringLiteral("Nickname"), state_.nickName);
    // Without a nickname there is no user to look a password up for, so the legacy password stays.
    if (!state_.nickName.isEmpty()) {
        state_.passWord = GetUserPassword(state_.nickName, state_.passWord);
    }
    changed();
}

// The user's own entries may have changed in the options window while the frame was open; the
// chosen entry stays chosen where it still exists. A list a test has set stays as it is.
void LoginController::reloadServers() {
    if (serversSet_) {
        return;
    }
    // The choice is remembered by caption, because an index would point to another server once
    // entries move. value() gives an empty caption if the index is out of range.
    const QString chosen = servers_.value(state_.serverIndex).caption;
    QList<ServerEntry> servers = ServerList();
    for (const OwnServer& own : LoadOwnServers()) {
        servers.append({own.caption, own.host, own.port, own.tls});
    }
    // An unchanged list keeps its index and raises no signal, so reopening the window doesn't
    // rebuild the view.
    if (servers == servers_) {
        return;
    }
    servers_ = servers;
    // The first entry is the fallback if the chosen one is gone. With A, B, C and C chosen,
    // removing B moves the index from 2 to 1. If a caption occurs twice, the last one wins.
    state_.serverIndex = 0;
    for (qsizetype i = 0; i < servers_.size(); ++i) {
        if (servers_.at(i).caption == chosen) state_.serverIndex = int(i);
    }
    // Only the lists are announced here; Load and showWindow call changed() afterwards to publish
    // the index.
    emit listsChanged();
}

void LoginController::setServers(const QList<ServerEntry>& servers) {
    servers_ = servers;
    // From now on reloadServers leaves this list alone.
    serversSet_ = true;
    state_.serverIndex = 0;
    emit listsChanged();
    changed();
}

// An empty nickname names nobody; the store would take it for the current user.
void LoginController::nickNameEdited(const QString& text) {
    state_.nickName = text;
    if (!text.isEmpty()) {
        // The current password is passed along as the fallback for a nickname with no stored one.
        state_.passWord = GetUserPassword(text, state_.passWord);
    }
    changed();
}

// Stores the text without raising stateChanged, unlike nickNameEdited, which may have to show
// another password.
void LoginController::passWordEdited(const QString& text) {
    state_.passWord = text;
}

void LoginController::serverChosen(int index) {
    // An index outside the list, such as -1 for no selection, leaves the choice as it was.
    if (index >= 0 && index < servers_.size()) {
        state_.serverIndex = index;
    }
}

// Picks the first entry with this caption. If there is none it returns false, keeps the current
// choice and raises no signal.
bool LoginController::preselectServer(const QString& caption) {
    for (qsizetype i = 0; i < servers_.size(); ++i) {
        if (servers_.at(i).caption == caption) {
            state_.serverIndex = int(i);
            changed();
            return true;
        }
    }
    return false;
}

void LoginController::OKClicked() {
    WriteDebugLog(QStringLiteral("Login gestartet"));
    // Locks the inputs before anything else; RunStartOptions also reads this flag to avoid
    // starting a second login.
    EnableControls(false);
    // What is kept follows the user's options; a value not to be kept is cleared, so an
    // earlier saved one does not linger.
    const LoginOptions login = LoadLoginOptions(state_.nickName);
    SaveAppSetting(kLogin, QStringLiteral("Nickname"),
                   login.SaveNickname ? state_.nickName : QString());
    // Skipped for an empty nickname, which the store would take for the current user.
    if (!state_.nickName.isEmpty()) {
        SaveUserPassword(state_.nickName, login.SavePassword ? state_.passWord : QString());
    }
    state_.progressValue = 0;
    state_.progressVisible = true;
    changed();

    // Copied by value, so the entry stays the same for the rest of the method even if the list is
    // replaced.
    const ServerEntry server = servers_.value(state_.serverIndex, ServerList().value(0));
    ProgramState& app = App();
    app.CurrentNickName = state_.nickName;
    app.ChatServerAddress = server.host;
    const DebugOptions debug = LoadDebugOptions(state_.nickName);
    app.CompleteDebugLog = debug.CompleteDebugLog;
    // The console is only switched on here; a user without the option doesn't switch off one that
    // is already enabled.
    if (debug.EnableDebugConsole) {
        app.DebugConsoleEnabled = true;
    }
    // Must come before Login, which opens the connection. A null pointer clears the TLS setup of
    // an earlier attempt when this server doesn't use it.
    client_->setTls(server.tls ? &tls_ : nullptr);
    client_->Login(server.host, server.port, state_.nickName, state_.passWord);
    // If the attempt already ended inside Login and EnableControls(true) ran, the cancel button is
    // hidden again and must not get the focus.
    if (state_.cancelLoginVisible) {
        emit focusRequested(Control::CancelLogin);
    }
}

void LoginController::CancelLoginClicked() {
    // The window is made ready before Logout, so whatever Logout raises finds the inputs enabled
    // and the progress bar hidden.
    EnableControls(true);
    setProgressVisible(false);
    emit focusRequested(Control::OK);
    setStatus(QStringLiteral("Login abgebrochen."));
    client_->Logout();
}

void LoginController::RegisterClicked() {
    OpenDocument(RegisterAddress(), true);
}

void LoginController::UpdateClicked() {
    emit updateCheckRequested();
}

// Once, when the login window has opened at program start, for the nickname it shows: the
// programs to start along, the update check, and the automatic login. A failed automatic
// login leaves the window ready and is not tried again.
void LoginController::RunStartOptions() {
    const StartOptions start = LoadStartOptions(state_.nickName);
    // launch_ replaces the real start function when one is set.
    StartRunOnStartPrograms(start.RunOnStart, launch_ ? launch_ : LaunchDetached);
    if (start.CheckForUpdates) {
        // A set callback takes the place of the updateCheckRequested signal; the two are never
        // both used.
        if (updateCheck_) {
            updateCheck_();
        } else {
            UpdateClicked();
        }
    }
    if (LoadLoginOptions(state_.nickName).AutoLogin && !autoLoginTried_ &&
        !state_.nickName.isEmpty() && state_.inputsEnabled) {
        // Set before the attempt, so a failure during OKClicked can't lead to another automatic
        // try. An empty nickname or a login already under way leaves the flag unset.
        autoLoginTried_ = true;
        OKClicked();
    }
}

void LoginController::QuitClicked() {
    DebugTrace(QStringLiteral("Login.Cancel clicked"));
    emit quitRequested();
}

void LoginController::Unloaded() {
    DebugTrace(QStringLiteral("Loginwindow unloaded"));
    emit quitRequested();
}

void LoginController::showWindow() {
    // The list is refreshed before the window is marked visible, so the first stateChanged already
    // carries the right index.
    reloadServers();
    state_.visible = true;
    changed();
}

void LoginController::hideWindow() {
    state_.visible = false;
    changed();
}

// Inputs and the cancel button are always opposites: one of them is available, never both.
void LoginController::EnableControls(bool enable) {
    state_.inputsEnabled = enable;
    state_.cancelLoginVisible = !enable;
    changed();
}

void LoginController::setStatus(const QString& text) {
    state_.status = text;
    changed();
}

// Both values are stored before the single signal, so the view never sees a new value with an old
// maximum.
void LoginController::setProgress(int value, int maximum) {
    state_.progressMax = maximum;
    state_.progressValue = value;
    changed();
}

void LoginController::setProgressVisible(bool visible) {
    state_.progressVisible = visible;
    changed();
}

void LoginController::focusOK() {
    emit focusRequested(Control::OK);
}

void LoginController::changed() {
    emit stateChanged();
}

namespace {

// Composes the text for both dialogs; askAboutCertificate appends its own advice when a pin has
// changed.
QString certificateQuestion(const CertificateFacts& facts) {
    const QString where = facts.host + QLatin1Char(':') + QString::number(facts.port);
    QString text = facts.pinChanged ? QStringLiteral(
                                          "Der Server %1 zeigt ein anderes Zertifikat als das, dem "
                                          "du dauerhaft vertraust. Das kann ein Angriff sein.")
                                          .arg(where)
                                    : QStringLiteral(
                                          "Das Zertifikat des Servers %1 ist nicht "
                                          "vertrauenswürdig.")
                                          .arg(where);
    // The five values go into one arg() call, which replaces the markers in a single pass. With
    // chained calls, a "%2" inside a certificate's subject would be taken for a marker.
    text += QStringLiteral(
                "\n\nAusgestellt für: %1\nAusgestellt von: %2\nGültig von %3 bis %4"
                "\nFingerabdruck (SHA-256):\n%5")
                .arg(facts.subject, facts.issuer,
                     facts.validFrom.toString(QStringLiteral("dd.MM.yyyy")),
                     facts.validUntil.toString(QStringLiteral("dd.MM.yyyy")), facts.fingerprint);
    if (!facts.problems.isEmpty()) {
        text += QStringLiteral("\n\n") + facts.problems.join(QLatin1Char('\n'));
    }
    return text;
}

}  // namespace

// "Einmal annehmen" trusts this certificate until the program ends, "Immer annehmen" pins it
// for host and port; either logs in again at once. A changed pinned certificate is only shown:
// taking it needs the server entry removed and added again, a step no one does by accident.
void LoginController::askAboutCertificate(const CertificateFacts& facts) {
    const QString title = QStringLiteral("Zertifikat nicht vertrauenswürdig");
    setStatus(title);
    // Ends without a new login and without touching the stored pin.
    if (facts.pinChanged) {
        App().Services->messageBox(
            certificateQuestion(facts) + QStringLiteral("\n\nHat der Server sein Zertifikat "
                                                        "erneuert, entferne ihn unter Optionen > "
                                                        "Allgemein / Login und trage ihn neu ein."),
            IPlatformServices::Icon::Warning, IPlatformServices::Buttons::Ok, title);
        return;
    }
    const int answer =
        App().Services->choose(certificateQuestion(facts), IPlatformServices::Icon::Warning, title,
                               {QStringLiteral("&Einmal annehmen"),
                                QStringLiteral("&Immer annehmen"), QStringLiteral("Abbrechen")});
    // The answer is the index in the list of buttons above. Values other than 0 and 1, including
    // the cancel button's 2, count as a refusal.
    if (answer == 0) {
        tls_.acceptOnce(facts.sha256);
    } else if (answer == 1) {
        PinCertificate(facts.host, facts.port, facts.sha256);
    } else {
        setStatus(QStringLiteral("Zertifikat abgelehnt."));
        return;
    }
    // Runs only after the acceptance is recorded, since the new attempt checks the certificate
    // again. It uses the nickname, password and server now in state_.
    OKClicked();
}
