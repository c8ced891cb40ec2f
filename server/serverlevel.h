#pragma once

// Server levels of accounts, apart from the levels users hold in rooms. The chat, the room
// rules and the administration page all decide by these.
namespace serverlevel {

// Kicks users, sees full addresses and hidden rooms, opens the administration page.
inline constexpr int kOperator = 1;
inline constexpr int kPermanentOperator = 2;
// Rules every room, kicks harshly, sends important messages and sets others' levels.
inline constexpr int kAdmin = 9;

inline bool isOperator(int level) {
    return level >= kOperator;
}
inline bool isAdmin(int level) {
    return level >= kAdmin;
}
inline bool isValid(int level) {
    return level >= 0 && level <= kAdmin;
}
// A server kick needs operator rights, the harsh one an administrator's, and a target of a
// lower level: operators cannot throw each other out.
inline bool mayKick(int actor, int target, bool harsh) {
    return actor >= (harsh ? kAdmin : kOperator) && target < actor;
}

}  // namespace serverlevel
