// The web side over real HTTP: QXWI mail pages, session checks, HTML pages, search, update.
#include "qxwireader.h"
#include "serverfixture.h"

#include "platform/cp1252.h"

#include <QRegularExpression>
#include <QUrl>

#include <sqlite3.h>

namespace {

// The tag reading of the search and update answers, from its description.
QString tagValue(const QString& text, const QString& name) {
    // Finds the first tag of that name and returns the raw text up to its closing tag, without
    // decoding entities. Nested values are read by applying it to its own result. A missing tag, a
    // missing end and an empty tag all give an empty string. Names may hold "=", as in "title=1",
    // and the closing tag then repeats it.
    const QString open = QLatin1Char('<') + name + QLatin1Char('>');
    const qsizetype start = text.indexOf(open);
    if (start < 0) return QString();
    const QString rest = text.mid(start + open.size());
    const qsizetype end = rest.indexOf(QStringLiteral("</") + name + QLatin1Char('>'));
    return end < 0 ? QString() : rest.left(end);
}

// Each test starts with two registered users who are logged in to the chat. Their chat logins
// supply the session ids that the web pages ask for, so the tests cover the link between the two
// servers as well.
class Web : public ServerFixture {
protected:
    void SetUp() override {
        annaId = registerAccount(QStringLiteral("Anna"), QStringLiteral("geheim123"));
        bertId = registerAccount(QStringLiteral("Bert"), QStringLiteral("geheim123"));
        anna = loggedIn(QStringLiteral("Anna"), QStringLiteral("geheim123"));
        bert = loggedIn(QStringLiteral("Bert"), QStringLiteral("geheim123"));
    }
    // Fetches a mail page and parses its body. An id of 0 means that the parameter is left out.
    // The status goes into lastStatus, so refusals can be checked for both the HTTP status and the
    // unreadable document.
    QxwiDocument wi(const QString& page, const QString& session, qint64 id = 0) {
        QString path = QStringLiteral("/mail/%1?SessionID=%2").arg(page, session);
        if (id != 0) path += QStringLiteral("&id=%1").arg(id);
        const HttpAnswer answer = mailReaderGet(webPort, path);
        EXPECT_TRUE(answer.closedByServer) << "an HTTP/1.0 answer must end with the connection";
        lastStatus = answer.status();
        return readQxwi(answer.body);
    }
    // Stores the mail directly, without the send page, and returns its id. The umlauts and the
    // two-line text are there to check that encoding and line ends survive the way to the mail
    // pages.
    qint64 mailFromBertToAnna() {
        return store.sendMail(bertId, annaId, QStringLiteral("Gr\u00fc\u00dfe"),
                              QStringLiteral("Zeile 1\r\nZeile 2"),
                              QStringLiteral("20021105143000"));
    }
    HttpAnswer get(const QString& pathAndQuery) { return mailReaderGet(webPort, pathAndQuery); }

