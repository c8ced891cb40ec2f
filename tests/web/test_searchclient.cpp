// The search client and the update fetch against scripted loopback peers: the exact request,
// answers read through the network, and a refusing, silent or flooding peer ending in a plain
// failure; what an update answer means.
#include "core/qtprinters.h"
#include "scriptedserver.h"
#include "searchanswers.h"
#include "web/clszorsearch.h"
#include "web/requestgate.h"
#include "web/updatecheck.h"

#include <QPointer>
#include <QStringList>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Reply = ScriptedHttpServer::Reply;

// Small time-outs so that a silent peer ends quickly; nothing here depends on them otherwise.
clsZorSearch::Endpoint endpoint(quint16 port) {
    // The 300 ms for an answer must stay far below the 10 seconds runQuery waits, so that a silent
    // peer ends as a reported failure and not as a missing signal. The limit of 8 KiB must hold
    // the twelve-page answer below and be smaller than the 64 KiB flood.
    clsZorSearch::Endpoint e;
    e.host = QStringLiteral("127.0.0.1");
    e.port = port;
    e.limits.connectTimeoutMs = 5000;
    e.limits.answerTimeoutMs = 300;
    e.limits.maxBytes = 8 * 1024;
    return e;
}

// The outcome of one query; false when no answer came at all.
bool runQuery(clsZorSearch& search, const QString& query, bool* ok) {
    // The spy has to exist before the query is sent. wait() counts only signals that arrive while
    // it runs, so a QueryDone emitted inside sendQuery itself would also end here as no answer,
    // after the full ten seconds.
    QSignalSpy done(&search, &clsZorSearch::QueryDone);
    search.sendQuery(query);
    // More than one signal is as wrong as none. The caller's flag is written only after this
    // check.
    if (!done.wait(10000) || done.size() != 1) {
        return false;
    }
    *ok = done.at(0).at(0).toBool();
    return true;
}

TEST(SearchRequest, ExactPiecesWithTheQueryPercentEncoded) {
    // The blank, plus, percent sign, CR and LF all come out as %XX. A raw CR LF would end the
    // request line inside the query, and a raw plus is commonly read back as a blank. The line
    // carries the whole address, not just the path.
    const QList<QByteArray> pieces =
        clsZorSearch::RequestPieces(QStringLiteral("suche.example"), QStringLiteral("a b+c%\r\n"));
    EXPECT_EQ(pieces, (QList<QByteArray>{
                          "GET http://suche.example/search/zorsearch.php?q=a%20b%2Bc%25%0D%0A "
                          "HTTP/1.0\r\n",
                          "Host: suche.example\r\n", "\r\n\r\n"}));
}

TEST(SearchRequest, TheBodyFollowsTheFirstBlankLineWhateverTheStatus) {
    // The status 500 doesn't matter, and the second blank line belongs to the body. Without any
    // blank line there is no body, even if the text looks like an answer; the "no blank line"
    // failure below rests on this.
    EXPECT_EQ(
        clsZorSearch::AnswerBody("HTTP/1.0 500 Fehler\r\nA: b\r\n\r\n<code>1</code>\r\n\r\nx"),
        QStringLiteral("<code>1</code>\r\n\r\nx"));
    EXPECT_EQ(clsZorSearch::AnswerBody("<code>1</code>"), QString());
}

TEST(SearchClient, AskedOverTheNetworkReadsTheAnswer) {
    SearchAnswerBuilder answer;
    answer.web = SearchAnswerBuilder::pages(12);
    // The handler refers to the answer above, which is declared first and therefore outlives the
    // server.
    ScriptedHttpServer server(
        [&](const QByteArray&) { return Reply{ScriptedHttpServer::ok(answer.body().toLatin1())}; });
    clsZorSearch search(endpoint(server.port()));
    bool ok = false;
    ASSERT_TRUE(runQuery(search, QStringLiteral("Grüße"), &ok));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(search.ContainsData());
    EXPECT_EQ(search.getGoogleResultCount(), 12);
    ASSERT_EQ(server.requests.size(), 1);
    // ü and ß go out as one byte each, FC and DF; UTF-8 would send two for each. The port is in
    // neither the address nor the Host line. Only the start is compared, because the last piece
    // brings one more line end than the blank line needs.
    EXPECT_TRUE(server.requests.at(0).startsWith(
        "GET http://127.0.0.1/search/zorsearch.php?q=Gr%FC%DFe HTTP/1.0\r\n"
        "Host: 127.0.0.1\r\n\r\n"));
}

