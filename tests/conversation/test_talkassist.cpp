/*
 * Tests two helpers of the talk line without any window: completion of nicknames and the pacing of
 * pasted lines. The completion tests hand text and caret to a NickCompleter and feed its result
 * back in for each further Tab. The pacer tests run PastePacer on a clock they move themselves and
 * record each line it releases together with the time.
 */
#include "conversation/nickcompletion.h"
#include "conversation/pastepacer.h"

#include <gtest/gtest.h>

namespace {

// The order here is not the order of completion: "anna" stands first, yet "an" gives Andreas,
// anna, anton. "Änne" is no candidate for "an", as the fourth Tab is already back at Andreas.
const QStringList kUsers = {"anna", "Andreas", "bob", "Änne", "[Bot]", "anton"};

struct CompletionCase {
    const char* name;
    QString text;
    int caret;
    int tabs;
    QString expected;
    int expectedCaret;
};

class NickCompletion : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(NickCompletion, CompletesTheWordBeforeTheCaret) {
    const CompletionCase& c = GetParam();
    NickCompleter completer;
    NickCompleter::Edit edit{c.text, c.caret, false};
    // The completer has to be the same object throughout, and it must get its own last result
    // back, or the next Tab would not continue the cycle.
    for (int i = 0; i < c.tabs; ++i) {
        edit = completer.complete(edit.text, edit.caret, kUsers);
    }
    EXPECT_EQ(edit.text, c.expected);
    EXPECT_EQ(edit.caret, c.expectedCaret);
}

// At the start of a line a name gets a colon and a blank, so "bo" becomes "bob: " with the caret
// at 3 + 2 = 5. Further on it gets just a blank. If a blank already follows the caret, as in "hi b
// wie gehts", no second one is added and the caret stops right after the name, at 6.
INSTANTIATE_TEST_SUITE_P(
    Lines, NickCompletion,
    ::testing::Values(CompletionCase{"StartOfLineGetsColon", "bo", 2, 1, "bob: ", 5},
                      CompletionCase{"CaseIgnored", "BO", 2, 1, "bob: ", 5},
                      CompletionCase{"MidLineGetsBlank", "hallo b", 7, 1, "hallo bob ", 10},
                      CompletionCase{"FirstCandidateInListOrder", "an", 2, 1, "Andreas: ", 9},
                      CompletionCase{"SecondTabCycles", "an", 2, 2, "anna: ", 6},
                      CompletionCase{"ThirdTabCycles", "an", 2, 3, "anton: ", 7},
                      CompletionCase{"CycleWrapsAround", "an", 2, 4, "Andreas: ", 9},
                      CompletionCase{"Umlauts", "än", 2, 1, "Änne: ", 6},
                      CompletionCase{"BracketsInNicknames", "[b", 2, 1, "[Bot]: ", 7},
                      CompletionCase{"TextAfterCaretKept", "hi b wie gehts", 4, 1,
                                     "hi bob wie gehts", 6},
                      CompletionCase{"NoMatchLeavesLine", "xy", 2, 1, "xy", 2},
                      CompletionCase{"NoWordBeforeCaretLeavesLine", "hallo ", 6, 1, "hallo ", 6},
                      CompletionCase{"EmptyLine", "", 0, 1, "", 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(NickCompletionCycle, TypingBetweenTabsStartsAfresh) {
    NickCompleter completer;
    NickCompleter::Edit edit = completer.complete(QStringLiteral("an"), 2, kUsers);
    ASSERT_EQ(edit.text, QStringLiteral("Andreas: "));
    // The user typed after the completion: the next Tab completes the new word.
    edit = completer.complete(QStringLiteral("Andreas: b"), 10, kUsers);
    EXPECT_EQ(edit.text, QStringLiteral("Andreas: bob "));
}

TEST(NickCompletionCycle, ASingleCandidateStaysPut) {
    NickCompleter completer;
    NickCompleter::Edit edit = completer.complete(QStringLiteral("bo"), 2, kUsers);
    // The second Tab must not take "bob: " as a new word or add another colon.
    edit = completer.complete(edit.text, edit.caret, kUsers);
    EXPECT_EQ(edit.text, QStringLiteral("bob: "));
}

// A fake clock in milliseconds; the pacer's own timer never fires in these tests, poll() is
// called after each move of the clock.
struct PacerFixture : ::testing::Test {
    // Stands before the pacer because members are initialised in order and the pacer's function
    // reads it.
    qint64 clock = 0;
    PastePacer pacer{[this] { return clock; }};
    QStringList sent;
    QList<qint64> times;

    void SetUp() override {
        QObject::connect(&pacer, &PastePacer::lineReady, [this](const QString& line) {
            sent << line;
            // Kept in step with sent: times[i] is when sent[i] left.
            times << clock;
        });
    }
    void runUntilEmpty() {
        for (int guard = 0; pacer.pending() > 0 && guard < 10000; ++guard) {
            // Jumps straight to the next due time. qMax keeps the clock from running backwards if
            // that time has already passed.
            clock = qMax(clock, pacer.nextDue());
            pacer.poll();
        }
    }
    static QStringList numbered(int count) {
        QStringList lines;
        for (int i = 1; i <= count; ++i) {
            lines << QStringLiteral("Zeile %1").arg(i);
        }
        return lines;
    }
};

TEST_F(PacerFixture, AFewLinesLeaveAtOnce) {
    // Nothing calls poll() in this test, so enqueue itself has to release the lines.
    pacer.enqueue(numbered(5));
    EXPECT_EQ(sent, numbered(5));
    EXPECT_EQ(pacer.pending(), 0);
}

TEST_F(PacerFixture, ALongPasteArrivesWholeInOrderAndNeverFasterThanTheLimit) {
    pacer.enqueue(numbered(50));
    runUntilEmpty();
    ASSERT_EQ(sent, numbered(50));
    // In every one-second window at most linesPerSecond lines.
    for (int i = 0; i + pacer.linesPerSecond() < times.size(); ++i) {
        EXPECT_GE(times[i + pacer.linesPerSecond()] - times[i], 1000) << "line " << i;
    }
}

TEST_F(PacerFixture, TypedLinesQueueBehindAPaste) {
    pacer.enqueue(numbered(20));
    // Still within the first second, while part of the paste is waiting.
    clock += 10;
    pacer.enqueue({QStringLiteral("getippt")});
    runUntilEmpty();
    ASSERT_EQ(sent.size(), 21);
    EXPECT_EQ(sent.last(), QStringLiteral("getippt"));
}

TEST_F(PacerFixture, ClearDropsWhatWaits) {
    pacer.enqueue(numbered(20));
    pacer.clear();
    clock += 5000;
    pacer.poll();
    // The first batch left during enqueue and cannot be taken back. Five seconds would have been
    // enough for more lines, had any still been queued.
    EXPECT_EQ(sent.size(), pacer.linesPerSecond());
    EXPECT_EQ(pacer.nextDue(), -1);
}

}  // namespace
