// The mail reader against the real development server: its record pages read as the mail
// window reads them, and a mail of another user is neither shown nor deleted.
#include "serverfixture.h"
#include "web/clsqxwiclient.h"
#include "web/maillogic.h"

#include <gtest/gtest.h>

namespace {

// One mail from Bert to Anna is the subject of every test. Carl has an account and a session but
// no part in that mail, which makes him the outsider.
class MailServerTest : public ServerFixture {
protected:
    void SetUp() override {
        annaId = registerAccount(QStringLiteral("Anna"), QStringLiteral("geheim123"));
        bertId = registerAccount(QStringLiteral("Bert"), QStringLiteral("geheim123"));
        registerAccount(QStringLiteral("Carl"), QStringLiteral("geheim123"));
        anna = loggedIn(QStringLiteral("Anna"), QStringLiteral("geheim123"));
        bert = loggedIn(QStringLiteral("Bert"), QStringLiteral("geheim123"));
        carl = loggedIn(QStringLiteral("Carl"), QStringLiteral("geheim123"));
        // The sender comes first, then the recipient. The stamp is year to second without
        // separators, so 20021105143000 is shown as 05.11.2002 14:30.
        mailId =
            store.sendMail(bertId, annaId, QStringLiteral("Gr\u00fc\u00dfe"),
                           QStringLiteral("Zeile 1\r\nZeile 2"), QStringLiteral("20021105143000"));
    }
    // The session in the address decides on whose behalf the server acts. The mail id is the same
    // for everybody, so two calls can differ in nothing but the person asking.
    QString page(MailPage kind, Mailbox box, const RawClient& who) const {
        return MailPageAddress(MailServer{QStringLiteral("127.0.0.1"), webPort}, kind, box,
                               who.sessionId, QString::number(mailId));
    }

    qint64 annaId = 0, bertId = 0, mailId = 0;
    std::unique_ptr<RawClient> anna, bert, carl;
};

// The order of the three requests matters. The list must come first, while the mail still carries
// its **NEU** mark. Viewing it marks it as read, and Bert's outbox then shows the bare subject.
TEST_F(MailServerTest, ListsAndViewReadAsTheWindowShowsThem) {
    clsQXWIClient inbox;
    ASSERT_TRUE(inbox.GetWI(page(MailPage::List, Mailbox::In, *anna)));
    const QList<MailListRow> rows = MailListRows(inbox.table(), Mailbox::In);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].key, QStringLiteral("id%1").arg(mailId));
    EXPECT_EQ(rows[0].party, QStringLiteral("Bert"));
    EXPECT_EQ(rows[0].subject, QStringLiteral("**NEU** Grüße"));
    EXPECT_EQ(rows[0].date, QStringLiteral("05.11.2002 14:30"));

    clsQXWIClient view;
    ASSERT_TRUE(view.GetWI(page(MailPage::View, Mailbox::In, *anna)));
    MailView mail;
    ASSERT_TRUE(ReadMailView(view.table(), &mail));
    EXPECT_EQ(mail.party, QStringLiteral("Bert"));
    EXPECT_EQ(mail.subject, QStringLiteral("Grüße"));
    EXPECT_EQ(mail.text, QStringLiteral("Zeile 1\r\nZeile 2"));

    clsQXWIClient outbox;
    ASSERT_TRUE(outbox.GetWI(page(MailPage::List, Mailbox::Out, *bert)));
    // value(0) yields an empty row if the list has none, so the comparison fails instead of
    // reading past the end.
    EXPECT_EQ(MailListRows(outbox.table(), Mailbox::Out).value(0).subject, QStringLiteral("Grüße"))
        << "read by now, not deleted";
}

TEST_F(MailServerTest, AnotherUsersMailIsRefused) {
    // Carl is tried against both mailboxes. Bert and Anna each try the box on the other's side:
    // the mail lies in Anna's inbox and in Bert's outbox, so the box must fit the person as well
    // as the id.
    const struct {
        MailPage kind;
        Mailbox box;
        const RawClient* who;
    } attempts[] = {
        {MailPage::View, Mailbox::In, carl.get()},  {MailPage::Delete, Mailbox::In, carl.get()},
        {MailPage::View, Mailbox::Out, carl.get()}, {MailPage::Delete, Mailbox::Out, carl.get()},
        {MailPage::View, Mailbox::In, bert.get()},  {MailPage::Delete, Mailbox::In, bert.get()},
        {MailPage::View, Mailbox::Out, anna.get()}, {MailPage::Delete, Mailbox::Out, anna.get()},
    };
    for (const auto& a : attempts) {
        clsQXWIClient client;
        EXPECT_FALSE(client.GetWI(page(a.kind, a.box, *a.who)))
            << page(a.kind, a.box, *a.who).toStdString();
    }
    clsQXWIClient inbox;
    ASSERT_TRUE(inbox.GetWI(page(MailPage::List, Mailbox::In, *anna)));
    // A refusal alone would not show that nothing happened, so the inbox is counted after all
    // eight attempts.
    EXPECT_EQ(inbox.Rows(), 1) << "still there";
    clsQXWIClient deleted;
    // The same delete address with Anna's session works, which shows that the attempts above
    // failed because of who asked and not because of a malformed address.
    EXPECT_TRUE(deleted.GetWI(page(MailPage::Delete, Mailbox::In, *anna)));
    clsQXWIClient empty;
    ASSERT_TRUE(empty.GetWI(page(MailPage::List, Mailbox::In, *anna)));
    EXPECT_EQ(empty.Rows(), 0);
}

}  // namespace
