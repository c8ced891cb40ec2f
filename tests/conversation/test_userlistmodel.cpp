/*
 * Exercises the user list model through its public calls: sorted insertion, selection, lookup by
 * name, levels and colours, mouse hits and key steps. Entries are numbered from 1, and index 0
 * stands for no selection. The helpers build a list and select in it without any layout, so just
 * the hit tests call Layout before they click. Fixed tables cover the known edge cases, and two
 * tests with seeded random input compare the model with a full re-sort and with std::sort.
 */
#include "conversation/userlistmodel.h"

#include <QRandomGenerator>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Entry numbers run from 1 to count() inclusive. A blanked entry comes out as an empty string, so
// comparing this list also shows whether compaction took place.
QStringList names(const UserListModel& m) {
    QStringList out;
    for (int i = 1; i <= m.count(); ++i) {
        out.append(m.entry(i).name);
    }
    return out;
}

// Adds in the given order, all at level 0. The order matters to the tests with case variants,
// because equal names keep the order in which they were added.
UserListModel withUsers(const QStringList& users) {
    UserListModel m;
    for (const QString& u : users) {
        m.AddUser(u, 0);
    }
    return m;
}

// Selects the entry at index (0: none) as the user list's keys do: a click beside every row
// clears the selection, then each Down moves one entry on from the first.
void selectIndex(UserListModel& m, int index) {
    // x = -1 lies left of every row, so this clears the selection whether or not Layout has run.
    // The index must not exceed count(): one more Next from the last entry would wrap to the
    // first.
    m.SelectItem(-1, -1);
    for (int i = 0; i < index; ++i) {
        m.MoveSelection(UserListModel::Step::Next);
    }
}

// Picks the first entry whose name matches exactly, case included. FAIL() returns from this helper
// alone, so the calling test goes on after a missing name.
void selectByName(UserListModel& m, const QString& name) {
    for (int i = 1; i <= m.count(); ++i) {
        if (m.entry(i).name == name) {
            selectIndex(m, i);
            return;
        }
    }
    FAIL() << "no " << name.toStdString();
}

// Entries blanked and not yet compacted: they keep their place with an empty name.
int blankedEntries(const UserListModel& m) {
    int blank = 0;
    for (int i = 1; i <= m.count(); ++i) {
        blank += m.entry(i).name.isEmpty() ? 1 : 0;
    }
    return blank;
}

// One sorting example: the names in the order they are added, and the order the list must then
// show.
struct SortCase {
    const char* name;
    QStringList added;
    QStringList shown;
};

// GoogleTest finds this by argument-dependent lookup and prints the short case name in place of
// the raw parameter.
void PrintTo(const SortCase& c, std::ostream* os) {
    *os << c.name;
}

class UserListSort : public ::testing::TestWithParam<SortCase> {};

TEST_P(UserListSort, OrderIgnoresCaseAndKeepsPriorOrderOfCaseVariants) {
    EXPECT_EQ(names(withUsers(GetParam().added)), GetParam().shown);
}

// The expected orders fit a comparison of lower-cased character codes. '_' (0x5F) and '[' (0x5B)
// come before 'a' (0x61), although 'Z' (0x5A) as a capital would precede both, and 'ä' (0xE4)
// comes after 'z' (0x7A). Names that differ in case alone count as equal and stay in the order
// added.
INSTANTIATE_TEST_SUITE_P(
    Table, UserListSort,
    ::testing::Values(
        SortCase{"Abc1", {"bob", "Alice", "carl"}, {"Alice", "bob", "carl"}},
        SortCase{"Abc2", {"carl", "bob", "Alice"}, {"Alice", "bob", "carl"}},
        SortCase{"Abc3", {"Alice", "carl", "bob"}, {"Alice", "bob", "carl"}},
        SortCase{"UnderscoreFirst", {"bob", "_x", "Zed", "a"}, {"_x", "a", "bob", "Zed"}},
        SortCase{
            "UmlautAfterZ", {"Ärger", "zora", "Zed", "anna"}, {"anna", "Zed", "zora", "Ärger"}},
        SortCase{"Duplicates", {"bob", "bob", "al"}, {"al", "bob", "bob"}},
        SortCase{"CaseVariantsInAddOrder1", {"BOB", "bob", "Bob"}, {"BOB", "bob", "Bob"}},
        SortCase{"CaseVariantsInAddOrder2",
                 {"bob", "alice", "BOB", "Alice"},
                 {"alice", "Alice", "bob", "BOB"}},
        SortCase{"DigitsAndBrackets", {"[x]", "9", "a", "Z"}, {"9", "[x]", "a", "Z"}},
        SortCase{"EmptyNameIsDropped", {"bob", "", "al"}, {"al", "bob"}}),
    [](const auto& row) { return std::string(row.param.name); });