TEST(SearchClient, FailuresReportFalseOnce) {
    // A reply marked false does not end by itself, so the client has to give up. The silent peer
    // and the unfinished answer run into the 300 ms; the flood of 65536 bytes goes past the limit
    // of 8192.
    const struct {
        const char* name;
        Reply reply;
    } cases[] = {
        {"no code", Reply{ScriptedHttpServer::ok("<version>1</version>")}},
        {"no blank line", Reply{"<version>1</version><code>1</code>"}},
        {"silent", Reply{QByteArray(), false}},
        {"answer never ends", Reply{ScriptedHttpServer::ok("<version>1</version>"), false}},
        {"flood", Reply{ScriptedHttpServer::ok(QByteArray(64 * 1024, 'x')), false}},
    };
    for (const auto& c : cases) {
        ScriptedHttpServer server([&](const QByteArray&) { return c.reply; });
        clsZorSearch search(endpoint(server.port()));
        // Starts as true, so that a false afterwards must have come from the signal.
        bool ok = true;
        ASSERT_TRUE(runQuery(search, QStringLiteral("x"), &ok)) << c.name;
        EXPECT_FALSE(ok) << c.name;
        EXPECT_FALSE(search.ContainsData()) << c.name;
    }
}

TEST(SearchClient, ARefusedConnectionFails) {
    // No peer listens on this port. The refusal still has to arrive as a QueryDone with false,
    // during the wait, like any other failure.
    clsZorSearch search(endpoint(ClosedLoopbackPort()));
    bool ok = true;
    ASSERT_TRUE(runQuery(search, QStringLiteral("x"), &ok));
    EXPECT_FALSE(ok);
}

TEST(SearchClient, DeletedWhileAskingReportsNothing) {
    ScriptedHttpServer server([](const QByteArray&) { return Reply{QByteArray(), false}; });
    QPointer<clsZorSearch> search = new clsZorSearch(endpoint(server.port()));
    QSignalSpy done(search.data(), &clsZorSearch::QueryDone);
    search->sendQuery(QStringLiteral("x"));
    // Waits until the server has the request, so that the deletion hits a query under way and not
    // one that was never sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests.size() == 1; }, 10000));
    delete search.data();
    // The spy outlives the client and would hold a signal emitted during its destruction, when a
    // receiver could no longer use the sender.
    EXPECT_TRUE(done.isEmpty());
}

TEST(SearchClient, TwoQueriesAtOnceEachGetTheirOwnAnswer) {
    ScriptedHttpServer server([](const QByteArray& request) {
        SearchAnswerBuilder answer;
        // The server answers by what was asked, so an answer delivered to the wrong client would
        // show as a swapped query text.
        answer.query = request.contains("q=eins") ? QStringLiteral("eins") : QStringLiteral("zwei");
        return Reply{ScriptedHttpServer::ok(answer.body().toLatin1())};
    });
    clsZorSearch first(endpoint(server.port()));
    clsZorSearch second(endpoint(server.port()));
    QSignalSpy firstDone(&first, &clsZorSearch::QueryDone);
    QSignalSpy secondDone(&second, &clsZorSearch::QueryDone);
    // Both are sent before the event loop runs again, so the two requests overlap.
    first.sendQuery(QStringLiteral("eins"));
    second.sendQuery(QStringLiteral("zwei"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return firstDone.size() == 1 && secondDone.size() == 1; }, 10000));
    EXPECT_EQ(first.getQuery(), QStringLiteral("eins"));
    EXPECT_EQ(second.getQuery(), QStringLiteral("zwei"));
}

