// The mail rules on a real store, without the web server: who may send, what is kept of a
// mail, and what reading and answering change.
#include "credentials.h"
#include "postbox.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the mail rules against an SQLite store in a temporary directory, with two accounts created
// anew for each test. The tests send through the fixture's send() or through Postbox itself, then
// compare the outcome with what inbox and outbox return, because a verdict alone does not show
// what was stored. Mail ids are taken from the first entry of a list, so the tests depend on which
// mail stands there. The fixed stamp keeps the clock out of the results.
const QString kStamp = QStringLiteral("20260102030405");

class PostboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store.open(dir.filePath(QStringLiteral("store.sqlite"))));
        anna = account(QStringLiteral("Anna"));
        bert = account(QStringLiteral("Bert"));
    }
    // EXPECT instead of ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value.
    qint64 account(const QString& nick) {
        const qint64 id = store.createAccount(
            nick, credentials::hashPassword(nick, credentials::HashCost::Minimal), 0);
        EXPECT_NE(id, 0);
        return id;
    }
    // A sender of 0 stands for a guest, and empty answers mean that the mail replies to nothing.
    Postbox::Outcome send(qint64 sender, const QString& to, const QString& subject,
                          const QString& answers = QString()) {
        return postbox.send(sender, {to, subject, QStringLiteral("Text"), answers}, kStamp);
    }

    // The order matters: members are destroyed in reverse, so the store goes before its directory,
    // and postbox can take the address of a store that already exists.
    QTemporaryDir dir;
    Store store;
    Postbox postbox{&store};
    qint64 anna = 0;
    qint64 bert = 0;
};

TEST_F(PostboxTest, SendVerdicts) {
    using V = Postbox::Verdict;
    // The second guest row also has an unknown recipient and a blank subject, which pins down that
    // the sender is checked first. The blank subject row still reports "Bert" for "bert", so the
    // recipient is resolved before the subject is refused.
    const struct {
        const char* name;
        bool fromGuest;
        const char* to;
        const char* subject;
        V verdict;
        const char* recipient;
        const char* storedSubject;
    } cases[] = {
        {"guest", true, "Bert", "Hallo", V::SenderNotRegistered, "", "Hallo"},
        {"guest before anything else", true, "Niemand", "", V::SenderNotRegistered, "", ""},
        {"unknown recipient", false, "Niemand", "Hallo", V::NoRecipient, "", "Hallo"},
        {"blank subject", false, "bert", "   ", V::NoSubject, "Bert", ""},
        {"sent", false, "bert", "  Hallo  ", V::Sent, "Bert", "Hallo"},
    };
    // Running total of mails Bert should hold: 0 through the four refused rows, then 1. A refused
    // mail that was stored anyway would show up here.
    int sent = 0;
    for (const auto& c : cases) {
        const Postbox::Outcome outcome =
            send(c.fromGuest ? 0 : anna, QString::fromUtf8(c.to), QString::fromUtf8(c.subject));
        EXPECT_EQ(outcome.verdict, c.verdict) << c.name;
        EXPECT_EQ(outcome.recipient.toStdString(), c.recipient) << c.name;
        EXPECT_EQ(outcome.subject.toStdString(), c.storedSubject) << c.name;
        sent += c.verdict == V::Sent ? 1 : 0;
        EXPECT_EQ(postbox.inbox(bert).size(), sent) << c.name;
    }
    EXPECT_EQ(postbox.outbox(anna).value(0).subject, QStringLiteral("Hallo"));
}

TEST_F(PostboxTest, OverlongSubjectAndBodyAreCut) {
    const Postbox::Outcome outcome = postbox.send(
        anna,
        {QStringLiteral("Bert"), QString(Postbox::kMaxSubjectLength + 50, QLatin1Char('s')),
         QString(Postbox::kMaxBodyLength + 10, QLatin1Char('b')), QString()},
        kStamp);
    ASSERT_EQ(outcome.verdict, Postbox::Verdict::Sent);
    // Read back through the store, so the limits are checked on the kept mail and not just on the
    // outcome.
    const std::optional<Mail> mail = postbox.readSent(anna, postbox.outbox(anna).value(0).id);
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->subject.size(), Postbox::kMaxSubjectLength);
    EXPECT_EQ(mail->body.size(), Postbox::kMaxBodyLength);
}

TEST_F(PostboxTest, ReadingMarksReadAndOnlyTheOwnMailboxIsFound) {
    ASSERT_EQ(send(anna, QStringLiteral("Bert"), QStringLiteral("Hallo")).verdict,
              Postbox::Verdict::Sent);
    const qint64 id = postbox.inbox(bert).value(0).id;
    EXPECT_FALSE(postbox.readReceived(anna, id));  // Anna sent it, she did not receive it
    EXPECT_FALSE(postbox.readSent(bert, id));
    // The two refused reads above must not have marked the mail as read.
    EXPECT_FALSE(postbox.inbox(bert).value(0).read);
    ASSERT_TRUE(postbox.readReceived(bert, id));
    EXPECT_TRUE(postbox.inbox(bert).value(0).read);
    EXPECT_TRUE(postbox.inbox(0).isEmpty());
    EXPECT_TRUE(postbox.outbox(0).isEmpty());
    EXPECT_FALSE(postbox.deleteReceived(anna, id));
    EXPECT_TRUE(postbox.deleteReceived(bert, id));
}

TEST_F(PostboxTest, AnAnswerMarksOnlyTheAnswerersOwnMail) {
    ASSERT_EQ(send(anna, QStringLiteral("Bert"), QStringLiteral("Frage")).verdict,
              Postbox::Verdict::Sent);
    const qint64 id = postbox.inbox(bert).value(0).id;
    // The row order matters: the rows share one mail, so the row that sets its flag comes last.
    // Every reply goes to Anna, which keeps Bert's inbox at that single mail.
    const struct {
        const char* name;
        qint64 sender;
        QString answers;
        bool answered;
    } cases[] = {
        {"not a number", bert, QStringLiteral("x"), false},
        {"someone else's mail", anna, QString::number(id), false},
        {"the own received mail", bert, QString::number(id), true},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(send(c.sender, QStringLiteral("Anna"), QStringLiteral("Re"), c.answers).verdict,
                  Postbox::Verdict::Sent)
            << c.name;
        EXPECT_EQ(postbox.inbox(bert).value(0).flag, c.answered) << c.name;
    }
}

TEST(ServerPostbox, MailIdsRepliesAndStamps) {
    const struct {
        const char* text;
        // The whole text has to be a number: "12x" gives 0, not 12.
        qint64 id;
    } ids[] = {{"12", 12}, {"", 0}, {"x12", 0}, {"12x", 0}};
    for (const auto& c : ids) {
        EXPECT_EQ(Postbox::mailId(QString::fromUtf8(c.text)), c.id) << c.text;
    }
    EXPECT_EQ(Postbox::replySubject(QStringLiteral("Hallo")), QStringLiteral("Re: Hallo"));
    const struct {
        const char* stamp;
        // Fourteen digits are shown without their seconds; the second stamp has only thirteen and
        // gives an empty text.
        const char* shown;
    } stamps[] = {{"20260102030405", "02.01.2026 03:04"}, {"2026010203040", ""}, {"", ""}};
    for (const auto& c : stamps) {
        EXPECT_EQ(Postbox::shownStamp(QString::fromUtf8(c.stamp)).toStdString(), c.shown)
            << c.stamp;
    }
}

}  // namespace
