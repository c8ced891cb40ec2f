/*
 * Unpacks the list texts carried by server messages into plain value lists. The decoders keep no
 * state and don't call each other; they share only the small helpers for absent fields and
 * numbers. They differ in how they treat bad input: a room gets defaults for what is absent, a ban
 * list stops early, and DecodeChannelUserList refuses the whole list.
 */
#include "protocol/serverlists.h"

namespace {

// An index past the end reads as empty, so short entries need no checks in the callers. The index
// itself must not be negative.
QString field(const QStringList& fields, int index) {
    return index < fields.size() ? fields.at(index) : QString();
}

// Accepts ASCII digits only; QChar::isDigit would also take digits of other scripts.
bool isDecimalDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Text that is no number or does not fit 16 bits gives 0, so "40000" counts as 0.
qint16 shortOrZero(const QString& text) {
    bool ok = false;
    const short value = text.toShort(&ok);
    return ok ? value : 0;
}

}  // namespace

QList<RoomListEntry> DecodeRoomList(const QString& channels) {
    QList<RoomListEntry> rooms;
    const QString rest = channels.mid(1);
    if (rest.isEmpty()) {
        return rooms;
    }
    const QStringList pieces = rest.split(QChar(11));
    for (const QString& piece : pieces) {
        // "lobby#12#1#anna" gives 12 users, highlighted, owner "anna", with topic and home page
        // empty.
        const QStringList fields = piece.split(QLatin1Char('#'));
        RoomListEntry entry;
        entry.Name = field(fields, 0);
        entry.UserCount = shortOrZero(field(fields, 1));
        entry.Highlighted = field(fields, 2) == QLatin1String("1");
        entry.Owner = field(fields, 3);
        entry.Topic = field(fields, 4);
        entry.HomePage = field(fields, 5);
        rooms.append(entry);
    }
    return rooms;
}

QList<RoomUserEntry> DecodeRoomUserList(qint16 userCount, const QString& userList) {
    QList<RoomUserEntry> users;
    if (userCount <= 0) {
        users.append(RoomUserEntry{});
        return users;
    }
    const QStringList pieces = userList.split(QLatin1Char('#'));
    for (int i = 0; i < userCount; ++i) {
        // Running out of pieces looks like an empty piece. A count of 3 with "30anna#10ben"
        // therefore gives anna, ben and one empty entry.
        const QString piece = field(pieces, i);
        RoomUserEntry entry;
        if (piece.isEmpty()) {
            users.append(entry);
            break;
        }
        // "31anna" splits into level 3, flag set and nick "anna".
        entry.Level = shortOrZero(piece.left(1));
        entry.Flag = piece.mid(1, 1) == QLatin1String("1");
        entry.Nick = piece.mid(2);
        users.append(entry);
    }
    return users;
}

QStringList DecodeFriendsList(const QString& list) {
    QStringList online;
    if (list.isEmpty()) {
        return online;
    }
    const QStringList entries = list.split(QLatin1Char('#'));
    for (const QString& entry : entries) {
        if (entry.startsWith(QLatin1Char('1'))) {
            // Drops the leading "1" and the character after it: "10anna" gives "anna".
            online.append(entry.mid(2));
        }
    }
    return online;
}

std::optional<QList<ChannelUser>> DecodeChannelUserList(qint16 userCount, const QString& userList) {
    const QStringList parts = userList.split(QLatin1Char('#'));
    const int capacity = qMax<int>(userCount, 0);
    int nonEmpty = 0;
    for (const QString& part : parts) {
        nonEmpty += part.isEmpty() ? 0 : 1;
    }
    // The count covers parts behind an empty one too, although reading stops there. With userCount
    // 1, "30anna##10ben" is refused because it has two non-empty parts.
    if (nonEmpty > capacity) {
        return std::nullopt;
    }
    QList<ChannelUser> users;
    for (const QString& part : parts) {
        if (part.isEmpty()) {
            break;
        }
        if (!isDecimalDigit(part.at(0))) {
            return std::nullopt;
        }
        const QString nickName = part.mid(2);
        if (!nickName.isEmpty()) {
            // The digit check above guarantees a value from 0 to 9, so the cast loses nothing.
            users.append({nickName, static_cast<qint16>(part.at(0).digitValue())});
        }
    }
    return users;
}

QList<BanEntry> DecodeBanList(const QString& list) {
    QList<BanEntry> bans;
    for (const QString& entry : list.split(QChar(11), Qt::SkipEmptyParts)) {
        const QStringList fields = entry.split(QLatin1Char('#'));
        if (fields.size() < 3) {
            break;
        }
        bans.append({fields.at(0), fields.at(1), fields.at(2)});
    }
    return bans;
}

QStringList DecodeWhoisChannels(const QString& channels) {
    return channels.split(QLatin1Char('#'), Qt::SkipEmptyParts);
}