// A few requests run, the rest wait in order; an owner gone before its turn never starts, one
// gone while running frees its place.
TEST(RequestGateTest, RunsAFewAtATimeInOrder) {
    RequestGate gate(2);
    QStringList started;
    std::vector<std::unique_ptr<QObject>> owners;
    for (int i = 0; i < 5; ++i) {
        owners.push_back(std::make_unique<QObject>());
        // Each start only notes its number, so the list shows which owners got a place and in what
        // order.
        gate.enqueue(owners.back().get(), [&started, i] { started << QString::number(i); });
    }
    // The first two start inside enqueue() itself, with no event loop needed; 2, 3 and 4 wait.
    EXPECT_EQ(started, (QStringList{"0", "1"}));
    EXPECT_EQ(gate.waiting(), 3);
    owners[2].reset();  // closed before its turn
    // Frees the place of 0. Owner 2 is next in line but gone, so 3 starts, and 1 and 3 are
    // running.
    gate.finished(owners[0].get());
    EXPECT_EQ(started, (QStringList{"0", "1", "3"}));
    owners[1].reset();  // gone while running
    // No finished() was called for 1; the end of its owner alone freed the place and let 4 start.
    EXPECT_EQ(started, (QStringList{"0", "1", "3", "4"}));
    gate.enqueue(owners[3].get(), [&started] { started << "3 again"; });  // replaces its first
    // Owner 3 was still running and the gate was full, yet its new request starts at once. It
    // takes over the owner's place, so the count stays at 2 and does not become 3.
    EXPECT_EQ(started.last(), QStringLiteral("3 again"));
    EXPECT_EQ(gate.running(), 2);
    // A request that ends inside its start frees its place for the next at once.
    gate.finished(owners[3].get());
    gate.finished(owners[4].get());
    QObject quick;
    QObject after;
    // This start calls finished() before enqueue() has returned. The gate must therefore book the
    // place before it calls the start; booked afterwards, it would never be freed and running()
    // would end at 2 instead of 1.
    gate.enqueue(&quick, [&] { gate.finished(&quick); });
    gate.enqueue(&after, [&started] { started << "after"; });
    EXPECT_EQ(started.last(), QStringLiteral("after"));
    EXPECT_EQ(gate.running(), 1);
}

TEST(SearchClient, QueriesBehindAGateWaitTheirTurnAndAClosedOneSendsNothing) {
    ScriptedHttpServer server([](const QByteArray&) { return Reply{QByteArray(), false}; });
    // Declared before the clients, so that it is still there when they are destroyed and give up
    // their places.
    RequestGate gate(2);
    clsZorSearch::Endpoint e = endpoint(server.port());
    e.gate = &gate;
    std::vector<std::unique_ptr<clsZorSearch>> searches;
    std::vector<std::unique_ptr<QSignalSpy>> done;
    for (int i = 0; i < 5; ++i) {
        searches.push_back(std::make_unique<clsZorSearch>(e));
        done.push_back(
            std::make_unique<QSignalSpy>(searches.back().get(), &clsZorSearch::QueryDone));
        searches.back()->sendQuery(QStringLiteral("q%1").arg(i));
    }
    // Checked before any event runs: the first two have their places and the other three wait.
    EXPECT_EQ(gate.running(), 2);
    searches[2].reset();  // its popup closed before its turn
    // The peer never answers, so places come free only through the 300 ms time-out. Four queries,
    // two at a time, take about 600 ms. The spy of the closed client is left out of the sum.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return done[0]->size() + done[1]->size() + done[3]->size() + done[4]->size() == 4; },
        20000));
    QStringList paths = server.paths();
    paths.sort();  // those running together arrive in any order
    EXPECT_EQ(paths, (QStringList{"http://127.0.0.1/search/zorsearch.php?q=q0",
                                  "http://127.0.0.1/search/zorsearch.php?q=q1",
                                  "http://127.0.0.1/search/zorsearch.php?q=q3",
                                  "http://127.0.0.1/search/zorsearch.php?q=q4"}));
    // Queries that failed by time-out must give their places back as well, or the gate would block
    // for good.
    EXPECT_EQ(gate.running(), 0);
}

