// The room rules without sockets: joining, levels, moderation, bans and what others see.
#include "roombook.h"
#include "serverlevel.h"

#include <gtest/gtest.h>

namespace {

using Verdict = RoomBook::JoinVerdict;
using Moderation = RoomBook::Moderation;

RoomVisitor user(const char* nick, int serverLevel = 0, const char* address = "10.0.0.1",
                 bool loopback = false) {
    return RoomVisitor{QString::fromUtf8(nick), serverLevel, QString::fromUtf8(address), loopback};
}

// The loopback flag is passed along with the address; RoomVisitor is not asked to work it out.
RoomVisitor onLoopback(const char* nick) {
    return user(nick, 0, "127.0.0.1", true);
}

const QString kTreff = QStringLiteral("Treff");
const QString kStamp = QStringLiteral("20260101120000");

// "Treff": Olga owns it (9), Max and Lisa have 5, Nina 0, Sam is a server administrator at
// room level 0.
class RoomBookTest : public ::testing::Test {
protected:
    // The order counts: Olga must join first to become the owner, and only then can she raise Max
    // and Lisa. The five users also fill the room to its capacity of five, which the Full verdict
    // relies on.
    void SetUp() override {
        book.addPermanent(QStringLiteral("Lobby"));
        for (const char* nick : {"Olga", "Max", "Lisa", "Nina", "Sam"}) {
            ASSERT_EQ(book.join(kTreff, actor(nick)), Verdict::Joined) << nick;
        }
        ASSERT_TRUE(book.changeLevel(kTreff, user("Olga"), QStringLiteral("Max"), 5));
        ASSERT_TRUE(book.changeLevel(kTreff, user("Olga"), QStringLiteral("Lisa"), 5));
    }

    // Sam is the server administrator; everybody else has no server level.
    static RoomVisitor actor(const char* nick) {
        // The QByteArray makes this a comparison of text; two plain char pointers would be
        // compared by address.
        return QByteArray(nick) == "Sam" ? user(nick, serverlevel::kAdmin) : user(nick);
    }

    // gtest runs SetUp once per test, so table rows that need a fresh room rebuild it here. The
    // limits must match those of the book member below.
    void restart() {
        book = RoomBook{5, 2};
        SetUp();
    }

    // Compares the exact spelling and gives -1 for someone who is not inside. The room must exist,
    // as the result of find() is used unchecked.
    int levelOf(const QString& nick) const {
        for (const RoomBook::Member& m : book.find(kTreff)->members) {
            if (m.nick == nick) {
                return m.level;
            }
        }
        return -1;
    }