// The list is kept in order by inserting each new user; this must give exactly what re-sorting
// the whole list with QSort and the first-unplaced-entry rule gives.
TEST(UserListSortDifferential, InsertionMatchesFullQuickSort) {
    // The fixed seed gives the same sequence on every run, so the step number in a failure message
    // is enough to reproduce it.
    QRandomGenerator rng(4711);
    // With 16 names over 400 steps, duplicates and case variants pile up quickly, and these are
    // the entries whose relative order a wrong insertion would change.
    const QStringList pool = {"anna",  "Anna", "ANNA", "bob", "Bob",    "_x",   "zed", "Ärger",
                              "ärger", "carl", "c",    "C",   "9lives", "[op]", "Øre", "anna_"};
    UserListModel m;
    for (int step = 0; step < 400; ++step) {
        const QString name = pool.at(rng.bounded(static_cast<int>(pool.size())));
        // About one step in four removes. The name may be absent, and then the list must simply
        // stay as it is. While the list is empty the step adds instead.
        if (rng.bounded(4) == 0 && m.count() > 0) {
            m.RemoveUser(name);
        } else {
            // Varying levels tell entries with the same name apart, so the level check below
            // notices two duplicates that changed places.
            m.AddUser(name, static_cast<qint16>(rng.bounded(10)));
        }
        if (rng.bounded(3) == 0 && m.count() > 0) {
            // bounded(n) yields 0 to n - 1, so adding 1 gives a valid entry number from 1 to
            // count().
            selectIndex(m, 1 + rng.bounded(m.count()));
        }
        // Sorting a copy leaves the inserted order in m untouched for the comparison and for the
        // steps that follow.
        UserListModel resorted = m;
        resorted.SortList();
        // This has to pass before the loop below: equal name lists have equal length, so every
        // entry(i) read from the copy exists.
        ASSERT_EQ(names(resorted), names(m)) << "step " << step;
        ASSERT_EQ(resorted.SelectedIndex(), m.SelectedIndex());
        for (int i = 1; i <= m.count(); ++i) {
            ASSERT_EQ(resorted.entry(i).level, m.entry(i).level);
        }
    }
}

// Plain QSort compares whole strings by code and knows nothing of case rules, so std::sort on
// QString serves as the reference. For example "10a" comes before "1a", because '0' is less than
// 'a'.
TEST(UserListQSort, SortsByCharacterCodes) {
    QRandomGenerator rng(99);
    for (int round = 0; round < 50; ++round) {
        QStringList list;
        // The upper bound is exclusive, so lists have 1 to 39 items; a single item is the smallest
        // range tried.
        const int n = rng.bounded(1, 40);
        for (int i = 0; i < n; ++i) {
            // Only 60 different strings are possible (20 numbers times 3 letters), so longer lists
            // often contain repeats.
            list.append(QString::number(rng.bounded(20)) + QChar(u'a' + rng.bounded(3)));
        }
        QStringList expected = list;
        std::sort(expected.begin(), expected.end());
        // Both bounds are inclusive positions counted from 0, unlike the model's entry numbers,
        // hence size() - 1.
        UserListModel::QSort(list, 0, list.size() - 1);
        ASSERT_EQ(list, expected);
    }
}

// The selection follows the entry and not its position: "aaron" sorts in front and moves bob from
// 1 to 2, and its removal moves him back. Removing the selected user clears the selection, after
// which the name reads as empty and the level as 0.
TEST(UserListSelection, KeptAcrossSortAndRemoval) {
    UserListModel m = withUsers({"bob", "carl", "dora"});
    selectByName(m, QStringLiteral("bob"));
    m.AddUser(QStringLiteral("aaron"), 0);
    EXPECT_EQ(m.SelectedUser(), QStringLiteral("bob"));
    EXPECT_EQ(m.SelectedIndex(), 2);
    m.RemoveUser(QStringLiteral("aaron"));
    EXPECT_EQ(m.SelectedUser(), QStringLiteral("bob"));
    EXPECT_EQ(m.SelectedIndex(), 1);
    m.RemoveUser(QStringLiteral("bob"));
    EXPECT_FALSE(m.UserSelected());
    EXPECT_EQ(m.SelectedUser(), QString());
    EXPECT_EQ(m.SelectedLevel(), 0);
}

// Blanking leaves count() at 4 until FixLeak closes the gaps. Two blanks lie before "d", so its
// index must drop from 4 to 2 for the selection to stay on it.
TEST(UserListSelection, FixLeakKeepsTheSelectedEntry) {
    UserListModel m = withUsers({"a", "b", "c", "d"});
    selectByName(m, QStringLiteral("d"));
    m.BlankUser(QStringLiteral("a"));
    m.BlankUser(QStringLiteral("c"));
    EXPECT_EQ(blankedEntries(m), 2);
    EXPECT_EQ(m.count(), 4);
    m.FixLeak();
    EXPECT_EQ(names(m), (QStringList{"b", "d"}));
    EXPECT_EQ(m.SelectedIndex(), 2);
    EXPECT_EQ(blankedEntries(m), 0);
}

