// Bounded load: 500 clients at once in ten rooms, each joining and talking; every talk line
// reaches every member of its room, and the server still answers promptly afterwards.
#include "pump.h"
#include "serverfixture.h"

#include <QSet>

#include <sys/resource.h>

namespace {

// The test logs in all clients, lets them join, has each send one line and then reads every client
// until it has the talk of its whole room. Each phase is finished for all clients before the next
// begins, because a client that joined late would miss lines sent earlier.
constexpr int kClients = 500;
constexpr int kRooms = 10;

// Both ends of every connection live in this process.
void raiseDescriptorLimit() {
    rlimit limit{};
    // A limit that is already high enough stays as it is, and the hard limit caps the raise, so
    // the test checks the result itself.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 4096) {
        limit.rlim_cur = std::min<rlim_t>(4096, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

QString roomOf(int i) {
    // Spreads clients evenly: 7, 17 and 27 all go to Raum7, fifty to a room.
    return QStringLiteral("Raum%1").arg(i % kRooms);
}

using Load = ServerFixture;

TEST_F(Load, FiveHundredClientsTalkInTenRoomsWithoutLoss) {
    raiseDescriptorLimit();
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // Two descriptors per connection and 64 to spare: 1064.
    ASSERT_GE(limit.rlim_cur, rlim_t(2 * kClients + 64)) << "not enough file descriptors";

    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(loggedIn(QStringLiteral("Last%1").arg(i)));
        ASSERT_TRUE(clients.back()->isConnected()) << i;
    }
    ASSERT_EQ(chat->onlineCount(), kClients);
    for (int i = 0; i < kClients; ++i) {
        join(*clients[i], roomOf(i));
    }
    for (int i = 0; i < kClients; ++i) {
        clients[i]->send(QStringLiteral("*%1#G#Nachricht %2").arg(roomOf(i)).arg(i));
    }
    constexpr int kPerRoom = kClients / kRooms;
    for (int i = 0; i < kClients; ++i) {
        const QString prefix = QStringLiteral("*%1#G#").arg(roomOf(i));
        // Each text ends in its sender's number, so the set counts distinct senders and a repeated
        // line does not stand in for a lost one.
        QSet<QString> talk;
        while (talk.size() < kPerRoom) {
            const std::optional<QString> line = clients[i]->waitForPrefix(prefix, kWaitMs);
            ASSERT_TRUE(line) << "client " << i << " got only " << talk.size() << " talk lines";
            talk.insert(*line);
        }
        EXPECT_TRUE(clients[i]->drain(kWaitMs).filter(prefix).isEmpty()) << "duplicates for " << i;
    }
    clients.front()->send(QStringLiteral("s"));
    EXPECT_EQ(clients.front()->waitForPrefix(QStringLiteral("s"), 1000),
              QStringLiteral("s%1").arg(kClients));
}

}  // namespace
