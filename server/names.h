#pragma once

#include <QString>

// Rules for the names users choose. Nicknames become parts of lines, web addresses and
// file names on the client side, so only printable, separator-free names are accepted.
namespace names {

inline constexpr int kMinNickLength = 3;
inline constexpr int kMaxNickLength = 20;
inline constexpr int kMaxRoomNameLength = 30;

enum class NickVerdict { Ok, TooShort, TooLong, Forbidden };

NickVerdict checkNickname(const QString& nick);
bool isValidRoomName(const QString& room);
// Key under which names are looked up: two users may not differ only in letter case.
QString key(const QString& name);

}  // namespace names
