/*
 * Turns one received line into a ServerMessage value without keeping any state. parseServerLine
 * removes NUL characters and splits off the first character as the code; parseCode picks the
 * parser for it, and the room, moderation, user and friend parsers choose again by a sub-code. The
 * field helpers return views into the line, where an absent field differs from an empty one. Text
 * is copied into QStrings only when the message is built, so a result doesn't depend on the line's
 * lifetime. A failed check at any stage ends in an empty ServerMessage.
 */
#include "protocol/numbers.h"
#include "protocol/servermessage.h"

#include <optional>

namespace {

using OptView = std::optional<QStringView>;

// Fields are counted from 0 in the text after the line's code character.
constexpr QChar kSep = QLatin1Char('#');

// Index just after the n-th separator, or -1 when the text has fewer.
qsizetype afterSeparators(QStringView s, int n) {
    // For "a#b#c" and n = 2 the result is 4, the start of "c". n = 0 gives 0, and a separator at
    // the very end gives the text's size, which still counts as a valid start.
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
    // A length of -1 makes mid() run to the end, which is the case for the last field. In "a#"
    // field 1 is present but empty, while field 2 is absent.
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

// Takes optionals of different types together, so text fields and parsed numbers can be checked in
// one call.
template <typename... Views>
bool present(const Views&... views) {
    return (views.has_value() && ...);
}

// The optional must hold a value; callers check with present() or an equivalent test first.
QString str(const OptView& v) {
    return v->toString();
}

// An absent field and a malformed number both come out as nothing, so callers need only one check
// for the two cases.
std::optional<qint16> int16(OptView v) {
    return v ? wirenum::toInt16(*v) : std::nullopt;
}

std::optional<qint32> int32(OptView v) {
    return v ? wirenum::toInt32(*v) : std::nullopt;
}

// Exactly "1" is true; an empty field, "0" or "01" is false and does not invalidate the line.
bool isFlag(QStringView v) {
    return v == u"1";
}

// A message of type T from the listed fields, or nothing when one of them is missing.
template <typename T, typename... Views>
ServerMessage texts(const Views&... views) {
    if (!present(views...)) {
        return {};
    }
    // The views fill T's members by position, so their order in the call must match the order of
    // the members in servermessage.h. A swap would still compile, since they are all QStrings.
    return T{str(views)...};
}

// Room, user and operator: the shape of most moderation lines.
template <typename T>
ServerMessage roomUserOperator(QStringView r) {
    // Field 1 is skipped because it holds the sub-code that parseModeration has already read.
    return texts<T>(field(r, 0), field(r, 2), field(r, 3));
}

// Reads both kinds of room user list, which share one layout: room, a field not read here, count,
// list. "lobby#j#2#30anna#10ben" gives count 2 and the list "30anna#10ben". The list keeps its
// separators, because its entries are split at "#" later.
ServerMessage userList(QStringView r, bool requested) {
    const OptView room = field(r, 0);
    const OptView list = textAfter(r, 3);
    const std::optional<qint16> count = int16(field(r, 2));
    if (!present(room, list, count)) {
        return {};
    }
    if (requested) {
        return srv::ChannelUserList{str(room), *count, str(list)};
    }
    return srv::ChannelJoinUserList{str(room), *count, str(list)};
}

// Takes the room unchecked, so it relies on parseRoom having tested it.
ServerMessage joinFailed(const OptView& room, qint16 code) {
    return srv::ChannelJoinFailed{str(room), code};
}

ServerMessage parseRoom(QStringView r) {  // "+"
    const OptView room = field(r, 0);
    const OptView sub = field(r, 1);
    // The sub-code must be exactly one character; an empty or longer field makes the line mean
    // nothing instead of matching by its first letter.
    if (!room || !sub || sub->size() != 1) {
        return {};
    }
    switch (sub->at(0).unicode()) {
        case 'a': return texts<srv::ChannelJoined>(room, field(r, 2));
        case 'A': return texts<srv::ChannelLeft>(room, field(r, 2));
        // The list may contain "#" between its own fields, so everything after the sub-code is
        // taken.
        case 'b': return texts<srv::BanList>(room, textAfter(r, 2));
        case 'c': {
            const OptView user = field(r, 2);
            const OptView flag = field(r, 3);
            if (!present(user, flag)) {
                return {};
            }
            // The flag must be present, but its content is not validated: a value other than "1"
            // means not hidden.
            return srv::ChannelHidden{str(room), str(user), isFlag(*flag)};
        }
        case 'Z': return joinFailed(room, 1);
        case 'X': return joinFailed(room, 3);
        case 'E': return joinFailed(room, 4);
        case 'D': return joinFailed(room, 5);
        case 'j': return userList(r, true);
        default: return {};
    }
}

// "lobby#o#anna#ben#3" says that ben gave anna level 3 in lobby.
ServerMessage levelChanged(QStringView r) {
    const OptView room = field(r, 0);
    const OptView user = field(r, 2);
    const OptView op = field(r, 3);
    const std::optional<qint16> level = int16(field(r, 4));
    if (!present(room, user, op, level)) {
        return {};
    }
    return srv::ChannelUserLevelChanged{str(room), str(user), str(op), *level};
}

ServerMessage parseModeration(QStringView r) {  // "*"
    const OptView room = field(r, 0);
    const OptView sub = field(r, 1);
    if (!room || !sub || sub->size() != 1) {
        return {};
    }
    switch (sub->at(0).unicode()) {
        case 'o': return levelChanged(r);
        case 'B': return roomUserOperator<srv::ChannelKicked>(r);
        case 'M': return roomUserOperator<srv::ChannelMuted>(r);
        case 'm': return roomUserOperator<srv::ChannelDeMuted>(r);
        // A ban carries the address as a fourth text, so it can't use roomUserOperator; without
        // that field the line is dropped.
        case 'D': return texts<srv::ChannelBanned>(room, field(r, 2), field(r, 3), field(r, 4));
        case 'd': return roomUserOperator<srv::ChannelIPDebanned>(r);
        // The text is the last part and may itself contain "#", so "lobby#G#anna#a#b" gives the
        // text "a#b".
        case 'G': return texts<srv::ChannelMessage>(room, field(r, 2), textAfter(r, 3));
        default: return {};
    }
}

ServerMessage parseWhois(QStringView r) {
    // At most twelve fields: the last one keeps any further "#".
    OptView f[12];
    for (int i = 0; i < 11; ++i) {
        // Missing fields just stay empty here; the check below decides on the whole answer at
        // once.
        f[i] = field(r, i);
    }
    f[11] = textAfter(r, 11);
    const std::optional<qint32> idle = int32(f[4]);
    const std::optional<qint16> level = int16(f[8]);
    // idle and level stand in for f[4] and f[8], since they are empty if the field is absent or
    // malformed. f[1] is left out because it is the sub-code that led here.
    if (!present(f[0], f[2], f[3], f[5], f[6], f[7], f[9], f[10], f[11], idle, level)) {
        return {};
    }
    srv::WhoIsInfo m;
    m.User = str(f[0]);
    m.Tag = str(f[2]);
    m.IPAdress = str(f[3]);
    m.Idle = *idle;
    m.Client = str(f[5]);
    m.Away = isFlag(*f[6]);
    m.Registered = isFlag(*f[7]);
    m.ServerLevel = *level;
    m.IsIgnored = isFlag(*f[9]);
    m.IgnoresYou = isFlag(*f[10]);
    m.Channels = str(f[11]);
    return m;
}

ServerMessage parseUser(QStringView r) {  // "-"
    const OptView user = field(r, 0);
    const OptView sub = field(r, 1);
    if (!user || !sub || sub->size() != 1) {
        return {};
    }
    switch (sub->at(0).unicode()) {
        // The sender is field 0 and the message starts at field 2, so "anna#G#1#2" delivers "1#2".
        case 'G': return texts<srv::PrivateMessageReceived>(user, textAfter(r, 2));
        case 'w': return texts<srv::PrivateMessageDelivered>(user, textAfter(r, 2));
        case 'k': return parseWhois(r);
        case 'W': return texts<srv::UserIgnored>(user, field(r, 2));
        case 'O': return texts<srv::UserUnIgnored>(user, field(r, 2));
        default: return {};
    }
}

ServerMessage parseFriends(QStringView r) {  // ":"
    if (r.isEmpty()) {
        return {};
    }
    // Present even when nothing follows the sub-code, so "a" alone gives a FriendsList with an
    // empty list. The emptiness check above also protects the at(0) below.
    const OptView payload = r.mid(1);
    switch (r.at(0).unicode()) {
        case 'a': return texts<srv::FriendsList>(payload);
        case 'b': return texts<srv::FriendLoggedIn>(payload);
        case 'c': return texts<srv::FriendLoggedOut>(payload);
        default: return {};
    }
}

ServerMessage parseImportant(QStringView r) {  // "{"
    const OptView user = field(r, 0);
    const OptView message = textAfter(r, 1);
    if (!present(user, message)) {
        return {};
    }
    QString text = str(message);
    // Character 1 marks a line break within the message, as the line itself is one unit; it
    // becomes CR LF for display.
    text.replace(QChar(1), QStringLiteral("\r\n"));
    return srv::ImportantMessage{str(user), text};
}

ServerMessage parseAccepted(QStringView r) {  // "]"
    const OptView nick = field(r, 0);
    // The id is the third field; the second is passed over without a check.
    const std::optional<qint32> id = int32(field(r, 2));
    if (!present(nick, id)) {
        return {};
    }
    return srv::LoginAccepted{str(nick), *id};
}

ServerMessage parseKicked(QStringView r) {  // "$"
    const OptView op = field(r, 0);
    const std::optional<qint16> level = int16(field(r, 1));
    if (!r.contains(kSep) || !present(op, level)) {
        return {};
    }
    return srv::SrvKicked{str(op), *level};
}

// A message whose only member is the number that follows the code.
template <typename T, typename Number>
ServerMessage number(const std::optional<Number>& n) {
    // The number type follows from the argument, so the same template serves 16-bit and 32-bit
    // values; a malformed number yields the empty message.
    if (!n) {
        return {};
    }
    return T{*n};
}

ServerMessage parseJoinInformation(QStringView r) {  // "2"
    return texts<srv::ChannelJoinInformation>(field(r, 0), field(r, 2), field(r, 3));
}

ServerMessage parseCode(char16_t code, QStringView r) {
    // Wrapping the rest makes it usable with texts(). It counts as present even when empty, so a
    // lone "J" still gives an EchoReceived with empty text.
    const OptView all = r;
    switch (code) {
        case u'\u00A7': return srv::FloodprotectionTriggered{};
        case u'$': return parseKicked(r);
        case u'{': return parseImportant(r);
        // The whole rest must be the number: "!5" gives level 5, while "!5#" means nothing.
        case u'!': return number<srv::ServerLevel>(int16(r));
        case u'1': return userList(r, false);
        case u'2': return parseJoinInformation(r);
        case u'd': return texts<srv::SessionId>(all);
        case u'l': return texts<srv::ChannelList>(all);
        case u'J': return texts<srv::EchoReceived>(all);
        case u'p': return texts<srv::ServerInfo>(all);
        case u't': return number<srv::ServerTime>(int32(r));
        case u's': return number<srv::UserCount>(int32(r));
        case u'v': return texts<srv::NotInChannel>(all);
        // Both fields are required; a line with only the user name is dropped.
        case u'x': return texts<srv::UserIsOffline>(field(r, 0), field(r, 1));
        case u'u': return texts<srv::UserIsAway>(field(r, 0), field(r, 1));
        case u'+': return parseRoom(r);
        case u'*': return parseModeration(r);
        case u'-': return parseUser(r);
        case u':': return parseFriends(r);
        case u'&': return srv::HandshakeHello{};
        case u'c': return srv::PasswordRequested{};
        case u'@': return number<srv::Challenge>(int32(r));
        case u']': return parseAccepted(r);
        case u')': return texts<srv::LoginRefused>(all);
        default: return {};
    }
}

}  // namespace

ServerMessage parseServerLine(QStringView line) {
    if (line.isEmpty()) {
        return {};
    }
    // The usual line without NUL is parsed in place, with no copy.
    if (!line.contains(QChar(0))) {
        return parseCode(line.at(0).unicode(), line.mid(1));
    }
    QString clean = line.toString();
    clean.remove(QChar(0));
    // A line made up only of NULs passes the first check but has no code character left here.
    if (clean.isEmpty()) {
        return {};
    }
    // The view points into clean, which lives until parseCode returns; the message holds its own
    // copies by then.
    return parseCode(clean.at(0).unicode(), QStringView(clean).mid(1));
}