    RoomBook book{5, 2};  // five users a room, two rooms a user
};

TEST_F(RoomBookTest, JoinVerdicts) {
    // Neither Bert nor Lena is in the room; both bans are set on outsiders.
    ASSERT_TRUE(
        book.moderate(kTreff, user("Olga"), user("Bert", 0, "10.0.0.5"), Moderation::Ban, kStamp));
    ASSERT_TRUE(book.moderate(kTreff, user("Olga"), onLoopback("Lena"), Moderation::Ban, kStamp));
    // Two rooms are Emil's limit, so "Drei" in the table is one too many.
    ASSERT_EQ(book.join(QStringLiteral("Eins"), user("Emil")), Verdict::Joined);
    ASSERT_EQ(book.join(QStringLiteral("Zwei"), user("Emil")), Verdict::Joined);
    // Treff is full throughout, so the rows also show which reason wins: Nina is told that she is
    // already inside and Bert that he is banned, not that the room is full. Names match regardless
    // of case, as "treff" with "NINA" shows.
    const struct {
        const char* room;
        RoomVisitor who;
        Verdict expected;
    } cases[] = {
        {"", user("Fritz"), Verdict::InvalidName},
        {"Tr#eff", user("Fritz"), Verdict::InvalidName},
        {"treff", user("NINA"), Verdict::AlreadyInside},
        {"Drei", user("Emil"), Verdict::TooManyRooms},
        {"Treff", user("bert", 0, "10.0.0.9"), Verdict::Banned},  // by nickname
        {"Treff", user("Carl", 0, "10.0.0.5"), Verdict::Banned},  // by address
        // On loopback Lena's banned address is everybody's: it does not count, the room is full.
        {"Treff", onLoopback("Carl"), Verdict::Full},
        {"Lobby", user("Fritz"), Verdict::Joined},
        {"Neu", user("Gina"), Verdict::Joined},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(book.join(QString::fromUtf8(c.room), c.who), c.expected)
            << c.room << " " << c.who.nick.toStdString();
    }
}

TEST_F(RoomBookTest, FirstUserOwnsANewRoomAndPermanentRoomsHaveNoOwnerLevel) {
    ASSERT_EQ(book.join(QStringLiteral("Neu"), user("Gina")), Verdict::Joined);
    ASSERT_EQ(book.join(QStringLiteral("Lobby"), user("Gina")), Verdict::Joined);
    // Looked up as "neu" although the room was created as "Neu": room names ignore case.
    const RoomBook::Room* fresh = book.find(QStringLiteral("neu"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->owner, QStringLiteral("Gina"));
    EXPECT_EQ(fresh->members.value(0).level, RoomBook::kOwnerLevel);
    // Gina is the first to enter Lobby as well, yet gets level 0 there.
    EXPECT_EQ(book.find(QStringLiteral("Lobby"))->members.value(0).level, 0);
    // The order is that of her joins; sorting by name would put Lobby first.
    EXPECT_EQ(book.roomsOf(QStringLiteral("gina")),
              (QStringList{QStringLiteral("Neu"), QStringLiteral("Lobby")}));
}

TEST_F(RoomBookTest, LevelChanges) {
    // Without server rights, an actor must stand above the target and may only give levels below
    // the own one: Max with 5 can set Nina to 4 but not to 5. Sam's room level is 0, so his rows
    // pass through his server level alone, and he may even give 9.
    const struct {
        const char* actor;
        const char* target;
        int level;
        bool allowed;
    } cases[] = {
        {"Olga", "Nina", 8, true},   {"Olga", "Nina", 9, false},  // not up to the own level
        {"Max", "Nina", 4, true},    {"Max", "Nina", 5, false},   {"Max", "Olga", 0, false},
        {"Max", "Lisa", 4, false},   // an equal level is no power over the other
        {"Nina", "Nina", 3, false},  // nobody raises the own level
        {"Max", "Max", 2, true},     // but anybody may step down
        {"Olga", "Nina", 10, false}, {"Olga", "Nina", -1, false}, {"Olga", "Niemand", 1, false},
        {"Sam", "Olga", 0, true},  // a server administrator outranks the owner
        {"Sam", "Nina", 9, true},
    };
    for (const auto& c : cases) {
        // Without this, Nina would keep the 8 from the first row, and Max with his 5 could no
        // longer set her to 4.
        restart();
        const QString target = QString::fromUtf8(c.target);
        const int before = levelOf(target);
        // The target is passed in lower case to show that the match ignores case, while the
        // returned name has the room's own spelling.
        const auto changed = book.changeLevel(kTreff, actor(c.actor), target.toLower(), c.level);
        EXPECT_EQ(changed.has_value(), c.allowed) << c.actor << " " << c.target << " " << c.level;
        // A refused change must leave the old level. For "Niemand" both sides are -1, so nobody
        // was added either.
        EXPECT_EQ(levelOf(target), c.allowed ? c.level : before) << c.actor << " " << c.target;
        if (changed) {
            EXPECT_EQ(*changed, target);  // spelled as the room knows the user
        }
    }
}

TEST_F(RoomBookTest, Moderation) {
    // The actor's level has to be above the target's, so Max fails against Lisa, who also has 5,
    // and against himself.
    const struct {
        const char* actor;
        RoomVisitor target;
        Moderation action;
        bool allowed;
    } cases[] = {
        {"Max", user("Nina"), Moderation::Mute, true},
        {"Nina", user("Max"), Moderation::Mute, false},  // level 0 may do nothing
        {"Max", user("Olga"), Moderation::Kick, false},  // not above the own level
        {"Max", user("Max"), Moderation::Mute, false},
        {"Max", user("Lisa"), Moderation::Mute, false},
        {"Max", user("Otto"), Moderation::Ban, true},    // a ban reaches outsiders
        {"Max", user("Otto"), Moderation::Kick, false},  // nothing else does
        {"Nina", user("Otto"), Moderation::Ban, false},
        {"Sam", user("Olga"), Moderation::Ban, true},
    };
    for (const auto& c : cases) {
        restart();
        EXPECT_EQ(book.moderate(kTreff, actor(c.actor), c.target, c.action, kStamp), c.allowed)
            << c.actor << " " << c.target.nick.toStdString();
        const RoomBook::Room* room = book.find(kTreff);
        // restart() left the room without bans, so a single entry can only come from this row.
        const bool banned = room->bans.size() == 1;
        EXPECT_EQ(banned, c.allowed && c.action == Moderation::Ban) << c.actor;
        // Only members may talk, so Otto fails here in every row, whatever was decided. For
        // members, just a mute that was allowed takes the right away.
        EXPECT_EQ(book.mayTalk(kTreff, c.target.nick),
                  book.joined(kTreff, c.target.nick) != nullptr &&
                      !(c.allowed && c.action == Moderation::Mute))
            << c.actor << " " << c.target.nick.toStdString();
    }
}

TEST_F(RoomBookTest, BanRecordsWhoWhenAndWhere) {
    ASSERT_TRUE(
        book.moderate(kTreff, user("Olga"), user("Nina", 0, "10.0.0.7"), Moderation::Ban, kStamp));
    const RoomBook::Ban ban = book.find(kTreff)->bans.value(0);
    EXPECT_EQ(ban.nick, QStringLiteral("Nina"));
    EXPECT_EQ(ban.op, QStringLiteral("Olga"));
    EXPECT_EQ(ban.stamp, kStamp);
    EXPECT_EQ(ban.address, QStringLiteral("10.0.0.7"));
    // Nina is still a member after her ban, as mayTalk() is false for outsiders. Banning therefore
    // neither removes nor mutes her in the book.
    ASSERT_TRUE(book.moderate(kTreff, user("Olga"), user("Nina"), Moderation::Unmute, kStamp));
    EXPECT_TRUE(book.mayTalk(kTreff, QStringLiteral("Nina")));  // a ban does not silence
}

TEST_F(RoomBookTest, Deban) {
    // The text may be an address or a nickname in any case, and the result counts the lifted bans.
    // Max with level 5 may lift a ban set by the owner, Nina with 0 may not, and an empty text
    // matches nothing.
    const struct {
        const char* actor;
        const char* what;
        int lifted;
    } cases[] = {
        {"Max", "10.0.0.7", 1},  {"Max", "nina", 1},  // the nickname, for loopback bans
        {"Nina", "10.0.0.7", 0}, {"Max", "", 0},     {"Max", "10.0.0.8", 0},
    };
    for (const auto& c : cases) {
        restart();
        ASSERT_TRUE(book.moderate(kTreff, user("Olga"), user("Nina", 0, "10.0.0.7"),
                                  Moderation::Ban, kStamp));
        EXPECT_EQ(book.deban(kTreff, user(c.actor), QString::fromUtf8(c.what)), c.lifted)
            << c.actor << " " << c.what;
        // Each row starts with exactly one ban, so 1 remains when nothing was lifted and 0
        // otherwise.
        EXPECT_EQ(book.find(kTreff)->bans.size(), 1 - c.lifted);
    }
}

TEST_F(RoomBookTest, EmptiedRoomGoesWithItsBansButPermanentRoomsStay) {
    ASSERT_TRUE(book.moderate(kTreff, user("Olga"), user("Otto"), Moderation::Ban, kStamp));
    // Puts Olga into the permanent room too, so that it can be emptied further down.
    ASSERT_EQ(book.join(QStringLiteral("Lobby"), user("Olga")), Verdict::Joined);
    for (const char* nick : {"Olga", "Max", "Lisa", "Nina", "Sam"}) {
        EXPECT_TRUE(book.leave(kTreff, QString::fromUtf8(nick))) << nick;
    }
    // Leaving a second time fails, because the room went with its last member.
    EXPECT_FALSE(book.leave(kTreff, QStringLiteral("Olga")));
    EXPECT_EQ(book.find(kTreff), nullptr);
    // Otto was banned from the old room. That he gets in and receives the owner level shows that
    // this is a new room without the old bans.
    EXPECT_EQ(book.join(kTreff, user("Otto")), Verdict::Joined);
    EXPECT_EQ(book.find(kTreff)->members.value(0).level, RoomBook::kOwnerLevel);

    EXPECT_TRUE(book.leave(QStringLiteral("Lobby"), QStringLiteral("Olga")));
    ASSERT_NE(book.find(QStringLiteral("Lobby")), nullptr);
    EXPECT_TRUE(book.find(QStringLiteral("Lobby"))->members.isEmpty());
    EXPECT_TRUE(book.roomsOf(QStringLiteral("Olga")).isEmpty());
}

TEST_F(RoomBookTest, HiddenRoomsAndWhoSeesThem) {
    EXPECT_FALSE(book.setHidden(kTreff, user("Max"), true));  // below level 8
    ASSERT_TRUE(book.setHidden(kTreff, user("Olga"), true));
    // Lobby now holds Nina and Paul, which gives the "Lobby=2" expected below. Treff is missing
    // there despite its five members.
    ASSERT_EQ(book.join(QStringLiteral("Lobby"), user("Nina")), Verdict::Joined);
    ASSERT_EQ(book.join(QStringLiteral("Lobby"), user("Paul")), Verdict::Joined);

    QStringList listed;
    for (const RoomSummary& room : book.visibleRooms()) {
        listed << room.name + QLatin1Char('=') + QString::number(room.users);
    }
    EXPECT_EQ(listed, QStringList{QStringLiteral("Lobby=2")});
    // This list has no viewer to judge by, so it leaves out the hidden room although Nina is in
    // it.
    EXPECT_EQ(book.visibleRoomsOf(QStringLiteral("Nina")), QStringList{QStringLiteral("Lobby")});

    const QStringList both = {kTreff, QStringLiteral("Lobby")};
    // All rows ask about Nina, who is in both rooms. Only the viewer changes, and Paul appears
    // twice to show that server level 1 alone reveals the hidden room.
    const struct {
        RoomVisitor viewer;
        QStringList shown;
    } cases[] = {
        {user("Paul"), {QStringLiteral("Lobby")}},
        {user("Max"), both},      // inside the hidden room
        {user("Paul", 1), both},  // a server operator
    };
    for (const auto& c : cases) {
        EXPECT_EQ(book.roomsShownTo(QStringLiteral("Nina"), c.viewer), c.shown)
            << c.viewer.nick.toStdString() << " " << c.viewer.serverLevel;
    }
}

}  // namespace
