// The parts of the chat answers that need no socket: the room list's size limit and the
// address a whois shows.
#include "chatanswers.h"

#include <gtest/gtest.h>

namespace {

// The owner is fixed at one letter, so entry lengths in these tests vary only with name, count,
// topic and home page.
RoomSummary room(const char* name, int users, const char* topic = "") {
    RoomSummary summary;
    summary.name = QString::fromLatin1(name);
    summary.users = users;
    summary.owner = QStringLiteral("o");
    summary.topic = QString::fromLatin1(topic);
    return summary;
}

// The characters the whole answer takes: the code, and each entry with its separator.
qsizetype answerLength(const QStringList& entries) {
    // Starts at 1 for the code, so an answer without entries still has length 1.
    qsizetype length = 1;
    for (const QString& entry : entries) length += entry.size() + 1;
    return length;
}

TEST(RoomListAnswer, EntriesCarryNameCountOpenFlagOwnerTopicAndHomePage) {
    RoomSummary lobby = room("Lobby", 3, "Hallo");
    lobby.homePage = QStringLiteral("http://x/");
    // The second room has neither topic nor home page, yet its entry keeps both separators and so
    // the same number of parts.
    const QStringList entries = answers::roomListEntries({lobby, room("Leer", 0)}, 1000);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Lobby#3#1#o#Hallo#http://x/"),
                                    QStringLiteral("Leer#0#0#o##")}));
}

TEST(RoomListAnswer, TooManyRoomsKeepTheBusiestInTheirOrder) {
    // Entries of 9, 9, 9, 9 and 34 characters.
    const QList<RoomSummary> rooms = {room("A", 1), room("B", 5), room("C", 3), room("D", 3),
                                      room("E", 9, "ein langes Thema fuer den Raum")};
    // A budget far above the need returns all five entries, from which the exact limit is
    // measured.
    const QStringList all = answers::roomListEntries(rooms, 100000);
    ASSERT_EQ(all.size(), 5);
    const qsizetype full = answerLength(all);
    struct Case {
        const char* name;
        qsizetype budget;
        QStringList expected;
    };
    // A short entry costs 10 with its separator. A budget of 31 holds three, so E is passed over
    // although it has the most users. At 21, B with 5 users takes one place and C the other, ahead
    // of D, which has the same 3 users but comes later. At 11 only B is left.
    const Case cases[] = {
        {"exactly the whole answer", full, {"A", "B", "C", "D", "E"}},
        {"one character short: the quietest room goes", full - 1, {"B", "C", "D", "E"}},
        // The busiest room is too long; the smaller ones behind it still fit.
        {"only short entries fit", 1 + 3 * 10, {"B", "C", "D"}},
        {"equal counts keep the earlier room", 1 + 10, {"B"}},
        {"room for two of three equals", 1 + 2 * 10, {"B", "C"}},
        {"nothing fits", 5, {}},
        {"no room for the code", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList entries = answers::roomListEntries(rooms, c.budget);
        QStringList names;
        // The name is the part before the first "#", which is enough to compare both choice and
        // order.
        for (const QString& entry : entries) names << entry.section(QLatin1Char('#'), 0, 0);
        EXPECT_EQ(names, c.expected);
        // The floor of 1 is for the budget of 0, where the empty answer still measures 1.
        EXPECT_LE(answerLength(entries), qMax<qsizetype>(c.budget, 1));
    }
}

TEST(WhoisAddress, OthersSeeTheLastPartHidden) {
    struct Case {
        const char* address;
        bool seesWhole;
        const char* shown;
    };
    // Only what follows the last dot is hidden, so a mapped IPv4 address keeps its "::ffff:"
    // prefix. An address without a dot, such as "::1" or the empty one, is replaced as a whole by
    // "*".
    const Case cases[] = {
        {"192.168.1.20", true, "192.168.1.20"},
        {"192.168.1.20", false, "192.168.1.*"},
        {"::ffff:10.0.0.7", false, "::ffff:10.0.0.*"},
        {"::1", false, "*"},
        {"::1", true, "::1"},
        {"", false, "*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(answers::addressShownTo(QString::fromLatin1(c.address), c.seesWhole),
                  QString::fromLatin1(c.shown));
    }
}

}  // namespace
