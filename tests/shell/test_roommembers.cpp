/*
 * Checks the list of users in a room and the book that keeps one such list per room name. Most
 * cases are short step strings that are played on a fresh room; afterwards the remaining rows and
 * the order of the emitted signals are compared. The other tests call the classes directly for
 * looking up levels, replacing the whole list and forgetting a room. User names are matched
 * exactly when leaving or changing level, but in any letter case when a level is read.
 */
#include "session/roommembers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Rows = QList<QPair<QString, int>>;

// Flattens the members to name and level pairs, so one comparison covers order, names and levels
// together.
Rows rows(const RoomMembers& members) {
    Rows out;
    for (const RoomMembers::Member& m : members.members()) {
        out.append({m.name, m.level});
    }
    return out;
}

// One step on a room: "+name level" joins, "-name" leaves, "=name level" sets a level.
void apply(RoomMembers& room, const QString& step) {
    // "+anna 3" gives the words anna and 3. "-anna" has no second word, so its level reads as 0,
    // and "+ 4" splits into an empty name and 4. A name in a step therefore cannot contain a
    // blank.
    const QStringList words = step.mid(1).split(QLatin1Char(' '));
    const QString name = words.value(0);
    const qint16 level = static_cast<qint16>(words.value(1).toInt());
    switch (step.at(0).toLatin1()) {
        case '+': room.add(name, level); break;
        case '-': room.remove(name); break;
        case '=': room.setLevel(name, level); break;
        // FAIL returns from the function, which is why apply must stay void. It leaves only this
        // step, and the caller goes on with the next.
        default: FAIL() << step.toStdString();
    }
}

struct StepsCase {
    // Also becomes the end of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    QStringList steps;
    Rows expected;
    QStringList signalled;  // "added", "removed", "level" per step that changed something
};

// GoogleTest finds this by argument type and prints the case name on a failure instead of the raw
// bytes of the struct.
void PrintTo(const StepsCase& c, std::ostream* os) {
    *os << c.name;
}

class RoomMembersSteps : public ::testing::TestWithParam<StepsCase> {};

TEST_P(RoomMembersSteps, KeepTheUsersAsTheServerSaid) {
    const StepsCase& c = GetParam();
    RoomMembers room;
    QStringList signalled;
    // Connected before the first step. The lambdas ignore the signal arguments, so the kinds and
    // their order are recorded, not the positions.
    QObject::connect(&room, &RoomMembers::added, [&] { signalled << "added"; });
    QObject::connect(&room, &RoomMembers::removed, [&] { signalled << "removed"; });
    QObject::connect(&room, &RoomMembers::levelChanged, [&] { signalled << "level"; });
    for (const QString& step : c.steps) {
        apply(room, step);
    }
    EXPECT_EQ(rows(room), c.expected);
    EXPECT_EQ(signalled, c.signalled);
}

// In the leave case the row anna 0 goes, while Anna 1 and anna 2 stay. In the negative case -3 is
// stored as 0 and the later -1 is 0 again, yet the level signal still comes.
INSTANTIATE_TEST_SUITE_P(Cases, RoomMembersSteps,
                         ::testing::Values(StepsCase{"JoinsKeepTheirOrder",
                                                     {"+carl 0", "+anna 3"},
                                                     {{"carl", 0}, {"anna", 3}},
                                                     {"added", "added"}},
                                           StepsCase{"ANickCanComeTwice",
                                                     {"+anna 0", "+anna 2"},
                                                     {{"anna", 0}, {"anna", 2}},
                                                     {"added", "added"}},
                                           StepsCase{"LeaveTakesTheFirstOfExactlyThatName",
                                                     {"+anna 0", "+Anna 1", "+anna 2", "-anna"},
                                                     {{"Anna", 1}, {"anna", 2}},
                                                     {"added", "added", "added", "removed"}},
                                           StepsCase{"LeaveOfAnotherCaseIsNoLeave",
                                                     {"+anna 0", "-ANNA"},
                                                     {{"anna", 0}},
                                                     {"added"}},
                                           StepsCase{"EmptyNameNeverJoins", {"+ 4"}, {}, {}},
                                           StepsCase{"NegativeLevelsCountAsZero",
                                                     {"+anna -3", "=anna -1"},
                                                     {{"anna", 0}},
                                                     {"added", "level"}},
                                           StepsCase{"LevelOfAnUnknownUserChangesNothing",
                                                     {"+anna 1", "=bob 5", "=ANNA 5"},
                                                     {{"anna", 1}},
                                                     {"added"}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(RoomMembers, LevelIsFoundInAnyCaseAndMinusOneForStrangers) {
    RoomMembers room;
    room.add(QStringLiteral("Anna"), 4);
    room.add(QStringLiteral("anna"), 1);
    // ANNA fits both entries when case is ignored, so the earlier one, with 4, wins over the later
    // 1.
    EXPECT_EQ(room.level(QStringLiteral("ANNA")), 4) << "the first of that name counts";
    // Stored levels are never below 0, so -1 cannot be mistaken for a real level.
    EXPECT_EQ(room.level(QStringLiteral("bob")), -1);
}

TEST(RoomMembers, ResetReplacesEveryUserAndSaysSoOnce) {
    RoomMembers room;
    room.add(QStringLiteral("alt"), 2);
    // Created after the first add, so that this join is not counted in the spy for added.
    QSignalSpy reset(&room, &RoomMembers::wasReset);
    QSignalSpy added(&room, &RoomMembers::added);
    // The empty name is skipped and -2 becomes 0, the same rules as for single joins. Listeners
    // must rebuild on wasReset, because no added signal follows for bob or carl.
    room.reset({{QStringLiteral("bob"), 3}, {QString(), 1}, {QStringLiteral("carl"), -2}});
    EXPECT_EQ(rows(room), (Rows{{"bob", 3}, {"carl", 0}}));
    EXPECT_EQ(room.names(), (QStringList{"bob", "carl"}));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(added.count(), 0);
}

TEST(RoomMembersBook, FindsRoomsInAnyCaseAndForgetsDroppedOnes) {
    RoomMembersBook book;
    // Asking with find creates nothing, whereas of makes the list when it is missing.
    EXPECT_EQ(book.find(QStringLiteral("Lobby")), nullptr);
    RoomMembers& lobby = book.of(QStringLiteral("Lobby"));
    lobby.add(QStringLiteral("anna"), 0);
    EXPECT_EQ(&book.of(QStringLiteral("LOBBY")), &lobby);
    EXPECT_EQ(book.find(QStringLiteral("lobby")), &lobby);
    EXPECT_NE(&book.of(QStringLiteral("Technik")), &lobby);
    // The reference lobby is not used after this line, since the book has let go of that list.
    book.drop(QStringLiteral("lObBy"));
    EXPECT_EQ(book.find(QStringLiteral("Lobby")), nullptr);
    EXPECT_TRUE(book.of(QStringLiteral("Lobby")).members().isEmpty()) << "a new visit starts empty";
}

}  // namespace