// Without the compaction the blanked entry would take part in the sort and still show up as an
// empty name in the result.
TEST(UserListSelection, SortListCompactsBlankedEntriesFirst) {
    UserListModel m = withUsers({"a", "b", "c"});
    selectByName(m, QStringLiteral("c"));
    m.BlankUser(QStringLiteral("b"));
    m.SortList();
    EXPECT_EQ(names(m), (QStringList{"a", "c"}));
    EXPECT_EQ(m.SelectedUser(), QStringLiteral("c"));
}

TEST(UserListSelection, ClearEmptiesEverything) {
    UserListModel m = withUsers({"a", "b"});
    selectIndex(m, 1);
    m.Clear();
    EXPECT_EQ(m.count(), 0);
    EXPECT_FALSE(m.UserSelected());
    EXPECT_EQ(m.getUserLevel(QStringLiteral("a")), -1);
}

// getUserLevel ignores case and returns the first match, so "BOB" finds "Bob" with 3. UpdateUser
// and RemoveUser need the exact spelling, and a name that differs in case changes nothing. An
// unknown or empty name gives level -1, which no stored level can equal because negatives are
// stored as 0.
TEST(UserListLookup, ExactCaseForChangesAnyCaseForLevel) {
    UserListModel m;
    m.AddUser(QStringLiteral("Bob"), 3);
    m.AddUser(QStringLiteral("bob"), 5);
    EXPECT_EQ(m.getUserLevel(QStringLiteral("BOB")), 3);
    EXPECT_EQ(m.getUserLevel(QStringLiteral("nobody")), -1);
    EXPECT_EQ(m.getUserLevel(QString()), -1);

    m.UpdateUser(QStringLiteral("bob"), 7);
    EXPECT_EQ(m.entry(1).level, 3);
    EXPECT_EQ(m.entry(2).level, 7);
    m.UpdateUser(QStringLiteral("BOB"), 1);
    EXPECT_EQ(m.entry(1).level, 3);

    m.RemoveUser(QStringLiteral("BOB"));
    EXPECT_EQ(m.count(), 2);
    m.RemoveUser(QStringLiteral("bob"));
    EXPECT_EQ(names(m), QStringList{"Bob"});
}

// Each call takes out one matching entry, and a call on the empty list does nothing.
TEST(UserListLookup, DuplicatesAreRemovedOnePerCall) {
    UserListModel m = withUsers({"bob", "bob"});
    m.RemoveUser(QStringLiteral("bob"));
    EXPECT_EQ(names(m), QStringList{"bob"});
    m.RemoveUser(QStringLiteral("bob"));
    EXPECT_EQ(m.count(), 0);
    m.RemoveUser(QStringLiteral("bob"));
    EXPECT_EQ(m.count(), 0);
}

// Both AddUser and UpdateUser raise a negative level to 0, while a level above 9 is kept as given;
// 12 reads back as 12 and merely shares the colour of 9.
TEST(UserListLevels, NegativeStoredAsZeroHighShownAsNine) {
    UserListModel m;
    m.AddUser(QStringLiteral("neg"), -4);
    m.AddUser(QStringLiteral("high"), 12);
    EXPECT_EQ(m.getUserLevel(QStringLiteral("neg")), 0);
    EXPECT_EQ(m.getUserLevel(QStringLiteral("high")), 12);
    m.UpdateUser(QStringLiteral("high"), -1);
    EXPECT_EQ(m.getUserLevel(QStringLiteral("high")), 0);

    // The rows probe the edges of each colour band: 2 and 7 share one colour, 8 has its own, 9 and
    // 12 share another, and -2 is drawn like 0.
    const struct {
        int level;
        QColor colour;
    } colours[] = {{0, QColor(0, 0, 0)},      {1, QColor(27, 206, 17)}, {2, QColor(27, 27, 233)},
                   {7, QColor(27, 27, 233)},  {8, QColor(24, 24, 160)}, {9, QColor(198, 15, 15)},
                   {12, QColor(198, 15, 15)}, {-2, QColor(0, 0, 0)}};
    for (const auto& c : colours) {
        EXPECT_EQ(UserListModel::LevelColor(c.level), c.colour) << c.level;
    }
}