    qint64 annaId = 0, bertId = 0;
    // Holds the status of the latest wi() call only; get() and postForm() do not touch it.
    int lastStatus = 0;
    std::unique_ptr<RawClient> anna, bert;
};

TEST_F(Web, InboxOutboxAndViewPagesCarryTheirFields) {
    const qint64 id = mailFromBertToAnna();
    QxwiDocument inbox = wi(QStringLiteral("wiinbox.php"), anna->sessionId);
    ASSERT_TRUE(inbox.ok) << inbox.error.toStdString();
    ASSERT_EQ(inbox.rows, 1);
    // In the list pages field 1 is the mail's id, 2 the other person, 3 the subject, 4 the time
    // and 5 whether it was read. Field 5 has to be checked before the mail is viewed, because
    // viewing changes it.
    EXPECT_EQ(inbox.number(1, 1), id);
    EXPECT_EQ(inbox.text(1, 2), QStringLiteral("Bert"));
    EXPECT_EQ(inbox.text(1, 3), QStringLiteral("Gr\u00fc\u00dfe"));
    EXPECT_EQ(inbox.text(1, 4), QStringLiteral("20021105143000"));
    EXPECT_EQ(inbox.number(1, 5), 0);
    EXPECT_EQ(inbox.number(1, 6), 0);
    EXPECT_FALSE(inbox.trailingBytes);

    const QxwiDocument view = wi(QStringLiteral("wiviewin.php"), anna->sessionId, id);
    ASSERT_TRUE(view.ok);
    // The view pages number their fields differently from the lists: name, subject, time and text
    // are 1 to 4, and there is no id in front.
    EXPECT_EQ(view.text(1, 1), QStringLiteral("Bert"));
    EXPECT_EQ(view.text(1, 2), QStringLiteral("Gr\u00fc\u00dfe"));
    EXPECT_EQ(view.text(1, 3), QStringLiteral("20021105143000"));
    EXPECT_EQ(view.text(1, 4), QStringLiteral("Zeile 1\r\nZeile 2"));
    EXPECT_EQ(wi(QStringLiteral("wiinbox.php"), anna->sessionId).number(1, 5), 1)
        << "viewing marks it read";

    const QxwiDocument outbox = wi(QStringLiteral("wioutbox.php"), bert->sessionId);
    // The sender's list names the recipient instead. Its field 5 is already 1 because Anna opened
    // the mail above, so one side's reading shows on the other.
    ASSERT_EQ(outbox.rows, 1);
    EXPECT_EQ(outbox.text(1, 2), QStringLiteral("Anna"));
    EXPECT_EQ(outbox.number(1, 5), 1);
    EXPECT_EQ(outbox.number(1, 6), 0);
    EXPECT_EQ(wi(QStringLiteral("wiviewout.php"), bert->sessionId, id).text(1, 1),
              QStringLiteral("Anna"));
}

TEST_F(Web, DeletingWorksPerMailboxAndPersists) {
    const qint64 id = mailFromBertToAnna();
    EXPECT_TRUE(wi(QStringLiteral("widelin.php"), anna->sessionId, id).ok);
    EXPECT_EQ(wi(QStringLiteral("wiinbox.php"), anna->sessionId).rows, 0);
    // Anna's deletion removes the mail from her inbox only. Bert keeps his copy, and field 6 turns
    // to 1 to show that the recipient has deleted hers.
    EXPECT_EQ(wi(QStringLiteral("wioutbox.php"), bert->sessionId).number(1, 6), 1);
    EXPECT_FALSE(wi(QStringLiteral("widelin.php"), anna->sessionId, id).ok) << "already gone";

    // Opening the database file again shows that the deletion was written to disk and not just
    // kept in memory.
    store.close();
    ASSERT_TRUE(store.open(dataDir.filePath(QStringLiteral("test.sqlite"))));
    EXPECT_EQ(wi(QStringLiteral("wioutbox.php"), bert->sessionId).rows, 1);
    // Bert's copy is deleted through his own page, which empties his outbox as well.
    EXPECT_TRUE(wi(QStringLiteral("widelout.php"), bert->sessionId, id).ok);
    EXPECT_EQ(wi(QStringLiteral("wioutbox.php"), bert->sessionId).rows, 0);
}

TEST_F(Web, AnotherUsersMailCannotBeReadOrDeleted) {
    const qint64 id = mailFromBertToAnna();
    registerAccount(QStringLiteral("Carl"), QStringLiteral("geheim123"));
    auto carl = loggedIn(QStringLiteral("Carl"), QStringLiteral("geheim123"));
    // The list pairs pages with sessions that must not open them: a third user on all four pages,
    // the sender on the recipient's pages, the recipient on the sender's page, a well-formed
    // session that nobody has, and none at all. Having taken part in a mail is not enough; the
    // mailbox has to fit too.
    const struct {
        const char* page;
        QString session;
    } attempts[] = {
        {"wiviewin.php", carl->sessionId},
        {"widelin.php", carl->sessionId},
        {"wiviewout.php", carl->sessionId},
        {"widelout.php", carl->sessionId},
        {"wiviewin.php", bert->sessionId},  // the sender's own session, but not his inbox
        {"widelin.php", bert->sessionId},
        {"wiviewout.php", anna->sessionId},
        {"wiviewin.php", QStringLiteral("0123456789abcdef0123456789abcdef")},
        {"wiviewin.php", QString()},
    };
    for (const auto& a : attempts) {
        const QxwiDocument doc = wi(QString::fromLatin1(a.page), a.session, id);
        // A refusal has to be visible in both ways: no readable table in the body and an HTTP
        // error status.
        EXPECT_FALSE(doc.ok) << a.page;
        EXPECT_GE(lastStatus, 400) << a.page;
    }
    // Two of the attempts were deletions, so the mail still being in the inbox shows that the
    // refusals came before any change.
    EXPECT_EQ(wi(QStringLiteral("wiinbox.php"), anna->sessionId).rows, 1);
    EXPECT_EQ(wi(QStringLiteral("wiinbox.php"), carl->sessionId).rows, 0);
    EXPECT_FALSE(wi(QStringLiteral("wiinbox.php"), QStringLiteral("falsch")).ok);
}

TEST_F(Web, GuestsGetAnEmptyMailbox) {
    // Logged in without a password and without an account. The session is valid, so the page gives
    // an empty table and not an error.
    auto guest = loggedIn(QStringLiteral("Gast"));
    const QxwiDocument inbox = wi(QStringLiteral("wiinbox.php"), guest->sessionId);
    EXPECT_TRUE(inbox.ok);
    EXPECT_EQ(inbox.rows, 0);
}

TEST_F(Web, SessionPagesRefuseMissingAndForeignSessions) {
    const QStringList paths = {
        QStringLiteral("/info/index.php?show=userlist"),
        QStringLiteral("/foren/"),
        QStringLiteral("/mail/"),
        QStringLiteral("/mails/"),
        QStringLiteral("/login/index.php?action=options"),
        QStringLiteral("/info/index.php?show=editprofil"),
        QStringLiteral("/info/index.php?show=whois&user=Anna"),
        QStringLiteral("/admin/sidlogin.php"),
    };
    for (const QString& path : paths) {
        // Some paths already carry a query, so the session has to be joined with "&" there and
        // with "?" elsewhere.
        const QString sep =
            path.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?");
        // The statuses keep two cases apart: 401 when no session is given, 403 when one is given
        // but unknown. The admin page answers 403 to Anna's valid session as well, because there
        // it is her rights that are missing.
        EXPECT_EQ(get(path).status(), 401) << path.toStdString();
        EXPECT_EQ(
            get(path + sep + QStringLiteral("SessionID=00112233445566778899aabbccddeeff")).status(),
            403)
            << path.toStdString();
        const HttpAnswer ok = get(path + sep + QStringLiteral("SessionID=") + anna->sessionId);
        const int expected =
            path.startsWith(QLatin1String("/admin")) ? 403 : 200;  // Anna is no operator
        EXPECT_EQ(ok.status(), expected) << path.toStdString();
    }
    // These pages need no session, except "/foren": without its final slash it must be as closed
    // as "/foren/". The comparison goes through QByteArray because two char pointers would compare
    // addresses and not text.
    for (const char* open : {"/", "/hilfe/", "/Adds/qxindex.php", "/foren"}) {
        const int status = get(QString::fromLatin1(open)).status();
        EXPECT_EQ(status, QByteArray(open) == "/foren" ? 401 : 200) << open;
    }
}

TEST_F(Web, PagesEscapeWhatUsersWrote) {
    const QString sid = QStringLiteral("SessionID=") + anna->sessionId;
    // The form decodes to the subject <script>x</script> and the text a&b"c. The "&" in the text
    // is sent as %26, so it does not start a new form field.
    postForm(
        webPort, QStringLiteral("/foren/"),
        (sid + QStringLiteral("&betreff=%3Cscript%3Ex%3C%2Fscript%3E&text=a%26b%22c")).toLatin1());
    const HttpAnswer forum = get(QStringLiteral("/foren/?") + sid);
    EXPECT_TRUE(forum.body.contains("&lt;script&gt;x&lt;/script&gt;"));
    // The escaped text being present is not enough, since the raw tag could appear elsewhere on
    // the page, for example in a title.
    EXPECT_FALSE(forum.body.contains("<script>"));
    EXPECT_TRUE(forum.body.contains("a&amp;b&quot;c"));
    // An error page must escape too: the unknown name <b> comes from the request and may not
    // appear as a tag.
    const HttpAnswer profile =
        get(QStringLiteral("/info/index.php?show=whois&user=%3Cb%3E&") + sid);
    EXPECT_EQ(profile.status(), 404);
    EXPECT_FALSE(profile.body.contains("<b>"));
}

TEST_F(Web, RegistrationStoresOnlyAHashAndEnablesPasswordLogin) {
    const QByteArray form = "nick=Neu_Ling&passwort=sehrgeheim&passwort2=sehrgeheim";
    const HttpAnswer answer = postForm(webPort, QStringLiteral("/login/register.php"), form);
    EXPECT_EQ(answer.status(), 200);
    const std::optional<Account> account = store.findAccount(QStringLiteral("Neu_Ling"));
    ASSERT_TRUE(account);
    EXPECT_FALSE(account->passwordHash.contains(QStringLiteral("sehrgeheim")));
    auto client = connectClient();
    // Logging in to the chat with the new password shows that the web page and the chat use the
    // same account and the same kind of hash.
    EXPECT_EQ(client->login(QStringLiteral("Neu_Ling"), QStringLiteral("sehrgeheim")), QString());
    // The same form sent again has to fail, although all its fields are valid, because the first
    // one has taken the name.
    const HttpAnswer again = postForm(webPort, QStringLiteral("/login/register.php"), form);
    EXPECT_EQ(again.status(), 400) << "a registered nickname cannot be taken again";
}

TEST_F(Web, SearchAnswersInTagTextWithEscapedTitles) {
    // Somebody has to be in the room so that the search for "Treff" further down has a room to
    // find.
    join(*anna, QStringLiteral("Treff"));
    // Writes the request by hand: it names the full address in its first line and ends in extra
    // blank lines, both of which the server has to accept. The answer is decoded as Windows-1252,
    // not UTF-8.
    const auto search = [this](const QByteArray& query) {
        const HttpAnswer answer =
            rawHttp(webPort, "GET http://127.0.0.1/search/zorsearch.php?q=" + query +
                                 " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n\r\n\r\n");
        EXPECT_TRUE(answer.closedByServer);
        return cp1252::decode(answer.body);
    };
    const QString smileys = search("Smiley");
    EXPECT_EQ(tagValue(smileys, QStringLiteral("version")), QStringLiteral("1"));
    EXPECT_EQ(tagValue(smileys, QStringLiteral("code")), QStringLiteral("1"));
    EXPECT_EQ(tagValue(smileys, QStringLiteral("q")), QStringLiteral("Smiley"));
    // The answer holds two blocks with the same inner tags, such as "anz" and "title=1". The block
    // is cut out first, because a search in the whole text would find only the first block's
    // values.
    const QString google = tagValue(smileys, QStringLiteral("google"));
    EXPECT_EQ(tagValue(google, QStringLiteral("anz")), QStringLiteral("1"));
    EXPECT_EQ(tagValue(google, QStringLiteral("found")), QStringLiteral("1"));
    // The title is still escaped here because tagValue does not decode entities. What is compared
    // is the text as it travels.
    EXPECT_EQ(tagValue(google, QStringLiteral("title=1")),
              QStringLiteral("Smileys &amp; Emoticons &lt;:-)&gt;"));
    EXPECT_TRUE(
        tagValue(google, QStringLiteral("url=1")).endsWith(QStringLiteral("/wiki/smileys")));
    const QString amazon = tagValue(smileys, QStringLiteral("amazon"));
    EXPECT_EQ(tagValue(amazon, QStringLiteral("anz")), QStringLiteral("1"));
    EXPECT_EQ(tagValue(amazon, QStringLiteral("title=1")),
              QStringLiteral("Das gro\u00dfe Smiley-Lexikon"));
    // Builds the article address from the number in the answer and fetches it, so a search hit
    // cannot lead to a page that does not exist.
    EXPECT_EQ(get(QStringLiteral("/exec/obidos/ASIN/%1/kestrano-21")
                      .arg(tagValue(amazon, QStringLiteral("asin=1"))))
                  .status(),
              200);

    const QString room = search("Treff");
    EXPECT_TRUE(tagValue(tagValue(room, QStringLiteral("google")), QStringLiteral("url=1"))
                    .endsWith(QStringLiteral("/search/raum.php?name=Treff")));
    const QString umlaut = search("Kopfh%F6rer");  // Windows-1252 percent-encoding
    EXPECT_EQ(tagValue(umlaut, QStringLiteral("q")), QStringLiteral("Kopfh\u00f6rer"));
    EXPECT_EQ(tagValue(tagValue(umlaut, QStringLiteral("amazon")), QStringLiteral("title=1")),
              QStringLiteral("Kopfh\u00f6rer &quote;Studio&quote; f\u00fcr MP3-Spieler"));
    // An empty query is still answered in tag text, with code 0 where a real search has 1.
    EXPECT_EQ(tagValue(search(""), QStringLiteral("code")), QStringLiteral("0"));
}

struct UpdateCase {
    const char* name;
    bool active;
    int offered;
    const char* offeredText;
    int clientVersion;
    const char* status;
    const char* isUpdate;
};

TEST_F(Web, UpdateServiceOffersOnlyNewerVersions) {
    // The rows fix the rule: with the service on, an update is offered if the configured number is
    // higher than the client's, or if the number is 0 and a text is set. An equal number means no
    // update even when a text is set. With the service off nothing is offered, whatever is
    // configured.
    const UpdateCase cases[] = {
        {"newer offered", true, 10060, "0.6", 10050, "ok", "y"},
        {"same version", true, 10050, "0.6", 10050, "ok", "n"},
        {"nothing configured", true, 0, "", 10050, "ok", "n"},
        {"text alone offers to everyone", true, 0, "0.6", 10050, "ok", "y"},
        {"service off", false, 10060, "0.6", 10050, "off", "n"},
        {"service off with text alone", false, 0, "0.6", 10050, "off", "n"},
    };
    for (const UpdateCase& c : cases) {
        config.updateServiceActive = c.active;
        config.updateVersionNumber = c.offered;
        config.updateVersionText = QString::fromLatin1(c.offeredText);
        // Each case gets its own server on a free port, made after the configuration was changed.
        // It shares the store and the chat with the fixture and is gone at the end of the round.
        WebServer server(config, &store, chat.get());
        const quint16 port = server.listenOn(QHostAddress::LocalHost, 0);
        // arg() replaces only the marker with the lowest number, so %1 gets the client's version,
        // while %2E and %20 look like markers but stay as they are. A second arg() call on this
        // string would overwrite %2E.
        const HttpAnswer answer = mailReaderGet(
            port,
            QStringLiteral(
                "/velmoraqx/int/update/check.php?vs=0%2E5%2E0a&vi=%1&pf=win32&os=Windows%20XP")
                .arg(c.clientVersion));
        const QString body = QString::fromLatin1(answer.body);
        EXPECT_EQ(tagValue(body, QStringLiteral("status")), QString::fromLatin1(c.status))
            << c.name;
        EXPECT_EQ(tagValue(body, QStringLiteral("isupdate")), QString::fromLatin1(c.isUpdate))
            << c.name;
        if (QByteArray(c.isUpdate) == "y") {
            EXPECT_EQ(tagValue(body, QStringLiteral("updateversion")), QStringLiteral("0.6"));
            const QString url = tagValue(body, QStringLiteral("updateurl"));
            // The address has to carry the port of this case's own server, so a fixed or
            // configured port would be noticed. The page behind it is then fetched to show that
            // the offer can be followed.
            EXPECT_TRUE(url.startsWith(QStringLiteral("http://127.0.0.1:%1/").arg(port)))
                << url.toStdString();
            EXPECT_EQ(mailReaderGet(port, QUrl(url).path()).status(), 200);
        }
    }
}

TEST_F(Web, MailThatCouldNotBeStoredIsNeverReportedSent) {
    // SQLite retries a locked database for this long before it gives up. A short time lets the
    // refusal come quickly while the other connection holds the lock.
    store.setBusyTimeout(100);
    sqlite3* other = nullptr;
    sqlite3_open(dataDir.filePath(QStringLiteral("test.sqlite")).toUtf8().constData(), &other);
    // BEGIN IMMEDIATE takes the write lock at once, without writing anything, so the web server's
    // own write cannot succeed until the COMMIT below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK)
        << "another process holds the write lock";
    const QByteArray form = "SessionID=" + bert->sessionId.toLatin1() +
                            "&an=Anna&betreff=Wichtig&text=Bitte+nicht+verlieren";
    const HttpAnswer refused = postForm(webPort, QStringLiteral("/mail/send.php"), form);
    // The failure has to be told to the user in the status and in the text, and what was typed has
    // to come back so that it can be sent again.
    EXPECT_EQ(refused.status(), 503);
    EXPECT_FALSE(refused.body.contains("wurde gesendet"));
    EXPECT_TRUE(refused.body.contains("nicht gesendet"));
    EXPECT_TRUE(refused.body.contains("Bitte nicht verlieren")) << "the text comes back";
    // Ending the empty transaction releases the lock and changes nothing, so the inbox check that
    // follows sees only what the refused request left behind.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(wi(QStringLiteral("wiinbox.php"), anna->sessionId).rows, 0);

    // The identical form now succeeds, so the lock was the sole reason for the refusal. One row
    // and not two shows that the first attempt was not stored later on.
    const HttpAnswer sent = postForm(webPort, QStringLiteral("/mail/send.php"), form);
    EXPECT_EQ(sent.status(), 200);
    EXPECT_TRUE(sent.body.contains("wurde gesendet"));
    EXPECT_EQ(wi(QStringLiteral("wiinbox.php"), anna->sessionId).rows, 1);
}

TEST_F(Web, PagesThatHashHandTheWorkOverInsteadOfDoingIt) {
    // The requests are built by hand and given straight to respond(), without HTTP, so the test
    // can stop between the two halves of a deferred reply and look at the store.
    WebRequest registration;
    registration.method = "POST";
    registration.path = QStringLiteral("/login/register.php");
    registration.form = {{QStringLiteral("nick"), QStringLiteral("Spaeter")},
                         {QStringLiteral("passwort"), QStringLiteral("sehrgeheim")},
                         {QStringLiteral("passwort2"), QStringLiteral("sehrgeheim")}};
    WebRequest change;
    change.method = "POST";
    change.path = QStringLiteral("/login/index.php");
    change.form = {{QStringLiteral("SessionID"), anna->sessionId},
                   {QStringLiteral("action"), QStringLiteral("password")},
                   {QStringLiteral("alt"), QStringLiteral("geheim123")},
                   {QStringLiteral("neu"), QStringLiteral("neugeheim")},
                   {QStringLiteral("neu2"), QStringLiteral("neugeheim")}};
    // Kept from before the change: it must still be stored while the reply is deferred and must
    // differ once the reply is finished.
    const QString annaHash = store.findAccount(QStringLiteral("Anna"))->passwordHash;

    const WebReply registered = web->respond(registration);
    ASSERT_TRUE(registered.isDeferred()) << "hashing must not run on the event loop";
    // Nothing may be stored yet, since the account needs the hash that offload() has still to
    // compute.
    EXPECT_FALSE(store.findAccount(QStringLiteral("Spaeter")));
    const WebReply changed = web->respond(change);
    ASSERT_TRUE(changed.isDeferred());
    EXPECT_EQ(store.findAccount(QStringLiteral("Anna"))->passwordHash, annaHash);

    // What the worker thread would do, then the event loop.
    EXPECT_EQ(registered.finish(registered.offload()).status, 200);
    // The account exists only after finish() has taken the result of offload(). Hashing and
    // storing are split in this way so that only the hashing leaves the event loop.
    EXPECT_TRUE(store.findAccount(QStringLiteral("Spaeter")));
    // The two escaped bytes are an umlaut in UTF-8, the encoding of this page, unlike the
    // Windows-1252 of the search answers.
    EXPECT_TRUE(changed.finish(changed.offload()).body.contains("wurde ge\xc3\xa4ndert"));
    EXPECT_NE(store.findAccount(QStringLiteral("Anna"))->passwordHash, annaHash);
}

}  // namespace