TEST(UpdateRequest, AddressWithEncodedVersionAndSystem) {
    // Dots are encoded too, so 0.5.0a becomes 0%2E5%2E0a, and blanks become %20 rather than a
    // plus. The platform stays win32, since it isn't among the arguments.
    EXPECT_EQ(UpdateRequestURL(QStringLiteral("update.example"), QStringLiteral("0.5.0a"), 10050,
                               QStringLiteral("Windows XP (Build 2600)")),
              QStringLiteral("http://update.example/velmoraqx/int/update/check.php?vs=0%2E5%2E0a"
                             "&vi=10050&pf=win32&os=Windows%20XP%20%28Build%202600%29"));
}

struct DecideCase {
    const char* name;
    const char* answer;
    UpdateOutcome::Kind kind;
    // The sentence is compared letter by letter, so a change of wording in DecideUpdate has to be
    // made here as well.
    const char* status;
    const char* url;
};

void PrintTo(const DecideCase& c, std::ostream* os) {
    *os << c.name;
}

class UpdateAnswer : public ::testing::TestWithParam<DecideCase> {};

TEST_P(UpdateAnswer, Decides) {
    const DecideCase& c = GetParam();
    const UpdateOutcome outcome = DecideUpdate(QString::fromUtf8(c.answer));
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.status, QString::fromUtf8(c.status));
    EXPECT_EQ(outcome.updateURL, QString::fromUtf8(c.url));
}

using K = UpdateOutcome::Kind;
// The order of the checks shows in the cases: an empty answer is a failed connection, then
// anything but a status of exactly "ok" means inactive, even with a "y" beside it, and then only a
// lower-case "y" is an offer. The address is filled for an offer and empty otherwise.
INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateAnswer,
    ::testing::Values(
        DecideCase{"Empty", "", K::ConnectionFailed, "Verbdindung fehlgeschlagen!", ""},
        DecideCase{"ServiceOff", "<status>off</status><isupdate>y</isupdate>", K::ServiceInactive,
                   "Updatesystem ist nicht aktiviert.", ""},
        DecideCase{"ErrorPage", "<html>Not Found</html>", K::ServiceInactive,
                   "Updatesystem ist nicht aktiviert.", ""},
        DecideCase{"StatusComparedExactly", "<status>OK</status><isupdate>y</isupdate>",
                   K::ServiceInactive, "Updatesystem ist nicht aktiviert.", ""},
        DecideCase{"NoUpdate", "<status>ok</status><isupdate>n</isupdate>", K::NoUpdate,
                   "Kein Update verfügbar.", ""},
        DecideCase{"UpperCaseYesIsNoOffer", "<status>ok</status><isupdate>Y</isupdate>",
                   K::NoUpdate, "Kein Update verfügbar.", ""},
        DecideCase{"Offered",
                   "<status>ok</status><isupdate>y</isupdate><updateurl>http://h/dl/</updateurl>"
                   "<updateversion>0.6</updateversion>",
                   K::UpdateOffered, "Update auf Version 0.6 verfügbar!", "http://h/dl/"}),
    [](const auto& row) { return std::string(row.param.name); });

HttpLimits smallLimits() {
    // Starts from the real limits and lowers two of them, so the remaining settings are those the
    // program uses.
    HttpLimits limits = UpdateFetchLimits();
    limits.answerTimeoutMs = 300;
    limits.maxBytes = 8 * 1024;
    return limits;
}

