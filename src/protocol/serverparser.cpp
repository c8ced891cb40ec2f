#include "protocol/numbers.h"
#include "protocol/servermessage.h"

#include <optional>

namespace {

using K = ServerMessageKind;
using OptView = std::optional<QStringView>;

constexpr QChar kSep = QLatin1Char('#');

// Index just after the n-th separator, or -1 when the text has fewer.
qsizetype afterSeparators(QStringView s, int n) {
    qsizetype pos = 0;
    for (int i = 0; i < n; ++i) {
        const qsizetype hash = s.indexOf(kSep, pos);
        if (hash < 0) {
            return -1;
        }
        pos = hash + 1;
    }
    return pos;
}

// The i-th "#" field on its own.
OptView field(QStringView s, int i) {
    const qsizetype start = afterSeparators(s, i);
    if (start < 0) {
        return std::nullopt;
    }
    const qsizetype end = s.indexOf(kSep, start);
    return s.mid(start, end < 0 ? -1 : end - start);
}

// Everything after the first n fields and their separators: a free text that may hold "#".
OptView textAfter(QStringView s, int n) {
    const qsizetype start = afterSeparators(s, n);
    if (start < 0) {
        return std::nullopt;
    }
    return s.mid(start);
}

bool allPresent(std::initializer_list<OptView> views) {
    for (const auto& v : views) {
        if (!v) {
            return false;
        }
    }
    return true;
}

ServerMessage make(K kind, std::initializer_list<OptView> texts) {
    ServerMessage m;
    if (!allPresent(texts)) {
        return m;
    }
    m.kind = kind;
    int i = 0;
    for (const auto& v : texts) {
        m.text[i++] = v->toString();
    }
    return m;
}

ServerMessage withNumber(ServerMessage m, std::optional<qint32> n, int index = 0) {
    if (m.kind == K::Ignored || !n) {
        return ServerMessage{};
    }
    m.number[index] = *n;
    return m;
}

std::optional<qint32> int16(OptView v) {
    if (!v) {
        return std::nullopt;
    }
    const auto n = wirenum::toInt16(*v);
    return n ? std::optional<qint32>(*n) : std::nullopt;
}

std::optional<qint32> int32(OptView v) {
    return v ? wirenum::toInt32(*v) : std::nullopt;
}

bool isFlag(QStringView v) {
    return v == u"1";
}

ServerMessage parseRoom(QStringView r) {  // "+"
    const OptView room = field(r, 0);
    const OptView sub = field(r, 1);
    if (!room || !sub || sub->size() != 1) {
        return {};
    }
    switch (sub->at(0).unicode()) {
        case 'a': return make(K::ChannelJoined, {room, field(r, 2)});
        case 'A': return make(K::ChannelLeft, {room, field(r, 2)});
        case 'b': return make(K::BanList, {room, textAfter(r, 2)});
        case 'c': {
            const OptView flag = field(r, 3);
            ServerMessage m = make(K::ChannelHidden, {room, field(r, 2), flag});
            m.flag[0] = flag && isFlag(*flag);
            m.text[2].clear();
            return m;
        }
        case 'Z': return withNumber(make(K::ChannelJoinFailed, {room}), 1);
        case 'X': return withNumber(make(K::ChannelJoinFailed, {room}), 3);
        case 'E': return withNumber(make(K::ChannelJoinFailed, {room}), 4);
        case 'D': return withNumber(make(K::ChannelJoinFailed, {room}), 5);
        case 'j':
            return withNumber(make(K::ChannelUserList, {room, textAfter(r, 3)}),
                              int16(field(r, 2)));
        default: return {};
    }
}

ServerMessage parseModeration(QStringView r) {  // "*"
    const OptView room = field(r, 0);
    const OptView sub = field(r, 1);
    if (!room || !sub || sub->size() != 1) {
        return {};
    }
    const OptView f2 = field(r, 2);
    const OptView f3 = field(r, 3);
    switch (sub->at(0).unicode()) {
        case 'o':
            return withNumber(make(K::ChannelUserLevelChanged, {room, f2, f3}), int16(field(r, 4)));
        case 'B': return make(K::ChannelKicked, {room, f2, f3});
        case 'M': return make(K::ChannelMuted, {room, f2, f3});
        case 'm': return make(K::ChannelDeMuted, {room, f2, f3});
        case 'D': return make(K::ChannelBanned, {room, f2, f3, field(r, 4)});
        case 'd': return make(K::ChannelIPDebanned, {room, f2, f3});
        case 'G': return make(K::ChannelMessage, {room, f2, textAfter(r, 3)});
        default: return {};
    }
}

ServerMessage parseWhois(QStringView r) {
    // At most twelve fields: the last one keeps any further "#".
    std::optional<QStringView> f[12];
    for (int i = 0; i < 11; ++i) {
        f[i] = field(r, i);
    }
    f[11] = textAfter(r, 11);
    ServerMessage m = make(K::WhoIsInfo, {f[0], f[2], f[3], f[5], f[11]});
    m = withNumber(std::move(m), int32(f[4]), 0);
    m = withNumber(std::move(m), int16(f[8]), 1);
    if (m.kind == K::Ignored || !allPresent({f[6], f[7], f[9], f[10]})) {
        return {};
    }
    m.flag[0] = isFlag(*f[6]);   // Away
    m.flag[1] = isFlag(*f[7]);   // Registered
    m.flag[2] = isFlag(*f[9]);   // IsIgnored
    m.flag[3] = isFlag(*f[10]);  // IgnoresYou
    return m;
}

ServerMessage parseUser(QStringView r) {  // "-"
    const OptView user = field(r, 0);
    const OptView sub = field(r, 1);
    if (!user || !sub || sub->size() != 1) {
        return {};
    }
    switch (sub->at(0).unicode()) {
        case 'G': return make(K::PrivateMessageReceived, {user, textAfter(r, 2)});
        case 'w': return make(K::PrivateMessageDelivered, {user, textAfter(r, 2)});
        case 'k': return parseWhois(r);
        case 'W': return make(K::UserIgnored, {user, field(r, 2)});
        case 'O': return make(K::UserUnIgnored, {user, field(r, 2)});
        default: return {};
    }
}

ServerMessage parseFriends(QStringView r) {  // ":"
    if (r.isEmpty()) {
        return {};
    }
    const OptView payload = r.mid(1);
    switch (r.at(0).unicode()) {
        case 'a': return make(K::FriendsList, {payload});
        case 'b': return make(K::FriendLoggedIn, {payload});
        case 'c': return make(K::FriendLoggedOut, {payload});
        default: return {};
    }
}

ServerMessage parseImportant(QStringView r) {  // "{"
    ServerMessage m = make(K::ImportantMessage, {field(r, 0), textAfter(r, 1)});
    m.text[1].replace(QChar(1), QStringLiteral("\r\n"));
    return m;
}

ServerMessage parseAccepted(QStringView r) {  // "]"
    return withNumber(make(K::LoginAccepted, {field(r, 0)}), int32(field(r, 2)));
}

ServerMessage parseKicked(QStringView r) {  // "$"
    if (!r.contains(kSep)) {
        return {};
    }
    return withNumber(make(K::SrvKicked, {field(r, 0)}), int16(field(r, 1)));
}

ServerMessage parseCode(char16_t code, QStringView r) {
    switch (code) {
        case u'\u00A7': return make(K::FloodprotectionTriggered, {});
        case u'$': return parseKicked(r);
        case u'{': return parseImportant(r);
        case u'!': return withNumber(make(K::ServerLevel, {}), int16(r));
        case u'1':
            return withNumber(make(K::ChannelJoinUserList, {field(r, 0), textAfter(r, 3)}),
                              int16(field(r, 2)));
        case u'2': return make(K::ChannelJoinInformation, {field(r, 0), field(r, 2), field(r, 3)});
        case u'd': return make(K::SessionId, {r});
        case u'l': return make(K::ChannelList, {r});
        case u'J': return make(K::Echo, {r});
        case u'p': return make(K::ServerInfo, {r});
        case u't': return withNumber(make(K::ServerTime, {}), int32(r));
        case u's': return withNumber(make(K::UserCount, {}), int32(r));
        case u'v': return make(K::NotInChannel, {r});
        case u'x': return make(K::UserIsOffline, {field(r, 0), field(r, 1)});
        case u'u': return make(K::UserIsAway, {field(r, 0), field(r, 1)});
        case u'+': return parseRoom(r);
        case u'*': return parseModeration(r);
        case u'-': return parseUser(r);
        case u':': return parseFriends(r);
        case u'&': return make(K::HandshakeHello, {});
        case u'c': return make(K::PasswordRequested, {});
        case u'@': return withNumber(make(K::Challenge, {}), int32(r));
        case u']': return parseAccepted(r);
        case u')': return make(K::LoginRefused, {r});
        default: return {};
    }
}

}  // namespace

ServerMessage parseServerLine(QStringView line) {
    if (line.isEmpty()) {
        return {};
    }
    if (!line.contains(QChar(0))) {
        return parseCode(line.at(0).unicode(), line.mid(1));
    }
    QString clean = line.toString();
    clean.remove(QChar(0));
    if (clean.isEmpty()) {
        return {};
    }
    return parseCode(clean.at(0).unicode(), QStringView(clean).mid(1));
}