// Rows are text height + 2 pixels high, from y 2 down, over the full width; right and bottom
// edges are outside.
TEST(UserListHitTest, PointsSelectTheRowUnderThem) {
    UserListModel m = withUsers({"a", "b", "c"});
    // A text height of 14 gives rows of 16 pixels: row 1 spans 2 to 18, row 3 spans 34 to 50, and
    // the content height of 52 leaves 2 pixels below the last row.
    m.Layout(14, 100);
    EXPECT_EQ(m.entry(1).row, (UserRow{0, 2, 100, 18}));
    EXPECT_EQ(m.entry(3).row, (UserRow{0, 34, 100, 50}));
    EXPECT_EQ(m.ContentHeight(), 52);
    // Points lie on both sides of each edge. y = 17 is the last line of row 1 and y = 18 the first
    // of row 2; x = 99 still hits, while x = 100 and y = 50 are already outside and leave nothing
    // selected.
    const struct {
        int x;
        int y;
        int selected;
    } cases[] = {{5, 2, 1},   {5, 17, 1}, {0, 18, 2}, {99, 49, 3}, {5, 1, 0},
                 {100, 5, 0}, {5, 50, 0}, {-1, 5, 0}, {50, 400, 0}};
    for (const auto& c : cases) {
        // Starting each case with no selection keeps the hit of the previous one from passing as
        // the result of this one.
        selectIndex(m, 0);
        m.SelectItem(c.x, c.y);
        EXPECT_EQ(m.SelectedIndex(), c.selected) << c.x << "," << c.y;
    }
}

// The return value is true just when a click selects a different entry. y = 20 and y = 21 both lie
// in row 2, so the second click reports false. A miss also reports false although it clears the
// selection, so a caller can't rely on the result to learn of that.
TEST(UserListHitTest, ReportsOnlyChangesAndMissesClear) {
    UserListModel m = withUsers({"a", "b"});
    m.Layout(14, 100);
    EXPECT_TRUE(m.SelectItem(5, 20));
    EXPECT_FALSE(m.SelectItem(5, 21));
    EXPECT_FALSE(m.SelectItem(5, 90));
    EXPECT_FALSE(m.UserSelected());
    EXPECT_TRUE(m.SelectItem(5, 5));
}

// Rectangles belong to entries until the next layout, so a user added without a redraw
// cannot be hit and the rows keep their old places.
TEST(UserListHitTest, RowsFollowTheLastLayout) {
    // "al" is inserted ahead of "bob", yet the click at y = 5 still finds bob, whose rectangle
    // moved along with his entry. After the second Layout the first row belongs to "al".
    UserListModel m = withUsers({"bob"});
    m.Layout(14, 100);
    m.AddUser(QStringLiteral("al"), 0);
    m.SelectItem(5, 5);
    EXPECT_EQ(m.SelectedUser(), QStringLiteral("bob"));
    m.Layout(14, 100);
    m.SelectItem(5, 5);
    EXPECT_EQ(m.SelectedUser(), QStringLiteral("al"));
}

// One key step: the list size, the selection before it, the expected return value and the
// selection after it. Index 0 means none.
struct MoveCase {
    const char* name;
    int users;
    int selectedBefore;
    UserListModel::Step step;
    bool moved;
    int selectedAfter;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class UserListKeys : public ::testing::TestWithParam<MoveCase> {};

TEST_P(UserListKeys, MoveWrapsAround) {
    const MoveCase& c = GetParam();
    UserListModel m;
    for (int i = 0; i < c.users; ++i) {
        m.AddUser(QStringLiteral("u%1").arg(i), 0);
    }
    // selectIndex itself uses Step::Next, so the cases that start at 2 or 3 also depend on plain
    // forward steps working.
    selectIndex(m, c.selectedBefore);
    EXPECT_EQ(m.MoveSelection(c.step), c.moved);
    EXPECT_EQ(m.SelectedIndex(), c.selectedAfter);
}

using Step = UserListModel::Step;
// With nothing selected, Previous goes to the last entry and Next to the first, the same targets
// as wrapping. In a list of one, Next returns true although the index stays 1; just the empty list
// returns false.
INSTANTIATE_TEST_SUITE_P(
    Table, UserListKeys,
    ::testing::Values(MoveCase{"EmptyPrevious", 0, 0, Step::Previous, false, 0},
                      MoveCase{"EmptyNext", 0, 0, Step::Next, false, 0},
                      MoveCase{"NonePrevious", 3, 0, Step::Previous, true, 3},
                      MoveCase{"NoneNext", 3, 0, Step::Next, true, 1},
                      MoveCase{"FirstPrevious", 3, 1, Step::Previous, true, 3},
                      MoveCase{"LastNext", 3, 3, Step::Next, true, 1},
                      MoveCase{"MiddleNext", 3, 2, Step::Next, true, 3},
                      MoveCase{"MiddlePrevious", 3, 2, Step::Previous, true, 1},
                      MoveCase{"SingleNext", 1, 1, Step::Next, true, 1}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
