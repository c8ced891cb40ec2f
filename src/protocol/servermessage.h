#pragma once

#include <QString>
#include <QStringView>

// What one server line means, as a plain value. The parser fills it without looking at any
// connection state; the protocol client decides what to do with it.
enum class ServerMessageKind : quint8 {
    Ignored,
    // Login handshake; acted on only while a login is under way.
    HandshakeHello,     // "&"
    PasswordRequested,  // "c"
    Challenge,          // "@": number[0] = the challenge
    LoginAccepted,      // "]": text[0] = nickname as the server spells it, number[0] = user id
    LoginRefused,       // ")": text[0] = remainder
    // State changes.
    SessionId,    // "d": text[0]
    ServerLevel,  // "!": number[0]
    // Events; text, number and flag hold the event's arguments in their declared order.
    FloodprotectionTriggered,
    SrvKicked,
    ImportantMessage,
    ChannelJoinUserList,
    ChannelJoinInformation,
    ChannelList,
    Echo,
    ServerInfo,
    ServerTime,
    UserCount,
    NotInChannel,
    UserIsOffline,
    UserIsAway,
    ChannelJoined,
    ChannelLeft,
    BanList,
    ChannelHidden,
    ChannelJoinFailed,
    ChannelUserList,
    ChannelUserLevelChanged,
    ChannelKicked,
    ChannelMuted,
    ChannelDeMuted,
    ChannelBanned,
    ChannelIPDebanned,
    ChannelMessage,
    PrivateMessageReceived,
    PrivateMessageDelivered,
    WhoIsInfo,
    UserIgnored,
    UserUnIgnored,
    FriendsList,
    FriendLoggedIn,
    FriendLoggedOut,
};

struct ServerMessage {
    ServerMessageKind kind = ServerMessageKind::Ignored;
    QString text[5];
    qint32 number[2] = {0, 0};
    bool flag[4] = {false, false, false, false};
};

// Parses one line as received (line feed already removed). NUL characters are dropped first.
// A line that lacks a field its kind needs, or carries a malformed number, is Ignored.
ServerMessage parseServerLine(QStringView line);
