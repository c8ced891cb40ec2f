// The building blocks that bound password work and count attempts.
#include "pump.h"

#include "attemptlimiter.h"
#include "credentials.h"
#include "passwordworker.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// These tests cover two parts without a server: a limiter that counts attempts per key within a
// time window, and a worker that runs password checks away from the calling thread behind a
// bounded queue. The worker's results come back through the caller's event loop, so its tests must
// pump events to see them.
TEST(AttemptLimiter, OpenAttemptsCountAgainstTheLimitBeforeTheyFail) {
    AttemptLimiter limiter(3, 60);
    const QString key = QStringLiteral("10.0.0.1");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(limiter.allows(key)) << i;
        limiter.begin(key);
    }
    EXPECT_FALSE(limiter.allows(key)) << "three attempts still being decided fill the limit";
    EXPECT_TRUE(limiter.allows(QStringLiteral("10.0.0.2"))) << "keys are separate";
    limiter.end(key, false);
    EXPECT_TRUE(limiter.allows(key)) << "an attempt that did not count frees its place";
    // Two attempts are still open here and both end as counted. With the one begun next that makes
    // 2 + 1 = 3, the limit again, though openAttempts reports just the one undecided.
    limiter.end(key, true);
    limiter.end(key, true);
    limiter.begin(key);
    EXPECT_FALSE(limiter.allows(key));
    EXPECT_EQ(limiter.openAttempts(key), 1);
}

TEST(AttemptLimiter, EventsLeaveTheWindow) {
    AttemptLimiter limiter(1, 1);
    const QString key = QStringLiteral("Anna");
    limiter.record(key);
    EXPECT_FALSE(limiter.allows(key));
    EXPECT_TRUE(pumpUntil([&] { return limiter.allows(key); }, kWaitMs));
}

class PasswordWorkerTest : public ::testing::Test {
protected:
    // Slow enough that later work is still queued while the first runs.
    static QString slowHash() {
        // Static, so the slow hashing is done once and the tests share the result.
        static const QString hash = credentials::hashPassword(QStringLiteral("geheim"));
        return hash;
    }
};

TEST_F(PasswordWorkerTest, WorkOfRequestersThatHaveGoneIsSkipped) {
    PasswordWorker worker(1, 10);
    const QString hash = slowHash();
    // Atomic because the work counts on a worker thread; ran and skipped can be plain ints, as the
    // callbacks run on the test's own thread.
    std::atomic_int runs{0};
    int ran = 0, skipped = 0;
    QList<PasswordWorker::CancelFlag> flags;
    for (int i = 0; i < 5; ++i) {
        flags << PasswordWorker::newCancelFlag();
        ASSERT_TRUE(worker.submit(
            flags.last(),
            [&runs, hash] {
                ++runs;
                return QVariant(credentials::verifyPassword(hash, QStringLiteral("falsch")));
            },
            [&](const QVariant&, bool didRun) { ++(didRun ? ran : skipped); }));
    }
    // Starts at 1 so that the first piece of work stays wanted. The second may already have begun
    // before its flag is set.
    for (int i = 1; i < 5; ++i) {
        flags[i]->store(true);  // these connections closed while waiting
    }
    // The callback also comes for skipped work, with didRun false, so the sum reaches five either
    // way.
    ASSERT_TRUE(pumpUntil([&] { return ran + skipped == 5; }, 30000));
    EXPECT_EQ(worker.queued(), 0);
    EXPECT_LE(runs.load(), 2) << "at most the one already running and a racing second";
    // Follows from the line above: of five, at most two ran.
    EXPECT_GE(skipped, 3);
    EXPECT_EQ(worker.skippedRuns(), skipped);
}

TEST_F(PasswordWorkerTest, QueueIsBoundedAndResultsComeBackOnTheCallersThread) {
    PasswordWorker worker(1, 3);
    QThread* const home = QThread::currentThread();
    int done = 0;
    bool onHomeThread = true;
    const QString hash = slowHash();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(worker.submit(
            nullptr, [hash] { return QVariant(credentials::verifyPassword(hash, hash)); },
            [&](const QVariant&, bool) {
                // The && keeps a single callback on a wrong thread from being covered up by later
                // ones.
                onHomeThread = onHomeThread && QThread::currentThread() == home;
                ++done;
            }));
    }
    // Relies on the slow checks above being unfinished at this point; with a fast hash there could
    // be room again.
    EXPECT_FALSE(worker.submit(
        nullptr, [] { return QVariant(); }, [](const QVariant&, bool) {}))
        << "a fourth piece of work does not fit";
    ASSERT_TRUE(pumpUntil([&] { return done == 3; }, 30000));
    EXPECT_TRUE(onHomeThread);
    EXPECT_TRUE(worker.submit(
        nullptr, [] { return QVariant(1); }, [](const QVariant&, bool) {}))
        << "room again once the queue drained";
}

}  // namespace
