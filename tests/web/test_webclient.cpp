// The web-interface client: how a URL is split, the exact request it sends, and what a
// refusing, silent, flooding or garbled server gives (always a plain failure).
#include "core/qtprinters.h"
#include "qxwibytes.h"
#include "scriptedserver.h"
#include "web/clsqxwiclient.h"
#include "web/maillogic.h"
#include "web/webrequest.h"

#include "buildsettings.h"

#include <gtest/gtest.h>

namespace {

// Expected addresses are built from the build setting, so the tests still hold when the host is
// configured differently.
const QString kWebHost = QString::fromLatin1(buildsettings::kWebHost);

// One record with three fields, each given as number and type: field 1 of type 3 holds 42 in four
// bytes, field 2 of type 4 holds a string, field 5 of type 1 holds a single byte. The values must
// follow in header order. The gap from 2 to 5 matters, because it tells field numbers from
// positions.
QByteArray workedLayout() {
    return QxwiBytes::header(1, {{1, 3}, {2, 4}, {5, 1}}).u32(42).str("abc").byte(1);
}

// Host, port and path are compared for accepted URLs alone, so rows that expect a refusal leave
// them empty.
struct UrlCase {
    const char* name;
    const char* url;
    bool ok;
    const char* host;
    int port;
    const char* path;
};

void PrintTo(const UrlCase& c, std::ostream* os) {
    *os << c.name;
}

class WIUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(WIUrl, Split) {
    const UrlCase& c = GetParam();
    WIRequest r;
    // An assertion, because the parts of the request have no meaning if the verdict is already
    // wrong.
    ASSERT_EQ(ParseWIURL(QString::fromLatin1(c.url), &r), c.ok);
    if (c.ok) {
        EXPECT_EQ(r.host, QString::fromLatin1(c.host));
        EXPECT_EQ(r.port, c.port);
        EXPECT_EQ(r.path, QString::fromLatin1(c.path));
    }
}

// A missing port means 80, but a colon without digits is refused, as are 0, 70000 (above the
// largest port, 65535) and 8o with a letter in it. The port is looked for before the first slash,
// so a colon in the query does no harm. A path is required, and the host must be a numeric
// address. Blanks and line breaks are refused because the path goes into the request line as it
// is, where they would end it early or add headers.
INSTANTIATE_TEST_SUITE_P(
    Urls, WIUrl,
    ::testing::Values(
        UrlCase{"ColonInQuery", "http://10.0.0.1/mail/x.php?a=b:c", true, "10.0.0.1", 80,
                "/mail/x.php?a=b:c"},
        UrlCase{"PortNamed", "http://127.0.0.1:8080/p?x=1", true, "127.0.0.1", 8080, "/p?x=1"},
        UrlCase{"WithoutScheme", "127.0.0.1/p", true, "127.0.0.1", 80, "/p"},
        UrlCase{"NoPath", "http://127.0.0.1", false, "", 0, ""},
        UrlCase{"NoPathWithPort", "http://127.0.0.1:80", false, "", 0, ""},
        UrlCase{"EmptyPort", "http://127.0.0.1:/p", false, "", 0, ""},
        UrlCase{"PortZero", "http://127.0.0.1:0/p", false, "", 0, ""},
        UrlCase{"PortTooLarge", "http://127.0.0.1:70000/p", false, "", 0, ""},
        UrlCase{"PortNotANumber", "http://127.0.0.1:8o/p", false, "", 0, ""},
        UrlCase{"HostNameIsNotLookedUp", "http://chat.example/p", false, "", 0, ""},
        UrlCase{"EmptyHost", "http:///p", false, "", 0, ""},
        UrlCase{"BlankInPath", "http://127.0.0.1/p q", false, "", 0, ""},
        UrlCase{"LineBreakInPath", "http://127.0.0.1/p\r\nX-Evil: 1", false, "", 0, ""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WIRequestText, LinesAsSentAndHostNameByAddress) {
    WIRequest remote;
    ASSERT_TRUE(ParseWIURL(QStringLiteral("http://10.0.0.1/mail/x.php?a=b:c"), &remote));
    // For an outside address the Host line carries the configured host name in place of the
    // number, and the port is written even when it is 80.
    EXPECT_EQ(WIRequestText(remote),
              QByteArray("GET /mail/x.php?a=b:c HTTP/1.0\r\nHost: ") + kWebHost.toLatin1() +
                  ":80\r\nConnection: close\r\nUser-Agent: VelmoraQX\r\n\r\n");
    WIRequest local;
    ASSERT_TRUE(ParseWIURL(QStringLiteral("http://127.0.0.1:8080/p"), &local));
    // A loopback address stays in the Host line with its own port, so a local server sees the
    // address that was really used.
    EXPECT_EQ(WIRequestText(local),
              QByteArray("GET /p HTTP/1.0\r\nHost: 127.0.0.1:8080\r\n"
                         "Connection: close\r\nUser-Agent: VelmoraQX\r\n\r\n"));
}

// The headers end at the first blank line, and later blank lines belong to the body. Without a
// blank line there is no body at all, even if body text is present.
TEST(WIResponseBody, CutAtTheFirstBlankLine) {
    EXPECT_EQ(WIResponseBody("HTTP/1.0 200 OK\r\nA: b\r\n\r\nQXWI\r\n\r\nx"),
              QByteArray("QXWI\r\n\r\nx"));
    EXPECT_EQ(WIResponseBody("HTTP/1.0 200 OK\r\nA: b\r\nQXWI"), QByteArray());
}

// One full round through client and server, using the record of workedLayout().
TEST(WIClient, SendsTheRequestAndReadsTheAnswer) {
    ScriptedHttpServer server([](const QByteArray&) {
        return ScriptedHttpServer::Reply{ScriptedHttpServer::ok(workedLayout())};
    });
    clsQXWIClient client;
    const QString url =
        QStringLiteral("http://127.0.0.1:%1/mail/wiinbox.php?SessionID=abc").arg(server.port());
    ASSERT_TRUE(client.GetWI(url));
    ASSERT_EQ(server.requests.size(), 1);
    // The request is compared byte for byte, so a changed header or header order shows up here.
    // The server takes a new port for the test, which is why it is filled in.
    EXPECT_EQ(server.requests[0], QStringLiteral("GET /mail/wiinbox.php?SessionID=abc HTTP/1.0\r\n"
                                                 "Host: 127.0.0.1:%1\r\nConnection: close\r\n"
                                                 "User-Agent: VelmoraQX\r\n\r\n")
                                      .arg(server.port())
                                      .toLatin1());
    EXPECT_EQ(client.Rows(), 1);
    EXPECT_EQ(client.Fields(), 3);
    EXPECT_EQ(client.GetNumericField(1, 1), 42);
    EXPECT_EQ(client.GetStringField(1, 2), QStringLiteral("abc"));
    // The second argument is the field number from the header and not a position: 5 reads the
    // third field. Records count from 1.
    EXPECT_EQ(client.GetNumericField(1, 5), 1);
}

// The outcome describes the transfer alone. An answer that arrived in full but cannot be read has
// the outcome Ok, although GetWI() returns false. The close flag tells whether the server hangs up
// after its answer.
struct FailureCase {
    const char* name;
    QByteArray answer;
    bool close;
    HttpOutcome outcome;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class WIClientFailure : public ::testing::TestWithParam<FailureCase> {};

// Small limits, so that a silent server ends quickly and a flood is cut early.
TEST_P(WIClientFailure, Fails) {
    const FailureCase& c = GetParam();
    ScriptedHttpServer server([&c](const QByteArray&) {
        return ScriptedHttpServer::Reply{c.answer, c.close};
    });
    HttpLimits limits = WebInterfaceLimits();
    limits.totalTimeoutMs = 300;
    limits.maxBytes = 4096;
    clsQXWIClient client(limits);
    EXPECT_FALSE(client.GetWI(
        QStringLiteral("http://127.0.0.1:%1/mail/wiinbox.php?SessionID=x").arg(server.port())));
    // After a failure the table must report no usable data, and reading a field gives 0 instead of
    // failing.
    EXPECT_FALSE(client.DataOK());
    EXPECT_EQ(client.lastOutcome(), c.outcome);
    EXPECT_EQ(client.GetNumericField(1, 1), 0);
}

// The first five rows are transferred without trouble and fail in reading. A valid record is lost
// if no blank line comes before it, and also if its last two bytes are cut. NeverEnds sends a
// complete body but keeps the connection open, so the client runs into the time limit: it waits
// for the end of the connection. The last two rows exceed 4096 bytes, and the size limit ends them
// whether or not the server hangs up. The garbage bytes need an explicit length because the first
// one is zero.
INSTANTIATE_TEST_SUITE_P(
    Answers, WIClientFailure,
    ::testing::Values(
        FailureCase{"NoBlankLineAfterHeaders", "HTTP/1.0 200 OK\r\nA: b\r\n" + workedLayout(), true,
                    HttpOutcome::Ok},
        FailureCase{"Garbage", QByteArray("\x00\xff garbage \r\n\r\n\x01\x02", 17), true,
                    HttpOutcome::Ok},
        FailureCase{"RefusalPage", "HTTP/1.0 403 Forbidden\r\n\r\nUngueltige Sitzung\n", true,
                    HttpOutcome::Ok},
        FailureCase{"HangsUpWithoutAnswer", QByteArray(), true, HttpOutcome::Ok},
        FailureCase{"CutRecords", ScriptedHttpServer::ok(workedLayout().chopped(2)), true,
                    HttpOutcome::Ok},
        FailureCase{"NeverEnds", ScriptedHttpServer::ok(workedLayout()), false,
                    HttpOutcome::TimedOut},
        FailureCase{"TooLarge", ScriptedHttpServer::ok(workedLayout() + QByteArray(100000, 'x')),
                    true, HttpOutcome::TooLarge},
        FailureCase{"FloodsWithoutEnd", ScriptedHttpServer::ok(QByteArray(100000, 'x')), false,
                    HttpOutcome::TooLarge}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WIClient, RefusedConnectionAndUnusableUrlFail) {
    HttpLimits limits = WebInterfaceLimits();
    // Much longer than a refusal takes on the loopback, so the result is a failed connection and
    // not a timeout.
    limits.totalTimeoutMs = 5000;
    clsQXWIClient refused(limits);
    EXPECT_FALSE(refused.GetWI(
        QStringLiteral("http://127.0.0.1:%1/mail/wiinbox.php").arg(ClosedLoopbackPort())));
    EXPECT_EQ(refused.lastOutcome(), HttpOutcome::ConnectFailed);

    clsQXWIClient noPath;
    EXPECT_FALSE(noPath.GetWI(QStringLiteral("http://127.0.0.1")));
    // A URL that cannot be split reports the same outcome as a refused connection, so callers
    // handle both in one way.
    EXPECT_EQ(noPath.lastOutcome(), HttpOutcome::ConnectFailed);
}

// A later body with another version is refused and leaves the earlier counts in place.
TEST(WIClient, RejectedVersionKeepsRowsOfTheEarlierBody) {
    int call = 0;
    ScriptedHttpServer server([&call](const QByteArray&) {
        // The first request gets the good record, later ones a header of version 2 that announces
        // five records. The test sees Rows() stay at 1, so the counts of a refused header are not
        // taken over.
        const QByteArray body =
            call++ == 0 ? workedLayout() : QxwiBytes::header(5, {{1, 1}}, 2).bytes();
        return ScriptedHttpServer::Reply{ScriptedHttpServer::ok(body)};
    });
    clsQXWIClient client;
    const QString url = QStringLiteral("http://127.0.0.1:%1/p").arg(server.port());
    ASSERT_TRUE(client.GetWI(url));
    EXPECT_FALSE(client.GetWI(url));
    EXPECT_EQ(client.table().status(), qxwi::Status::BadVersion);
    EXPECT_EQ(client.Rows(), 1);
    // The old counts stay but the old values do not: field 1 held 42 and now reads 0. A caller
    // therefore has to check the result of GetWI() before it trusts Rows().
    EXPECT_EQ(client.GetNumericField(1, 1), 0);
}

// Port 80 is left out of an address and another port is named. Each combination of page and
// mailbox has its own script.
TEST(MailAddresses, PagesCarryEncodedSessionAndMailIds) {
    const MailServer local{QStringLiteral("127.0.0.1"), 80};
    const MailServer test{QStringLiteral("127.0.0.1"), 8080};
    // Contains characters with a meaning in a URL. Uncoded, the ampersand would start another
    // parameter and the number sign would cut off the rest.
    const QString sid = QStringLiteral("S1&x=2 #");
    EXPECT_EQ(MailPageAddress(local, MailPage::List, Mailbox::In, sid),
              QStringLiteral("http://127.0.0.1/mail/wiinbox.php?SessionID=S1%26x%3D2%20%23"));
    EXPECT_EQ(MailPageAddress(test, MailPage::List, Mailbox::Out, QStringLiteral("S")),
              QStringLiteral("http://127.0.0.1:8080/mail/wioutbox.php?SessionID=S"));
    EXPECT_EQ(MailPageAddress(local, MailPage::View, Mailbox::In, QStringLiteral("S"),
                              QStringLiteral("17")),
              QStringLiteral("http://127.0.0.1/mail/wiviewin.php?SessionID=S&id=17"));
    // The mail id is coded as well, so 1&2 remains one value.
    EXPECT_EQ(MailPageAddress(local, MailPage::View, Mailbox::Out, QStringLiteral("S"),
                              QStringLiteral("1&2")),
              QStringLiteral("http://127.0.0.1/mail/wiviewout.php?SessionID=S&id=1%262"));
    EXPECT_EQ(MailPageAddress(local, MailPage::Delete, Mailbox::In, QStringLiteral("S"),
                              QStringLiteral("5")),
              QStringLiteral("http://127.0.0.1/mail/widelin.php?SessionID=S&id=5"));
    EXPECT_EQ(MailPageAddress(local, MailPage::Delete, Mailbox::Out, QStringLiteral("S"),
                              QStringLiteral("5")),
              QStringLiteral("http://127.0.0.1/mail/widelout.php?SessionID=S&id=5"));
    // Reply and new mail take no server argument and lead to the configured host. Their paths
    // differ by one letter, mail for the reply and mails for a new message.
    EXPECT_EQ(MailReplyAddress(sid), QStringLiteral("http://") + kWebHost +
                                         QStringLiteral("/mail/?SessionID=S1%26x%3D2%20%23"));
    EXPECT_EQ(NewMailAddress(QStringLiteral("S")),
              QStringLiteral("http://") + kWebHost + QStringLiteral("/mails/?SessionID=S"));
}

TEST(MailListRows, MarkersDatesAndUniqueKeys) {
    // The last two numbers are flags. 0 in the first marks an unread mail in both boxes; 1 in the
    // second means answered in the inbox but deleted in the outbox. The first row thus gets two
    // marks in each box and the second row none.
    const QByteArray body = MailListBody({
        {17, "Anna", "Hallo", "20021105143000", 0, 1},
        {18, "Bert", "Termin", "20021231235959", 1, 0},
        {19, "Carl", "Kurz", "2002110514300", 0, 0},
        {17, "Anna", "Doppelt", "20021105143000", 1, 1},
    });
    const QList<MailListRow> in = MailListRows(qxwi::read(body), Mailbox::In);
    ASSERT_EQ(in.size(), 3) << "a repeated mail id keeps its first row";
    // The key is the mail id with a prefix. The fourth mail would get the same key as the first,
    // so it is left out although its subject differs.
    EXPECT_EQ(in[0].key, QStringLiteral("id17"));
    EXPECT_EQ(in[0].party, QStringLiteral("Anna"));
    EXPECT_EQ(in[0].subject, QStringLiteral("**NEU** Hallo (beantwortet)"));
    EXPECT_EQ(in[0].date, QStringLiteral("05.11.2002 14:30"));
    EXPECT_EQ(in[1].subject, QStringLiteral("Termin"));
    // The date is cut to minutes and not rounded, so 23:59:59 remains on the same day.
    EXPECT_EQ(in[1].date, QStringLiteral("31.12.2002 23:59"));
    EXPECT_EQ(in[2].date, QString()) << "13 characters are no date";

    // The same body is read again for the outbox, so the differences come from the mailbox
    // argument alone.
    const QList<MailListRow> out = MailListRows(qxwi::read(body), Mailbox::Out);
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0].subject, QStringLiteral("Hallo (ungelesen) (gelöscht)"));
    EXPECT_EQ(out[1].subject, QStringLiteral("Termin"));
    EXPECT_EQ(out[2].subject, QStringLiteral("Kurz (ungelesen)"));

    // A body without records is a valid, empty list.
    EXPECT_TRUE(MailListRows(qxwi::read(MailListBody({})), Mailbox::In).isEmpty());
}

TEST(MailView, FirstRecordOfTheViewPage) {
    MailView view;
    // The subject literal is split before its final e, because a hex escape takes in as many hex
    // digits as follow and would swallow that letter. The two bytes before it are u umlaut and
    // sharp s in Windows-1252, so the test also covers the decoding.
    const QByteArray body = QxwiBytes::header(1, {{1, 4}, {2, 4}, {3, 4}, {4, 4}})
                                .str("Anna")
                                .str(
                                    "Gr\xfc\xdf"
                                    "e")
                                .str("20021105143000")
                                .str("Zeile 1\r\nZeile 2");
    ASSERT_TRUE(ReadMailView(qxwi::read(body), &view));
    EXPECT_EQ(view.party, QStringLiteral("Anna"));
    EXPECT_EQ(view.subject, QStringLiteral("Grüße"));
    EXPECT_EQ(view.date, QStringLiteral("05.11.2002 14:30"));
    // Line breaks inside the mail text arrive unchanged.
    EXPECT_EQ(view.text, QStringLiteral("Zeile 1\r\nZeile 2"));
    // A page without records gives false, so the caller can tell a missing mail from one with
    // empty fields.
    EXPECT_FALSE(ReadMailView(qxwi::read(QxwiBytes::header(0, {{1, 4}})), &view));
    // Reverses the key built for the list rows, which gives back the id that the view and delete
    // addresses need.
    EXPECT_EQ(MailIdOfKey(QStringLiteral("id17")), QStringLiteral("17"));
}

}  // namespace