TEST(FetchUrlText, TheBodyOfADirectUncachedGet) {
    ScriptedHttpServer server(
        [](const QByteArray&) { return Reply{ScriptedHttpServer::ok("<status>ok</status>")}; });
    // A single arg() fills only the lowest marker, %1, so the %2 in "%2E5" survives. A second
    // arg() on this text would overwrite it and spoil the address.
    const QString url =
        QStringLiteral("http://127.0.0.1:%1/velmoraqx/int/update/check.php?vs=0%2E5")
            .arg(server.port());
    EXPECT_EQ(FetchUrlText(url, smallLimits()), QStringLiteral("<status>ok</status>"));
    ASSERT_EQ(server.requests.size(), 1);
    // The whole request is fixed here, headers and their order included. Unlike the search, it
    // asks for the path alone; the %2E goes out as given, and the port is left out of the Host
    // line.
    EXPECT_EQ(server.requests.at(0),
              QByteArray("GET /velmoraqx/int/update/check.php?vs=0%2E5 HTTP/1.0\r\n"
                         "Host: 127.0.0.1\r\nUser-Agent: VelmoraQX\r\nPragma: no-cache\r\n"
                         "Cache-Control: no-cache\r\nConnection: close\r\n\r\n"));
}

TEST(FetchUrlText, EveryFailureIsEmpty) {
    // The caller gets an empty text and no reason, which DecideUpdate turns into ConnectionFailed.
    // "never ends" sends the same body that succeeds above, so a part received before the time-out
    // must be thrown away.
    const struct {
        const char* name;
        Reply reply;
    } cases[] = {
        {"silent", Reply{QByteArray(), false}},
        {"never ends", Reply{ScriptedHttpServer::ok("<status>ok</status>"), false}},
        {"flood", Reply{ScriptedHttpServer::ok(QByteArray(64 * 1024, 'x')), false}},
        {"no blank line", Reply{"<status>ok</status>"}},
    };
    for (const auto& c : cases) {
        ScriptedHttpServer server([&](const QByteArray&) { return c.reply; });
        EXPECT_EQ(
            FetchUrlText(QStringLiteral("http://127.0.0.1:%1/p").arg(server.port()), smallLimits()),
            QString())
            << c.name;
    }
    EXPECT_EQ(FetchUrlText(QStringLiteral("http://127.0.0.1:%1/p").arg(ClosedLoopbackPort()),
                           smallLimits()),
              QString());
}

TEST(FetchUrlText, AddressesThatWouldChangeTheRequestAreNotAsked) {
    // Counts the requests that reach the server. An empty result alone would prove little, since a
    // request that was sent and failed gives the same.
    int asked = 0;
    ScriptedHttpServer server([&](const QByteArray&) {
        ++asked;
        return Reply{ScriptedHttpServer::ok("x")};
    });
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    for (const QString& url :
         {base + QStringLiteral("/p q"), base + QStringLiteral("/p\r\nX-Evil: 1"),
          QStringLiteral("ftp://127.0.0.1/p"), QStringLiteral("http://127.0.0.1:0/p"),
          QStringLiteral("http://127.0.0.1:99999/p"), QStringLiteral("http:///p"),
          QStringLiteral("http://127.0.0.1:x/p")}) {
        EXPECT_EQ(FetchUrlText(url, smallLimits()), QString()) << url.toStdString();
    }
    EXPECT_EQ(asked, 0);
}

TEST(WebAddress, OnlyHttpAndHttpsWithAHost) {
    const struct {
        const char* target;
        bool web;
    } cases[] = {
        {"http://example.org/x", true}, {"https://example.org", true},
        {"HTTP://example.org/", true},  {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},      {"javascript:alert(1)", false},
        {"http:///x", false},           {"", false},
        {"mailto:a@b.c", false},        {"example.org", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsWebAddress(QString::fromLatin1(c.target)), c.web) << c.target;
    }
}

}  // namespace
