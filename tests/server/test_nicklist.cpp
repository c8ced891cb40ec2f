// Ignore and friends lists without sockets: which names they take, how many, and in which
// spelling they keep them.
#include "nicklist.h"

#include <gtest/gtest.h>

namespace {

using Added = NickList::Added;

// The tests run NickList's operations in memory and compare the names it holds afterwards. The
// first is one long sequence on a single list: each step starts from what the one before left, so
// a step added or moved changes the results expected below it. The others cover whole lists being
// assigned and which names are accepted.
TEST(ServerNickList, AddsAndRemovesRegardlessOfCaseWithinItsBound) {
    enum class Op { Add, Remove };
    const struct {
        Op op;
        const char* nick;
        int result;  // Added for adding, 1/0 for removing
        const char* after;
    } steps[] = {
        {Op::Add, "Anna", int(Added::Yes), "Anna"},
        {Op::Add, "anna", int(Added::AlreadyThere), "Anna"},  // the first spelling stays
        {Op::Add, "an na", int(Added::Refused), "Anna"},
        {Op::Add, "ab", int(Added::Refused), "Anna"},
        {Op::Add, "Bert", int(Added::Yes), "Anna,Bert"},
        {Op::Add, "Carl", int(Added::Refused), "Anna,Bert"},       // full
        {Op::Add, "BERT", int(Added::AlreadyThere), "Anna,Bert"},  // full, but there already
        {Op::Remove, "ANNA", 1, "Bert"},
        {Op::Remove, "Anna", 0, "Bert"},
        {Op::Add, "Carl", int(Added::Yes), "Bert,Carl"},
    };
    // Room for two: Anna and Bert fill it, and Carl gets in only after Anna is removed.
    NickList list(2);
    for (const auto& step : steps) {
        const QString nick = QString::fromUtf8(step.nick);
        const int result = step.op == Op::Add ? int(list.add(nick)) : int(list.remove(nick));
        EXPECT_EQ(result, step.result) << step.nick;
        // Compares the order as well: Carl, added after Anna's removal, stands behind Bert.
        EXPECT_EQ(list.nicks().join(QLatin1Char(',')).toStdString(), step.after) << step.nick;
    }
    EXPECT_TRUE(list.contains(QStringLiteral("cArL")));
    EXPECT_FALSE(list.contains(QStringLiteral("Anna")));
}

TEST(ServerNickList, AssignedListsKeepEveryNameOnce) {
    NickList list(1);
    // Assigning is not held to the bound of 1, but "anna" is dropped as a repeat of "Anna", which
    // leaves two names.
    list.assign({QStringLiteral("Anna"), QStringLiteral("anna"), QStringLiteral("Bert")});
    EXPECT_EQ(list.nicks(), (QStringList{QStringLiteral("Anna"), QStringLiteral("Bert")}));
    EXPECT_TRUE(list.contains(QStringLiteral("ANNA")));
    EXPECT_EQ(list.add(QStringLiteral("Carl")), Added::Refused);  // already beyond its bound
    EXPECT_TRUE(list.remove(QStringLiteral("anna")));
    EXPECT_EQ(list.nicks(), QStringList{QStringLiteral("Bert")});
}

TEST(ServerNickList, AcceptsOnlyRealNicknames) {
    const struct {
        const char* nick;
        bool accepted;
    } cases[] = {{"Anna", true}, {"", false}, {"ab", false}, {"an#na", false}, {"Anna_B-2", true}};
    // Needs no list object; '#' is refused, as it separates fields in the protocol.
    for (const auto& c : cases) {
        EXPECT_EQ(NickList::accepts(QString::fromUtf8(c.nick)), c.accepted) << c.nick;
    }
}

}  // namespace
