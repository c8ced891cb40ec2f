// The SQLite store: accounts, friends and mail survive a reopen; input is data, never SQL.
#include "credentials.h"
#include "store.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store.open(path())); }
    QString path() const { return dir.filePath(QStringLiteral("store.sqlite")); }
    qint64 account(const QString& nick) {
        const qint64 id = store.createAccount(
            nick,
            credentials::hashPassword(QStringLiteral("pw-") + nick, credentials::HashCost::Minimal),
            0);
        EXPECT_NE(id, 0);
        return id;
    }

    QTemporaryDir dir;
    Store store;
};

TEST_F(StoreTest, NicknamesAreUniqueRegardlessOfCase) {
    account(QStringLiteral("Anna"));
    EXPECT_EQ(store.createAccount(QStringLiteral("anna"), QStringLiteral("x"), 0), 0);
    const std::optional<Account> found = store.findAccount(QStringLiteral("ANNA"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->nick, QStringLiteral("Anna"));
}

TEST_F(StoreTest, HostileTextIsStoredLiterally) {
    const QString hostile = QStringLiteral("x'); DROP TABLE accounts; --");
    const qint64 a = account(QStringLiteral("Anna"));
    const qint64 b = account(QStringLiteral("Bert"));
    ASSERT_NE(store.sendMail(a, b, hostile, hostile + QStringLiteral("\" OR 1=1"),
                             QStringLiteral("20240102030405")),
              0);
    EXPECT_TRUE(store.addFriend(a, hostile));
    EXPECT_FALSE(store.findAccount(QStringLiteral("' OR '1'='1")).has_value());
    ASSERT_EQ(store.inbox(b).size(), 1);
    EXPECT_EQ(store.inbox(b).first().subject, hostile);
    EXPECT_EQ(store.friendsOf(a), QStringList{hostile});
    EXPECT_EQ(store.accountCount(), 2);
}

TEST_F(StoreTest, MailboxesAreSeparateAndSurviveReopening) {
    const qint64 a = account(QStringLiteral("Anna"));
    const qint64 b = account(QStringLiteral("Bert"));
    const qint64 c = account(QStringLiteral("Carl"));
    const qint64 mail = store.sendMail(a, b, QStringLiteral("Hallo"), QStringLiteral("Text"),
                                       QStringLiteral("20240102030405"));
    store.addFriend(b, QStringLiteral("Anna"));
    store.close();
    ASSERT_TRUE(store.open(path()));

    EXPECT_TRUE(store.receivedMail(b, mail).has_value());
    EXPECT_TRUE(store.sentMail(a, mail).has_value());
    EXPECT_FALSE(store.receivedMail(c, mail).has_value());  // someone else's mail id
    EXPECT_FALSE(store.receivedMail(a, mail).has_value());  // the sender's inbox does not hold it
    EXPECT_FALSE(store.deleteReceived(c, mail));
    EXPECT_EQ(store.friendsOf(b), QStringList{QStringLiteral("Anna")});

    ASSERT_TRUE(store.markRead(b, mail));
    EXPECT_TRUE(store.outbox(a).first().read);
    ASSERT_TRUE(store.deleteReceived(b, mail));
    EXPECT_TRUE(store.inbox(b).isEmpty());
    ASSERT_EQ(store.outbox(a).size(), 1);
    EXPECT_TRUE(store.outbox(a).first().flag) << "the sender sees that the recipient deleted it";
    ASSERT_TRUE(store.deleteSent(a, mail));
    EXPECT_TRUE(store.outbox(a).isEmpty());
    EXPECT_FALSE(store.deleteSent(a, mail));
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

// Holds the database's write lock from a second connection, as another process would.
class WriteLock {
public:
    explicit WriteLock(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &db_);
        locked_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLock() {
        release();
        sqlite3_close(db_);
    }
    bool locked() const { return locked_; }
    void release() {
        if (locked_) {
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
            locked_ = false;
        }
    }

private:
    sqlite3* db_ = nullptr;
    bool locked_ = false;
};

TEST_F(StoreTest, DatabaseAndItsSideFilesAreReadableByTheOwnerOnly) {
    const mode_t previous = ::umask(022);
    Store fresh;
    const QString path = dir.filePath(QStringLiteral("fresh.sqlite"));
    ASSERT_TRUE(fresh.open(path));
    ASSERT_NE(fresh.createAccount(QStringLiteral("Anna"), QStringLiteral("hash"), 0), 0);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QString file = path + QLatin1String(suffix);
        ASSERT_TRUE(QFile::exists(file)) << suffix;
        EXPECT_EQ(modeOf(file), mode_t(0600)) << suffix;
    }
    fresh.close();

    // A file an earlier version left readable for everybody is made private on opening.
    const QString old = dir.filePath(QStringLiteral("old.sqlite"));
    QFile(old).open(QIODevice::WriteOnly);
    ASSERT_EQ(::chmod(QFile::encodeName(old).constData(), 0644), 0);
    Store reopened;
    ASSERT_TRUE(reopened.open(old));
    EXPECT_EQ(modeOf(old), mode_t(0600));
    ::umask(previous);
}

TEST_F(StoreTest, WriteFailsWhileAnotherConnectionHoldsTheLockBeyondTheBusyTimeout) {
    const qint64 a = account(QStringLiteral("Anna"));
    const qint64 b = account(QStringLiteral("Bert"));
    store.setBusyTimeout(100);
    {
        WriteLock lock(path());
        ASSERT_TRUE(lock.locked());
        EXPECT_EQ(store.sendMail(a, b, QStringLiteral("S"), QStringLiteral("T"),
                                 QStringLiteral("20240102030405")),
                  0)
            << "a mail that could not be written must not look stored";
    }
    EXPECT_TRUE(store.inbox(b).isEmpty());
}

TEST_F(StoreTest, WriteWaitsForALockThatIsReleasedWithinTheBusyTimeout) {
    const qint64 a = account(QStringLiteral("Anna"));
    const qint64 b = account(QStringLiteral("Bert"));
    store.setBusyTimeout(20000);
    WriteLock lock(path());
    ASSERT_TRUE(lock.locked());
    std::thread releaser([&lock] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        lock.release();
    });
    const qint64 mail = store.sendMail(a, b, QStringLiteral("S"), QStringLiteral("T"),
                                       QStringLiteral("20240102030405"));
    releaser.join();
    EXPECT_NE(mail, 0);
    EXPECT_EQ(store.inbox(b).size(), 1);
}

}  // namespace
