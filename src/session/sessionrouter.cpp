/*
 * Carries what the protocol client reports to the windows, the shared session data and the log. A
 * server event enters through onEvent, which picks the on() specialisation for its type; that row
 * finds a window through the registry, the factory or one of the server...Window helpers and calls
 * it. List answers are first decoded into the SessionContext, because the room list window is then
 * told to display without being handed the data. Window lookups may give null, and the row then
 * skips that window.
 */
#include "session/sessionrouter.h"

#include "app/appstate.h"
#include "session/windowregistry.h"
#include "platform/services.h"
#include "protocol/clsquorvix.h"
#include "protocol/serverlists.h"
#include "session/sessioncontext.h"

#include <variant>

SessionRouter::SessionRouter(SessionContext& session, IWindowFactory* factory, ILoginView* login,
                             QObject* parent)
    : QObject(parent),
      session_(session),
      client_(&session.QuorvixClient),
      registry_(&session.registry),
      factory_(factory),
      login_(login) {
    // Runs after the initialisers, so client_ is already set when the signals are connected.
    connectRoutes();
    connectReconnector();
}

// The routing table: the protocol client's signals of the connection, then one row per server
// event (the specialisations of on() below, chosen by onEvent).
void SessionRouter::connectRoutes() {
    using Q = clsQuorvix;
    using R = SessionRouter;
    connect(client_, &Q::LoginProgress, this, &R::onLoginProgress);
    connect(client_, &Q::LoginError, this, &R::onLoginError);
    connect(client_, &Q::CertificateRefused, this, &R::onCertificateRefused);
    connect(client_, &Q::EncryptionFailed, this, &R::onEncryptionFailed);
    connect(client_, &Q::LoggedIn, this, &R::onLoggedIn);
    connect(client_, &Q::LoggedOut, this, &R::onLoggedOut);
    connect(client_, &Q::ConnectionError, this, &R::onConnectionError);
    connect(client_, &Q::ServerLevelChanged, this, &R::onServerLevelChanged);
    connect(client_, &Q::EventReceived, this, &R::onEvent);
    connect(client_, &Q::DataReceived, this, &R::onDataReceived);
    connect(client_, &Q::DataSent, this, &R::onDataSent);
    // What the user asked for opens its window whatever the quota of the server's windows.
    connect(client_, &Q::JoinRequested, this,
            [this](const QString& room) { windowQuota_.expectJoin(room); });
    // An echo that starts with "w" is a word lookup: "wHaus" registers "Haus" as expected.
    // on(EchoReceived) cuts the word from the answer in the same way, so both sides name it alike
    // to the quota.
    connect(client_, &Q::EchoRequested, this, [this](const QString& text) {
        if (text.startsWith(QLatin1Char('w'))) {
            windowQuota_.expect(ServerWindowQuota::Kind::WordInfo, text.mid(1));
        }
    });
}

// ChannelJoinInformation, NotInChannel, ServerTime and ServerInfo, and the lines of the
// handshake, have no row.
template <typename Event>
void SessionRouter::on(const Event&) {}

// ---- Server ----

template <>
void SessionRouter::on(const srv::SrvKicked& e) {
    // The server closes the connection after a kick: that loss must not log in again.
    reconnector_.stop();
    backToLogin(QStringLiteral("Gekickt von ") + e.Operator);
    addLogEntry(QStringLiteral("Gekickt von ") + e.Operator);
}

// The count only goes into the shared context; no window is called from here.
template <>
void SessionRouter::on(const srv::UserCount& e) {
    session_.OnlineUserCount = e.Users;
}

// Every lookup gets a popup of its own; those the user did not ask for count against the
// quota of windows from the server.
template <>
void SessionRouter::on(const srv::EchoReceived& e) {
    if (!e.Text.startsWith(QLatin1Char('w'))) {
        return;
    }
    const QString word = e.Text.mid(1);
    // Asked before the factory, so a refused word creates no popup.
    if (!admitWindow(ServerWindowQuota::Kind::WordInfo, word)) {
        return;
    }
    if (IWordInfoWindow* popup = factory_->createWordInfoWindow()) {
        popup->InitWithoutData(word);
    }
}

template <>
void SessionRouter::on(const srv::FloodprotectionTriggered&) {
    for (IChannelWindow* window : registry_->channels.values()) {
        window->AddWarningMessage(QStringLiteral("Floodschutz ausgelöst"));
    }
    addLogEntry(QStringLiteral("Floodschutz!"));
}

// The same two lists serve the loops and the check at the end, so the message box appears only
// when there was neither a channel nor a dialog window to show the message in.
template <>
void SessionRouter::on(const srv::ImportantMessage& e) {
    const QList<IChannelWindow*> channels = registry_->channels.values();
    const QList<IDialogWindow*> dialogs = registry_->dialogs.values();
    for (IChannelWindow* window : channels) {
        window->AddImportantMessage(e.User, e.Message);
    }
    for (IDialogWindow* window : dialogs) {
        window->AddImportantMessage(e.User, e.Message);
    }
    if (channels.isEmpty() && dialogs.isEmpty()) {
        App().Services->messageBox(
            e.User + QStringLiteral(": ") + e.Message, IPlatformServices::Icon::Information,
            IPlatformServices::Buttons::Ok, QStringLiteral("Wichtige Nachricht"));
    }
}

