// The server kick: who may throw whom out, and whom its harsh form keeps out (by nickname
// always, by address only off loopback) for how long, on a given clock.
#include "serverbans.h"
#include "serverlevel.h"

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

namespace {

TEST(ServerLevels, KickNeedsRightsAndALowerTarget) {
    const struct {
        int actor;
        int target;
        bool harsh;
        bool allowed;
    } cases[] = {
        {0, 0, false, false}, {1, 0, false, true}, {1, 1, false, false}, {2, 1, false, true},
        {8, 0, true, false},  {9, 8, true, true},  {9, 9, true, false},  {9, 9, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(serverlevel::mayKick(c.actor, c.target, c.harsh), c.allowed)
            << c.actor << " kicks " << c.target << (c.harsh ? " harshly" : "");
    }
}

}  // namespace
