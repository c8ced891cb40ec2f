/*
 * Covers servers the user enters: which entries are refused and with what message, how stored
 * entries join the fixed ones in the login, and what happens when a TLS server's certificate is
 * refused. The login tests store two entries, reload the login, choose one by index and press OK.
 * The test socket then reports a bad certificate, and the recorded dialogs, connection count and
 * pins show how the login reacted.
 */
#include "app/ownservers.h"
#include "platform/tlspolicy.h"
#include "sessionfixture.h"

namespace {

TEST(OwnServers, EntriesThatCannotBeStoredSayWhy) {
    // Captions already in use; "mein server" below collides with the second one although its case
    // differs.
    const QStringList taken = {QStringLiteral("Quorvix"), QStringLiteral("Mein Server")};
    const struct {
        OwnServer server;
        const char* error;  // a piece of the message; nullptr: storable
    } rows[] = {
        {{"Zuhause", "chat.example.org", 6697, true}, nullptr},
        {{"Zuhause", "::1", 1, false}, nullptr},
        {{"Zuhause", "127.0.0.1", 65535, true}, nullptr},
        {{"", "chat.example.org", 6697, true}, "Bezeichnung"},
        {{"   ", "chat.example.org", 6697, true}, "Bezeichnung"},
        {{"mein server", "chat.example.org", 6697, true}, "bereits eingetragen"},
        {{"Zuhause", "", 6697, true}, "Hostnamen"},
        {{"Zuhause", "chat example", 6697, true}, "kein Hostname"},
        {{"Zuhause", "chat.example.org", 0, true}, "1 bis 65535"},
        {{"Zuhause", "chat.example.org", 65536, true}, "1 bis 65535"},
        {{"Zuhause", "chat.example.org", -1, true}, "1 bis 65535"},
    };
    for (const auto& row : rows) {
        // Only a storable entry gives an empty text. Ports 1 and 65535 are the accepted ends,
        // while -1, 0 and 65536 fall outside, and a caption of blanks counts as missing.
        const QString error = OwnServerError(row.server, taken);
        if (row.error) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(row.error)))
                << row.server.caption.toStdString() << " / " << error.toStdString();
        } else {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        }
    }
}

class OwnServerLoginTest : public SessionTest {
protected:
    void addOwnServers() {
        // Both entries name the same host and differ in port and encryption. They are stored
        // before Load, so that the login's list includes them.
        SaveOwnServers(
            {{QStringLiteral("Zuhause (TLS)"), QStringLiteral("chat.example.org"), 6697, true},
             {QStringLiteral("Zuhause"), QStringLiteral("chat.example.org"), 6667, false}});
        login->Load();
    }
    // The server's certificate as the socket reports it when it does not trust it.
    void refuseCertificate(bool pinChanged = false) {
        CertificateFacts facts;
        // Host and port equal those of the TLS entry in addOwnServers, because a pin is looked up
        // by this pair.
        facts.host = QStringLiteral("chat.example.org");
        facts.port = 6697;
        // A SHA-256 digest has 32 bytes; the fingerprint below is a separate short text for the
        // tests to find in the dialog.
        facts.sha256 = QByteArray(32, '\x5a');
        facts.fingerprint = QStringLiteral("5A:5A");
        facts.subject = QStringLiteral("chat.example.org");
        facts.issuer = QStringLiteral("chat.example.org");
        facts.problems = {QStringLiteral("The certificate is self-signed, and untrusted")};
        facts.pinChanged = pinChanged;
        // The failed connection is reported first and the certificate's facts follow, so the tests
        // see the login's handling of both in this order.
        socket->serverError(IChatSocket::kErrorCertificate, QStringLiteral("Zertifikat"));
        emit socket->certificateRefused(facts);
    }
};

TEST_F(OwnServerLoginTest, OwnEntriesFollowTheFixedOnesAndOnlyTheirsEncrypt) {
    addOwnServers();
    // Three fixed servers take indexes 0 to 2, so the stored entries are 3 and 4 in the order they
    // were saved.
    ASSERT_EQ(login->servers().size(), 5);
    EXPECT_EQ(login->servers()[3].caption, QStringLiteral("Zuhause (TLS)"));
    EXPECT_TRUE(login->servers()[3].tls);
    EXPECT_FALSE(login->servers()[4].tls);
    EXPECT_FALSE(login->servers()[0].tls);

    login->serverChosen(3);
    login->OKClicked();
    EXPECT_EQ(socket->remotePort(), 6697);
    // Compares addresses: the socket must hold the login's own policy object, not just an equal
    // one.
    EXPECT_EQ(socket->tls, &login->tlsPolicy());
    login->CancelLoginClicked();
    // Runs after the encrypted login on purpose: the policy pointer must be back to null for a
    // fixed server and for an own one without TLS.
    for (int plain : {0, 4}) {
        login->serverChosen(plain);
        login->OKClicked();
        EXPECT_EQ(socket->tls, nullptr) << plain;
        login->CancelLoginClicked();
    }
}

TEST_F(OwnServerLoginTest, ARefusedCertificateAsksAndTheAnswerDecides) {
    addOwnServers();
    login->serverChosen(3);
    // The answer is the index of the button in the list checked below. The row that pins must stay
    // last, because its stored pin would still be found by a later row that expects none.
    const struct {
        int answer;
        bool logsInAgain;
        bool pinned;
        const char* status;
    } rows[] = {
        {2, false, false, "Zertifikat abgelehnt."},
        {0, true, false, nullptr},
        {1, true, true, nullptr},
    };
    for (const auto& row : rows) {
        login->OKClicked();
        // Read after OKClicked, so a higher count later can only come from the login made after
        // the answer.
        const int connects = socket->connectCount;
        // The answer has to be in place beforehand, since the question is asked and answered
        // inside refuseCertificate.
        services.chosen = {row.answer};
        services.choices.clear();
        refuseCertificate();
        ASSERT_EQ(services.choices.size(), 1);
        EXPECT_EQ(services.choices[0],
                  (QStringList{"&Einmal annehmen", "&Immer annehmen", "Abbrechen"}));
        EXPECT_TRUE(services.boxes.last().text.contains(QStringLiteral("5A:5A")));
        EXPECT_EQ(socket->connectCount > connects, row.logsInAgain) << row.answer;
        EXPECT_EQ(!PinnedCertificate(QStringLiteral("chat.example.org"), 6697).isEmpty(),
                  row.pinned)
            << row.answer;
        if (row.status) {
            EXPECT_EQ(login->state().status, QString::fromUtf8(row.status));
            EXPECT_TRUE(login->state().inputsEnabled);
        }
        // Ends the attempt that an accepting answer started, so the next row's OKClicked begins a
        // new one.
        login->CancelLoginClicked();
    }
}

TEST_F(OwnServerLoginTest, AChangedPinnedCertificateIsOnlyShown) {
    addOwnServers();
    login->serverChosen(3);
    login->OKClicked();
    const int connects = socket->connectCount;
    services.choices.clear();
    refuseCertificate(true);
    // When the pinned certificate has changed, no accepting button is offered: the user gets a
    // message, no new connection is made and the inputs are free again.
    EXPECT_TRUE(services.choices.isEmpty());
    ASSERT_FALSE(services.boxes.isEmpty());
    EXPECT_TRUE(services.boxes.last().text.contains(QStringLiteral("anderes Zertifikat")));
    EXPECT_EQ(socket->connectCount, connects);
    EXPECT_TRUE(login->state().inputsEnabled);
}

}  // namespace
