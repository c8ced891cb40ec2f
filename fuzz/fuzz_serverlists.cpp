// The lists that server lines carry (rooms, room users, friends, bans, whois rooms) and the
// web addresses the program fetches, on arbitrary text. A decoded list never holds more than
// its count allows, levels stay single digits, and an address that splits has a host and a
// port.
#include "platform/cp1252.h"
#include "protocol/serverlists.h"
#include "web/httpaddress.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const auto count = static_cast<qint16>(data[0] | (data[1] << 8));
    const QString text = cp1252::decode(
        QByteArrayView(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2)));

    const QList<RoomUserEntry> roomUsers = DecodeRoomUserList(count, text);
    if (roomUsers.size() > qMax<int>(count, 1)) {
        std::abort();
    }
    if (const auto users = DecodeChannelUserList(count, text)) {
        if (users->size() > qMax<int>(count, 0)) {
            std::abort();
        }
        for (const ChannelUser& user : *users) {
            if (user.level < 0 || user.level > 9 || user.nickName.isEmpty()) {
                std::abort();
            }
        }
    }
    DecodeRoomList(text);
    DecodeFriendsList(text);
    for (const BanEntry& ban : DecodeBanList(text)) {
        if (ban.user.contains(QChar(11)) || ban.user.contains(QLatin1Char('#'))) {
            std::abort();
        }
    }
    DecodeWhoisChannels(text);
    if (const auto address = SplitHttpAddress(text)) {
        if (address->host.isEmpty() || address->port == 0) {
            std::abort();
        }
    }
    return 0;
}