// ---- Rooms ----

template <>
void SessionRouter::on(const srv::ChannelJoined& e) {
    // A null window drops the event without a log entry; the other rows that use
    // serverChannelWindow do the same.
    if (IChannelWindow* window = serverChannelWindow(e.Channel)) {
        window->AddJoinMessage(e.User);
    }
}

template <>
void SessionRouter::on(const srv::ChannelLeft& e) {
    // The session's own leave ends here, before a window is looked up for the room. The nickname
    // is compared exactly, including letter case.
    if (e.User == client_->NickName()) {
        return;
    }
    if (IChannelWindow* window = serverChannelWindow(e.Channel)) {
        window->AddLeaveMessage(e.User);
    }
}

template <>
void SessionRouter::on(const srv::ChannelMessage& e) {
    if (IChannelWindow* window = serverChannelWindow(e.Channel)) {
        window->AddUserMessage(e.User, e.Text);
    }
}

template <>
void SessionRouter::on(const srv::ChannelJoinUserList& e) {
    if (IChannelWindow* window = serverChannelWindow(e.Channel)) {
        window->DisplayUserList(e.UserCount, e.UserList);
    }
}

// One answer can serve two readers. If the room list window asked, the decoded users are stored
// for it and the flag is cleared, so that the next answer is not taken for a reply to the same
// request. In either case the room's own window gets the raw list as well, if the registry has
// one.
template <>
void SessionRouter::on(const srv::ChannelUserList& e) {
    if (session_.RoomUsersRequested) {
        // Must come before DisplayChannelUsers, which takes no arguments and relies on the stored
        // list.
        session_.RoomUserList = DecodeRoomUserList(e.UserCount, e.UserList);
        if (IRoomListWindow* rooms = factory_->roomListWindow(true)) {
            rooms->showWindow();
            rooms->DisplayChannelUsers();
        }
        session_.RoomUsersRequested = false;
    }
    if (IChannelWindow* window = registry_->getChannelWindow(e.Channel, false)) {
        window->DisplayUserList(e.UserCount, e.UserList);
    }
}

template <>
void SessionRouter::on(const srv::ChannelUserLevelChanged& e) {
    if (IChannelWindow* window = serverChannelWindow(e.Channel)) {
        window->UserLevelChanged(e.ChangedUser, e.Operator, e.NewUserLevel);
    }
}

// Shared by the moderation rows and the visibility notice, so these texts all appear as warnings
// in the room's window and none of them reaches the log.
void SessionRouter::channelWarning(const QString& channel, const QString& text) {
    if (IChannelWindow* window = serverChannelWindow(channel)) {
        window->AddWarningMessage(text);
    }
}

// "<user> wurde von <operator> <what>" in the room's window.
void SessionRouter::moderation(const QString& channel, const QString& user, const QString& op,
                               const QString& what) {
    channelWarning(channel, user + QStringLiteral(" wurde von ") + op + QLatin1Char(' ') + what);
}

template <>
void SessionRouter::on(const srv::ChannelKicked& e) {
    moderation(e.Channel, e.KickedUser, e.Operator, QStringLiteral("gekickt"));
}

template <>
void SessionRouter::on(const srv::ChannelMuted& e) {
    moderation(e.Channel, e.MutedUser, e.Operator, QStringLiteral("stummgestellt"));
}

template <>
void SessionRouter::on(const srv::ChannelDeMuted& e) {
    moderation(e.Channel, e.DemutedUser, e.Operator, QStringLiteral("entmuted"));
}

template <>
void SessionRouter::on(const srv::ChannelBanned& e) {
    // The IP travels inside the user argument, which puts it in brackets behind the name: "Anna
    // (IP) wurde von Ben gebannt".
    moderation(e.Channel, e.BannedUser + QStringLiteral(" (") + e.IPAdress + QLatin1Char(')'),
               e.Operator, QStringLiteral("gebannt"));
}

template <>
void SessionRouter::on(const srv::ChannelIPDebanned& e) {
    // This row passes the IP where the others pass a nickname, so the sentence begins with it.
    moderation(e.Channel, e.IP, e.Operator, QStringLiteral("entbannt"));
}

template <>
void SessionRouter::on(const srv::ChannelHidden& e) {
    channelWarning(e.Channel, QStringLiteral("Dieser Raum wurde durch ") + e.User +
                                  (e.Hidden ? QStringLiteral(" unsichtbar gemacht")
                                            : QStringLiteral(" sichtbar gemacht")));
}

template <>
void SessionRouter::on(const srv::ChannelJoinFailed& e) {
    // An empty text means that the code has no message, and then nothing is logged.
    const QString text = JoinFailedText(e.Code);
    if (!text.isEmpty()) {
        addLogEntry(text);
    }
}

