#pragma once

#include "wirefields.h"

#include <QChar>
#include <QString>
#include <QStringList>

// The codes of the chat protocol as quorvixd reads and writes them. A line starts with one
// code character; "+", "*", "-" and ":" lines carry a sub-code in their fields. Every code
// lives here only, so a code that the client reads one way cannot drift apart in two files.
namespace code {

// Before the login.
inline constexpr QChar kGreeting = u'&';
inline constexpr QChar kClientVersion = u'A';
inline constexpr QChar kClientName = u'B';
inline constexpr QChar kNickname = u']';
inline constexpr QChar kPassword = u')';
inline constexpr QChar kPasswordWanted = u'c';
inline constexpr QChar kChallenge = u'@';
inline constexpr QChar kAnswer = u'>';
inline constexpr QChar kRefusal = u')';
// After the login.
inline constexpr QChar kLoggedIn = u']';
inline constexpr QChar kSession = u'd';
inline constexpr QChar kServerLevel = u'!';
inline constexpr QChar kRoom = u'+';
inline constexpr QChar kRoomAction = u'*';
inline constexpr QChar kUser = u'-';
inline constexpr QChar kFriend = u':';
inline constexpr QChar kRoomUsers = u'1';
inline constexpr QChar kRoomInfo = u'2';
inline constexpr QChar kNotInRoom = u'v';
inline constexpr QChar kRoomList = u'l';
inline constexpr QChar kNoSuchUser = u'x';
inline constexpr QChar kAway = u'u';
inline constexpr QChar kBack = u'U';
inline constexpr QChar kEcho = u'J';
inline constexpr QChar kServerInfo = u'p';
inline constexpr QChar kTime = u't';
inline constexpr QChar kUserCount = u's';
inline constexpr QChar kQuit = u'e';
inline constexpr QChar kImportant = u'{';
inline constexpr QChar kKick = u'$';
inline constexpr QChar kHarshKick = u'~';
inline constexpr QChar kFlood = u'\u00a7';

// Why a connection is refused (after kRefusal).
namespace refusal {
inline constexpr QChar kTooShort = u'0';
inline constexpr QChar kTooLong = u'1';
inline constexpr QChar kForbidden = u'2';
inline constexpr QChar kServerFull = u'3';
inline constexpr QChar kTaken = u'U';
inline constexpr QChar kBanned = u'D';
inline constexpr QChar kFailed = u'x';
inline constexpr QChar kWrongPassword = u'c';
}  // namespace refusal

// Sub-codes of "+" lines.
namespace room {
inline constexpr QChar kJoin = u'a';
inline constexpr QChar kLeave = u'A';
inline constexpr QChar kUsers = u'j';
inline constexpr QChar kBans = u'b';
inline constexpr QChar kHide = u'c';
inline constexpr QChar kInvalidName = u'Z';
inline constexpr QChar kTooManyRooms = u'X';
inline constexpr QChar kBanned = u'D';
inline constexpr QChar kFull = u'E';
}  // namespace room

// Sub-codes of "*" lines.
namespace action {
inline constexpr QChar kTalk = u'G';
inline constexpr QChar kLevel = u'o';
inline constexpr QChar kDeban = u'd';
inline constexpr QChar kKick = u'B';
inline constexpr QChar kMute = u'M';
inline constexpr QChar kUnmute = u'm';
inline constexpr QChar kBan = u'D';
}  // namespace action

// Sub-codes of "-" lines, and what a "x" line names as the failed request.
namespace user {
inline constexpr QChar kPrivate = u'G';
inline constexpr QChar kSpecial = u'X';
inline constexpr QChar kEchoed = u'w';
inline constexpr QChar kWhois = u'k';
inline constexpr QChar kIgnore = u'W';
inline constexpr QChar kUnignore = u'O';
inline constexpr QChar kFailedPrivate = u'h';
}  // namespace user

// Sub-codes of ":" lines.
namespace friends {
inline constexpr QChar kList = u'a';
inline constexpr QChar kOnline = u'b';
inline constexpr QChar kOffline = u'c';
inline constexpr QChar kAdd = u'f';
inline constexpr QChar kRemove = u'g';
}  // namespace friends

// Sub-code of the kKick and kHarshKick requests.
inline constexpr QChar kKickRequest = u'a';
inline constexpr QChar kHarshKickRequest = u'h';

inline bool is(const QString& field, QChar sub) {
    return field.size() == 1 && field.at(0) == sub;
}

inline QString flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// A line of `lead` followed by its "#"-separated fields.
inline QString line(QChar lead, const QStringList& fields) {
    return lead + fields.join(wire::kSeparator);
}

}  // namespace code
