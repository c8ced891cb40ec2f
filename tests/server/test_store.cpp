// The SQLite store: accounts, friends and mail survive a reopen; input is data, never SQL.
#include "credentials.h"
#include "store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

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

}  // namespace
