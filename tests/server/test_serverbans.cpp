// The harsh kick's ban on a given clock: by nickname always, by address only off loopback,
// and only for its time.
#include "serverbans.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerBans, WhoIsKeptOutAndUntilWhen) {
    const QDateTime kicked(QDate(2026, 1, 2), QTime(12, 0));
    ServerBans bans(600);
    bans.ban(QStringLiteral("Anna"), QStringLiteral("10.0.0.5"), false, kicked);
    bans.ban(QStringLiteral("Bert"), QStringLiteral("127.0.0.1"), true, kicked);
    const struct {
        const char* nick;
        const char* address;
        bool loopback;
        int secondsLater;
        bool banned;
    } cases[] = {
        {"anna", "10.0.0.9", false, 0, true},   // the nickname, in any case
        {"Carl", "10.0.0.5", false, 0, true},   // the address
        {"Carl", "10.0.0.5", true, 0, false},   // addresses do not count on loopback
        {"Carl", "127.0.0.1", true, 0, false},  // Bert's loopback address was not banned
        {"Bert", "127.0.0.1", true, 599, true},
        {"Bert", "127.0.0.1", true, 600, false},  // over when its time is up
        {"Anna", "10.0.0.5", false, 600, false},
        {"Dora", "10.0.0.6", false, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bans.isBanned(QString::fromUtf8(c.nick), QString::fromUtf8(c.address), c.loopback,
                                kicked.addSecs(c.secondsLater)),
                  c.banned)
            << c.nick << " " << c.address << " +" << c.secondsLater << "s";
    }
}

TEST(ServerBans, AnotherKickStartsAFreshTimeAndForgetsEndedBans) {
    const QDateTime first(QDate(2026, 1, 2), QTime(12, 0));
    ServerBans bans(60);
    bans.ban(QStringLiteral("Anna"), QStringLiteral("10.0.0.5"), false, first);
    bans.ban(QStringLiteral("Anna"), QStringLiteral("10.0.0.5"), false, first.addSecs(50));
    EXPECT_TRUE(bans.isBanned(QStringLiteral("Anna"), QString(), true, first.addSecs(100)));
    bans.ban(QStringLiteral("Bert"), QStringLiteral("10.0.0.6"), false, first.addSecs(200));
    // Asked about a moment inside Anna's time: her ended ban must be gone, not just expired.
    EXPECT_FALSE(bans.isBanned(QStringLiteral("Anna"), QStringLiteral("10.0.0.5"), false,
                               first.addSecs(100)));
}

}  // namespace
