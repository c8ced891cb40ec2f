#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <type_traits>
#include <variant>

// What one server line means, as a plain value: one type per kind of line, its members the
// event's arguments in their declared order. The parser makes them without looking at any
// connection state; the protocol client decides what to do with them.
namespace srv {

// Login handshake; acted on only while a login is under way.
struct HandshakeHello {};     // "&"
struct PasswordRequested {};  // "c"
struct Challenge {            // "@"
    qint32 Value = 0;
};
struct LoginAccepted {  // "]"
    QString NickName;   // as the server spells it
    qint32 UserId = 0;
};
struct LoginRefused {  // ")"
    QString Remainder;
};

// State of the connection, kept by the protocol client.
struct SessionId {  // "d"
    QString Id;
};
struct ServerLevel {  // "!"
    qint16 Level = 0;
};

// Events: handed on to whoever routes them, unchanged.
struct FloodprotectionTriggered {};
struct SrvKicked {
    QString Operator;
    qint16 Level = 0;
};
struct ImportantMessage {
    QString User, Message;
};
struct ChannelJoinUserList {
    QString Channel;
    qint16 UserCount = 0;
    QString UserList;
};
struct ChannelJoinInformation {
    QString Channel, Topic, HomePage;
};
struct ChannelList {
    QString Channels;
};
// The server's echo of a "J" line (the command Echo sends one).
struct EchoReceived {
    QString Text;
};
struct ServerInfo {
    QString Text;
};
struct ServerTime {
    qint32 timestamp = 0;
};
struct UserCount {
    qint32 Users = 0;
};
struct NotInChannel {
    QString Channel;
};
struct UserIsOffline {
    QString User, Source;
};
struct UserIsAway {
    QString User, Source;
};
struct ChannelJoined {
    QString Channel, User;
};
struct ChannelLeft {
    QString Channel, User;
};
struct BanList {
    QString Channel, List;
};
struct ChannelHidden {
    QString Channel, User;
    bool Hidden = false;
};
struct ChannelJoinFailed {
    QString Channel;
    qint16 Code = 0;
};
struct ChannelUserList {
    QString Channel;
    qint16 UserCount = 0;
    QString UserList;
};
struct ChannelUserLevelChanged {
    QString Channel, ChangedUser, Operator;
    qint16 NewUserLevel = 0;
};
struct ChannelKicked {
    QString Channel, KickedUser, Operator;
};
struct ChannelMuted {
    QString Channel, MutedUser, Operator;
};
struct ChannelDeMuted {
    QString Channel, DemutedUser, Operator;
};
struct ChannelBanned {
    QString Channel, BannedUser, Operator, IPAdress;
};
struct ChannelIPDebanned {
    QString Channel, IP, Operator;
};
struct ChannelMessage {
    QString Channel, User, Text;
};
struct PrivateMessageReceived {
    QString User, Text;
};
struct PrivateMessageDelivered {
    QString User, Text;
};
struct WhoIsInfo {
    QString User, Tag, IPAdress;
    qint32 Idle = 0;
    QString Client;
    bool Away = false, Registered = false;
    qint16 ServerLevel = 0;
    bool IsIgnored = false, IgnoresYou = false;
    QString Channels;
};
struct UserIgnored {
    QString User, Tag;
};
struct UserUnIgnored {
    QString User, Tag;
};
struct FriendsList {
    QString List;
};
struct FriendLoggedIn {
    QString User;
};
struct FriendLoggedOut {
    QString User;
};

}  // namespace srv

// monostate: a line that means nothing (unknown code, missing field, malformed number).
using ServerMessage = std::variant<
    std::monostate, srv::HandshakeHello, srv::PasswordRequested, srv::Challenge, srv::LoginAccepted,
    srv::LoginRefused, srv::SessionId, srv::ServerLevel,
    // Events from here on.
    srv::FloodprotectionTriggered, srv::SrvKicked, srv::ImportantMessage, srv::ChannelJoinUserList,
    srv::ChannelJoinInformation, srv::ChannelList, srv::EchoReceived, srv::ServerInfo,
    srv::ServerTime, srv::UserCount, srv::NotInChannel, srv::UserIsOffline, srv::UserIsAway,
    srv::ChannelJoined, srv::ChannelLeft, srv::BanList, srv::ChannelHidden, srv::ChannelJoinFailed,
    srv::ChannelUserList, srv::ChannelUserLevelChanged, srv::ChannelKicked, srv::ChannelMuted,
    srv::ChannelDeMuted, srv::ChannelBanned, srv::ChannelIPDebanned, srv::ChannelMessage,
    srv::PrivateMessageReceived, srv::PrivateMessageDelivered, srv::WhoIsInfo, srv::UserIgnored,
    srv::UserUnIgnored, srv::FriendsList, srv::FriendLoggedIn, srv::FriendLoggedOut>;

// Whether a message is one of the events, which the protocol client hands on as they are.
template <typename T, typename... Alternatives>
constexpr std::size_t alternativeIndex(const std::variant<Alternatives...>*) {
    constexpr bool same[] = {std::is_same_v<T, Alternatives>...};
    std::size_t i = 0;
    while (i < sizeof...(Alternatives) && !same[i]) {
        ++i;
    }
    return i;
}

inline bool isServerEvent(const ServerMessage& m) {
    constexpr std::size_t kFirstEvent =
        alternativeIndex<srv::FloodprotectionTriggered>(static_cast<ServerMessage*>(nullptr));
    return m.index() >= kFirstEvent;
}

// Parses one line as received (line feed already removed). NUL characters are dropped first.
// A line that lacks a field its kind needs, or carries a malformed number, means nothing.
ServerMessage parseServerLine(QStringView line);
