/*
 * Turns the signals of a protocol client into lines of text that tests can compare. Plain signals
 * pass through add(), while a message raised by EventReceived goes to DescribeMessage, which takes
 * its name from a table by variant index and its arguments from the args overload for its type.
 * Both paths append to the same events list, so the lines stand in the order the signals arrived,
 * until take() empties it.
 */
#include "support/eventrecorder.h"

#include "protocol/clsquorvix.h"

#include <iterator>
#include <variant>

namespace {
// Flags need their own helper: passed to n(), a bool would silently widen to a number and read "1"
// or "0".
QString b(bool v) {
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
// Takes the widest signed type, so the qint16 arguments of the signals widen without loss.
QString n(qint64 v) {
    return QString::number(v);
}
}  // namespace

// An empty list still gets its parentheses, so add("LoggedIn", {}) writes "LoggedIn()". A single
// empty argument reads the same, and a '|' inside an argument is not escaped.
void EventRecorder::add(const char* name, const QStringList& args) {
    events << QLatin1String(name) + QLatin1Char('(') + args.join(QLatin1Char('|')) +
                  QLatin1Char(')');
}

// Swapping leaves events empty, so each call returns just what was recorded since the previous one
// and a test can check step by step.
QStringList EventRecorder::take() {
    QStringList out;
    out.swap(events);
    return out;
}

namespace {

using Args = QStringList;

// Each event's arguments in their declared order.
Args args(const std::monostate&) {
    // The empty alternative has no data but is still recorded, as "Ignored()".
    return {};
}
Args args(const srv::HandshakeHello&) {
    return {};
}
Args args(const srv::PasswordRequested&) {
    return {};
}
Args args(const srv::Challenge& e) {
    return {n(e.Value)};
}
Args args(const srv::LoginAccepted& e) {
    return {e.NickName, n(e.UserId)};
}
Args args(const srv::LoginRefused& e) {
    return {e.Remainder};
}
Args args(const srv::SessionId& e) {
    return {e.Id};
}
Args args(const srv::ServerLevel& e) {
    return {n(e.Level)};
}
Args args(const srv::FloodprotectionTriggered&) {
    return {};
}
Args args(const srv::SrvKicked& e) {
    return {e.Operator, n(e.Level)};
}
Args args(const srv::ImportantMessage& e) {
    return {e.User, e.Message};
}
// Has the same three arguments as ChannelUserList below; only the name in front tells the two
// apart in a recorded line.
Args args(const srv::ChannelJoinUserList& e) {
    return {e.Channel, n(e.UserCount), e.UserList};
}
Args args(const srv::ChannelJoinInformation& e) {
    return {e.Channel, e.Topic, e.HomePage};
}
Args args(const srv::ChannelList& e) {
    return {e.Channels};
}
// The recorded name is "Echo", not the type's name, because names come from kNames.
Args args(const srv::EchoReceived& e) {
    return {e.Text};
}
Args args(const srv::ServerInfo& e) {
    return {e.Text};
}
Args args(const srv::ServerTime& e) {
    return {n(e.timestamp)};
}
Args args(const srv::UserCount& e) {
    return {n(e.Users)};
}
Args args(const srv::NotInChannel& e) {
    return {e.Channel};
}
Args args(const srv::UserIsOffline& e) {
    return {e.User, e.Source};
}
Args args(const srv::UserIsAway& e) {
    return {e.User, e.Source};
}
Args args(const srv::ChannelJoined& e) {
    return {e.Channel, e.User};
}
Args args(const srv::ChannelLeft& e) {
    return {e.Channel, e.User};
}
Args args(const srv::BanList& e) {
    return {e.Channel, e.List};
}
Args args(const srv::ChannelHidden& e) {
    return {e.Channel, e.User, b(e.Hidden)};
}
Args args(const srv::ChannelJoinFailed& e) {
    return {e.Channel, n(e.Code)};
}
Args args(const srv::ChannelUserList& e) {
    return {e.Channel, n(e.UserCount), e.UserList};
}
// The affected user comes before the operator, as in the kick, mute and ban events; the new level
// is last. Example: "ChannelUserLevelChanged(chat|anna|bob|5)".
Args args(const srv::ChannelUserLevelChanged& e) {
    return {e.Channel, e.ChangedUser, e.Operator, n(e.NewUserLevel)};
}
Args args(const srv::ChannelKicked& e) {
    return {e.Channel, e.KickedUser, e.Operator};
}
Args args(const srv::ChannelMuted& e) {
    return {e.Channel, e.MutedUser, e.Operator};
}
Args args(const srv::ChannelDeMuted& e) {
    return {e.Channel, e.DemutedUser, e.Operator};
}
Args args(const srv::ChannelBanned& e) {
    return {e.Channel, e.BannedUser, e.Operator, e.IPAdress};
}
// Here the address stands before the operator, while ChannelBanned puts it last.
Args args(const srv::ChannelIPDebanned& e) {
    return {e.Channel, e.IP, e.Operator};
}
Args args(const srv::ChannelMessage& e) {
    return {e.Channel, e.User, e.Text};
}
Args args(const srv::PrivateMessageReceived& e) {
    return {e.User, e.Text};
}
Args args(const srv::PrivateMessageDelivered& e) {
    return {e.User, e.Text};
}
// Eleven arguments, with numbers and flags mixed in between the texts, so expected lines in tests
// must follow exactly this order.
Args args(const srv::WhoIsInfo& e) {
    return {e.User,         e.Tag,           e.IPAdress,      n(e.Idle),
            e.Client,       b(e.Away),       b(e.Registered), n(e.ServerLevel),
            b(e.IsIgnored), b(e.IgnoresYou), e.Channels};
}
Args args(const srv::UserIgnored& e) {
    return {e.User, e.Tag};
}
Args args(const srv::UserUnIgnored& e) {
    return {e.User, e.Tag};
}
Args args(const srv::FriendsList& e) {
    return {e.List};
}
Args args(const srv::FriendLoggedIn& e) {
    return {e.User};
}
Args args(const srv::FriendLoggedOut& e) {
    return {e.User};
}

// The names the tests know the events by, in the order of the message variant.
const char* const kNames[] = {"Ignored",
                              "HandshakeHello",
                              "PasswordRequested",
                              "Challenge",
                              "LoginAccepted",
                              "LoginRefused",
                              "SessionId",
                              "ServerLevel",
                              "FloodprotectionTriggered",
                              "SrvKicked",
                              "ImportantMessage",
                              "ChannelJoinUserList",
                              "ChannelJoinInformation",
                              "ChannelList",
                              "Echo",
                              "ServerInfo",
                              "ServerTime",
                              "UserCount",
                              "NotInChannel",
                              "UserIsOffline",
                              "UserIsAway",
                              "ChannelJoined",
                              "ChannelLeft",
                              "BanList",
                              "ChannelHidden",
                              "ChannelJoinFailed",
                              "ChannelUserList",
                              "ChannelUserLevelChanged",
                              "ChannelKicked",
                              "ChannelMuted",
                              "ChannelDeMuted",
                              "ChannelBanned",
                              "ChannelIPDebanned",
                              "ChannelMessage",
                              "PrivateMessageReceived",
                              "PrivateMessageDelivered",
                              "WhoIsInfo",
                              "UserIgnored",
                              "UserUnIgnored",
                              "FriendsList",
                              "FriendLoggedIn",
                              "FriendLoggedOut"};
// Compares the lengths only. A message inserted in the middle of the variant needs its name at the
// same position here, or the later events would be recorded under a neighbour's name.
static_assert(std::size(kNames) == std::variant_size_v<ServerMessage>,
              "every message needs its name");

}  // namespace

// std::visit picks the args overload at compile time, so a new message type needs one, declared
// above this function. The visit also comes before the table lookup: a valueless variant throws
// there and its index never reaches kNames.
QString DescribeMessage(const ServerMessage& m) {
    const QStringList list = std::visit([](const auto& e) { return args(e); }, m);
    return QLatin1String(kNames[m.index()]) + QLatin1Char('(') + list.join(QLatin1Char('|')) +
           QLatin1Char(')');
}

// The client becomes the parent and deletes the recorder with itself. With this as the context of
// each connection, a recorder destroyed earlier is disconnected automatically.
EventRecorder::EventRecorder(clsQuorvix* c, bool withRawLines) : QObject(c) {
    using Q = clsQuorvix;
    using S = const QString&;
    connect(c, &Q::LoginProgress, this, [this](qint16 p, qint16 m) {
        add("LoginProgress", {n(p), n(m)});
    });
    connect(c, &Q::LoginError, this, [this](qint16 code) { add("LoginError", {n(code)}); });
    connect(c, &Q::ConnectionError, this, [this](qint16 num, S d) {
        add("ConnectionError", {n(num), d});
    });
    connect(c, &Q::LoggedIn, this, [this] { add("LoggedIn", {}); });
    connect(c, &Q::LoggedOut, this, [this] { add("LoggedOut", {}); });
    // Appends directly instead of calling add(), since DescribeMessage already returns the
    // finished line with name and parentheses.
    connect(c, &Q::EventReceived, this,
            [this](const ServerMessage& m) { events << DescribeMessage(m); });
    connect(c, &Q::ServerLevelChanged, this,
            [this](qint16 l) { add("ServerLevelChanged", {n(l)}); });
    // The flag is not stored: raw lines are either connected here or not recorded for this
    // recorder's whole life.
    if (withRawLines) {
        connect(c, &Q::DataReceived, this, [this](S d) { add("DataReceived", {d}); });
        connect(c, &Q::DataSent, this, [this](S d) { add("DataSent", {d}); });
    }
}