template <>
void SessionRouter::on(const srv::BanList& e) {
    // Asks the registry directly with false instead of going through serverChannelWindow; without
    // a window the list is dropped.
    if (IChannelWindow* window = registry_->getChannelWindow(e.Channel, false)) {
        window->ShowBanlist(e.List);
    }
}

template <>
void SessionRouter::on(const srv::ChannelList& e) {
    // Stored first, since DisplayChannels gets no data handed over. The new list replaces the
    // previous one even when the factory returns no window.
    session_.RoomList = DecodeRoomList(e.Channels);
    if (IRoomListWindow* rooms = factory_->roomListWindow(true)) {
        // A window already on screen is only refilled, without another showWindow call.
        if (!rooms->isShown()) {
            rooms->showWindow();
        }
        rooms->DisplayChannels();
    }
}

// ---- Users ----

template <>
void SessionRouter::on(const srv::PrivateMessageReceived& e) {
    if (IDialogWindow* window = serverDialogWindow(e.User)) {
        window->AddUserMessage(e.User, e.Text);
    }
}

// The echo of a message that this session sent: e.User selects the dialog, but the line is written
// under the session's own nickname.
template <>
void SessionRouter::on(const srv::PrivateMessageDelivered& e) {
    if (IDialogWindow* window = serverDialogWindow(e.User)) {
        window->AddUserMessage(client_->NickName(), e.Text);
    }
}

template <>
void SessionRouter::on(const srv::UserIsAway& e) {
    if (IDialogWindow* window = serverDialogWindow(e.User)) {
        // Away is passed as (false, true), while the offline row below passes (true, false), so
        // the two states exclude each other.
        window->SetUserState(false, true);
    }
}

template <>
void SessionRouter::on(const srv::UserIsOffline& e) {
    // Source tells which kind of window the answer belongs to: "h" goes to the dialog, "k" to the
    // whois window. Any other value is ignored.
    if (e.Source == QLatin1String("h")) {
        if (IDialogWindow* window = serverDialogWindow(e.User)) {
            window->SetUserState(true, false);
        }
    } else if (e.Source == QLatin1String("k")) {
        if (IWhoisWindow* window = serverWhoisWindow(e.User)) {
            window->UserIsOffline();
        }
    }
}

template <>
void SessionRouter::on(const srv::WhoIsInfo& e) {
    if (IWhoisWindow* window = serverWhoisWindow(e.User)) {
        window->ShowData(e);
    }
}

// Logs the answer first, whatever the tag says, then warns in the window that the tag points to.
// "chanLobby" leads to the room "Lobby", the part after the four letters of "chan". "dia" only
// marks the kind, and the dialog is found by the user's name. Both lookups pass false, and with no
// window found or another tag the log entry is all that remains.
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

template <>
void SessionRouter::on(const srv::UserIgnored& e) {
    ignoreAnswer(e.User, e.Tag, QStringLiteral(" ignoriert"),
                 QStringLiteral(" wird jetzt ignoriert"));
}

template <>
void SessionRouter::on(const srv::UserUnIgnored& e) {
    ignoreAnswer(e.User, e.Tag, QStringLiteral(" deignoriert"),
                 QStringLiteral(" wird nicht mehr ignoriert"));
}

template <>
void SessionRouter::on(const srv::FriendsList& e) {
    // Hands the whole decoded list to the model, whereas the login and logout rows below pass it a
    // single name.
    session_.friends.setOnline(DecodeFriendsList(e.List));
    showFriends();
}

template <>
void SessionRouter::on(const srv::FriendLoggedIn& e) {
    session_.friends.loggedIn(e.User);
    showFriends();
    addLogEntry(QStringLiteral("Login: ") + e.User);
}

template <>
void SessionRouter::on(const srv::FriendLoggedOut& e) {
    // The friends panel is redrawn only when the model returns true, but the logout is logged in
    // both cases.
    if (session_.friends.loggedOut(e.User)) {
        showFriends();
    }
    addLogEntry(QStringLiteral("Logout: ") + e.User);
}

// Passes the complete online list rather than a single change, so the model has to be updated
// before this is called.
void SessionRouter::showFriends() {
    if (IMainView* main = factory_->mainWindow(true)) {
        main->setFriends(session_.friends.online());
    }
}

// After every row above, so that each event finds its own.
void SessionRouter::onEvent(const ServerMessage& event) {
    // The generic lambda is instantiated for each event type, and overload resolution leads to its
    // specialisation. A type without one lands in the empty primary template and is dropped
    // silently, so a new event type compiles even when nobody has written a row for it.
    std::visit([this](const auto& e) { on(e); }, event);
}

// Codes 1 and 5 share a text. Codes not listed, 2 among them, give an empty string, which
// on(ChannelJoinFailed) takes as the sign to stay quiet.
QString SessionRouter::JoinFailedText(qint16 code) {
    switch (code) {
        case 1:
        case 5: return QStringLiteral("Verbotener Raum");
        case 3: return QStringLiteral("Join fehlgeschlagen");
        case 4: return QStringLiteral("Raum ist voll");
        default: return QString();
    }
}
