/*
 * Builds the room list within a length budget and masks addresses, working only on the values
 * passed in.
 */
#include "chatanswers.h"

#include "chatcodes.h"
#include "wirefields.h"

#include <algorithm>
#include <numeric>

namespace answers {

namespace {

QString roomListEntry(const RoomSummary& room) {
    return QStringList{room.name,
                       QString::number(room.users),
                       code::flag(room.users > 0),
                       room.owner,
                       room.topic,
                       room.homePage}
        .join(wire::kSeparator);
}

}  // namespace

QStringList roomListEntries(const QList<RoomSummary>& rooms, qsizetype budget) {
    QStringList entries;
    qsizetype length = 1;  // the code
    for (const RoomSummary& room : rooms) {
        entries << roomListEntry(room);
        length += entries.last().size() + 1;
    }
    if (length <= budget) {
        return entries;
    }
    QList<qsizetype> byUsers(rooms.size());
    std::iota(byUsers.begin(), byUsers.end(), 0);
    // Sorts indexes, not rooms, so the given order survives; rooms with equally many users keep
    // their relative order.
    std::stable_sort(byUsers.begin(), byUsers.end(), [&rooms](qsizetype a, qsizetype b) {
        return rooms[a].users > rooms[b].users;
    });
    QList<bool> chosen(rooms.size(), false);
    length = 1;
    for (const qsizetype i : std::as_const(byUsers)) {
        const qsizetype size = entries[i].size() + 1;
        // A room that does not fit is skipped, not the end of the search. With budget 30 and
        // entries of 10, 20 and 5 characters, busiest first, the length goes from 1 to 12, the
        // second would make 33, and the third still fits at 18.
        if (length + size <= budget) {
            chosen[i] = true;
            length += size;
        }
    }
    QStringList fitting;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (chosen[i]) {
            fitting << entries[i];
        }
    }
    return fitting;
}

QString addressShownTo(const QString& address, bool seesWhole) {
    if (seesWhole) {
        return address;
    }
    const qsizetype lastDot = address.lastIndexOf(QLatin1Char('.'));
    return lastDot < 0 ? QStringLiteral("*") : address.left(lastDot + 1) + QLatin1Char('*');
}

}  // namespace answers
