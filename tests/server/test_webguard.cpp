// The web side's bounds: time-outs for slow and silent requests, caps on connections overall
// and per address, on head and body sizes, and the answers to methods it does not serve.
#include "pump.h"
#include "serverfixture.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

// Tests that need limits of their own write them into config before start(), and webPort and web
// are used only after that call.
class WebGuard : public ServerFixture {
protected:
    HttpAnswer request(const QByteArray& bytes) { return rawHttp(webPort, bytes); }
    // Sends a complete, well-formed request, so after a round of refused or stalled connections a
    // 200 shows that new clients are still served.
    int plainGetStatus() {
        return request("GET /hilfe/ HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n").status();
    }
};

struct RequestCase {
    const char* name;
    QByteArray request;
    int status;
};

TEST_F(WebGuard, RequestsOutsideTheBoundsGetTheirErrorStatus) {
    // The two limits fit the cases below: the X-Fill header's 2000 bytes alone exceed 1024, while
    // the other heads stay far under it.
    config.maxHttpHeaderBytes = 1024;
    config.maxHttpBodyBytes = 1000;
    start();
    // The body limit is tried from both sides. A declared 1001 bytes gives 413, while exactly 1000
    // gets past the size check and is answered 400 instead. In the case with blank lines in the
    // body, the head ends at the first two line feeds, and "nick", two CRLF pairs and "ab" make up
    // the 10 declared bytes (4 + 4 + 2).
    const RequestCase cases[] = {
        {"unknown method", "BREW /hilfe/ HTTP/1.1\r\nHost: x\r\n\r\n", 501},
        {"method not served", "PUT /hilfe/ HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 405},
        {"delete", "DELETE /mail/widelin.php?id=1 HTTP/1.0\r\n\r\n", 405},
        {"options", "OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n", 405},
        // Refused on its head alone: the body is never sent.
        {"body too large", "POST /foren/ HTTP/1.1\r\nHost: x\r\nContent-Length: 1001\r\n\r\n", 413},
        {"head too large",
         "GET /hilfe/ HTTP/1.1\r\nHost: x\r\nX-Fill: " + QByteArray(2000, 'a') + "\r\n\r\n", 431},
        {"chunked body", "POST /foren/ HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         411},
        {"garbage", "hallo\r\n\r\n", 400},
        {"broken header", "GET / HTTP/1.1\r\nkein doppelpunkt\r\n\r\n", 400},
        {"negative length", "POST /foren/ HTTP/1.1\r\nContent-Length: -5\r\n\r\n", 400},
        {"plain get", "GET /hilfe/ HTTP/1.0\r\n\r\n", 200},
        {"bare line feeds", "GET /hilfe/ HTTP/1.0\nHost: x\n\n", 200},
        {"bare line feeds, blank lines in the body",
         "POST /login/register.php HTTP/1.0\nContent-Length: 10\n\nnick\r\n\r\nab", 400},
        {"body at the limit",
         "POST /login/register.php HTTP/1.1\r\nContent-Length: 1000\r\n\r\n" +
             QByteArray(1000, 'x'),
         400},
    };
    for (const RequestCase& c : cases) {
        const HttpAnswer answer = request(c.request);
        // The server has to end the connection itself after an answer, even for HTTP/1.1 requests,
        // where a client could otherwise expect it to stay open.
        EXPECT_TRUE(answer.closedByServer) << c.name;
        EXPECT_EQ(answer.status(), c.status) << c.name;
        // HTTP requires a 405 to name the methods that are allowed, so the header is checked for
        // those rows only.
        if (c.status == 405) {
            EXPECT_TRUE(answer.headers.contains("Allow: GET, HEAD, POST")) << c.name;
        }
    }
    // A refused request must give its slot back too; a count left behind would slowly use up
    // maxHttpConnections.
    EXPECT_EQ(web->connectionCount(), 0);
}

TEST_F(WebGuard, HeadAnswersLikeGetWithoutTheBody) {
    start();
    const HttpAnswer get = request("GET /hilfe/ HTTP/1.0\r\n\r\n");
    const HttpAnswer head = request("HEAD /hilfe/ HTTP/1.0\r\n\r\n");
    EXPECT_EQ(head.status(), 200);
    EXPECT_TRUE(head.body.isEmpty());
    // Without this check an empty page would let the HEAD comparison pass with a length of 0.
    EXPECT_FALSE(get.body.isEmpty());
    EXPECT_TRUE(head.headers.contains("Content-Length: " + QByteArray::number(get.body.size())));
}

struct SlowCase {
    const char* name;
    QByteArray opening;  // sent at once
    QByteArray drip;     // then one byte of this every 50 ms
};

TEST_F(WebGuard, SlowAndSilentRequestsAreTimedOut) {
    // The drip interval of 50 ms is well under the 300 ms idle limit, so dripping peers can only
    // be ended by the 800 ms limits. By then about 16 bytes have arrived (800 / 50), far short of
    // the 500 the body case declares. The two cases without a drip send nothing more and run into
    // the idle limit first.
    config.httpIdleTimeoutMs = 300;
    config.httpHeaderTimeoutMs = 800;
    config.httpBodyTimeoutMs = 800;
    start();
    const SlowCase cases[] = {
        {"silent", QByteArray(), QByteArray()},
        {"head dripping", "GET /hilfe/ HTTP/1.1\r\n", QByteArray(1000, 'X')},
        {"body dripping", "POST /foren/ HTTP/1.1\r\nContent-Length: 500\r\n\r\n",
         QByteArray(500, 'b')},
        {"head never ends", "GET /hilfe/ HTTP/1.1\r\nHost: x\r\n", QByteArray()},
    };
    for (const SlowCase& c : cases) {
        HttpPeer peer(webPort);
        peer.send(c.opening);
        int next = 0;
        // Declared after peer and next, which its callback captures by reference, so the timer is
        // destroyed before them at the end of each round.
        QTimer drip;
        QObject::connect(&drip, &QTimer::timeout, [&] {
            // Once the drip is used up, or if it was empty from the start, the timer keeps firing
            // but sends nothing and the peer stays silent.
            if (next < c.drip.size()) {
                peer.send(c.drip.mid(next++, 1));
            }
        });
        drip.start(50);
        EXPECT_TRUE(peer.closedWithin(kWaitMs)) << c.name;
        EXPECT_EQ(peer.status(), 408) << c.name;
    }
    EXPECT_TRUE(pumpUntil([this] { return web->connectionCount() == 0; }, kWaitMs));
    EXPECT_EQ(plainGetStatus(), 200);
}

TEST_F(WebGuard, ConnectionsAreCappedOverallAndPerAddress) {
    config.maxHttpConnections = 5;
    config.maxHttpConnectionsPerAddress = 3;
    // If an idle connection timed out midway, its slot would come free and the fourth or sixth
    // peer could be let in.
    config.httpIdleTimeoutMs = 120000;  // the idle connections stay for the whole test
    config.httpHeaderTimeoutMs = 120000;
    start();
    std::vector<std::unique_ptr<HttpPeer>> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(
            std::make_unique<HttpPeer>(webPort, QHostAddress(QStringLiteral("127.0.0.2"))));
    }
    // Connections are accepted asynchronously, so the three must be counted before the fourth is
    // opened; otherwise it might not be the one over the cap.
    ASSERT_TRUE(pumpUntil([this] { return web->connectionCount() == 3; }, kWaitMs));
    HttpPeer fourth(webPort, QHostAddress(QStringLiteral("127.0.0.2")));
    EXPECT_TRUE(fourth.closedWithin(kWaitMs));
    EXPECT_EQ(fourth.status(), 503) << "a fourth connection from the same address";
    EXPECT_EQ(plainGetStatus(), 200) << "other addresses are still served";

    // Two more from a second address bring the total to 5 while that address stays under its own
    // cap of 3.
    for (int i = 0; i < 2; ++i) {
        idle.push_back(
            std::make_unique<HttpPeer>(webPort, QHostAddress(QStringLiteral("127.0.0.3"))));
    }
    ASSERT_TRUE(pumpUntil([this] { return web->connectionCount() == 5; }, kWaitMs));
    // This address holds no connection yet, so only the overall cap can refuse it.
    HttpPeer sixth(webPort, QHostAddress(QStringLiteral("127.0.0.4")));
    EXPECT_TRUE(sixth.closedWithin(kWaitMs));
    EXPECT_EQ(sixth.status(), 503) << "over the overall cap";

    // Destroying the peers hangs up from the client side; with time-outs of 120 s, that is what
    // brings the count back to 0.
    idle.clear();
    EXPECT_TRUE(pumpUntil([this] { return web->connectionCount() == 0; }, kWaitMs));
    EXPECT_EQ(plainGetStatus(), 200);
}

TEST_F(WebGuard, ChatLoginsGoOnDuringASlowloris) {
    config.maxHttpConnections = 50;
    config.httpHeaderTimeoutMs = 1500;
    config.httpIdleTimeoutMs = 1500;
    start();
    std::vector<std::unique_ptr<HttpPeer>> loris;
    // Each head lacks its closing blank line, so the request stays incomplete and holds its slot
    // until a time-out. With 200 attempts against a cap of 50, at least 150 must be turned away.
    for (int i = 0; i < 200; ++i) {
        loris.push_back(std::make_unique<HttpPeer>(webPort));
        loris.back()->send("GET /hilfe/ HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    // An upper bound rather than an exact count, because how many have been accepted by now
    // depends on how far events have been processed.
    EXPECT_LE(web->connectionCount(), 50);
    for (int i = 0; i < 5; ++i) {
        auto user = loggedIn(QStringLiteral("Gast%1").arg(i));
        EXPECT_TRUE(user->isConnected()) << i;
    }
    // The half-open requests run out of time and the web side serves again.
    EXPECT_TRUE(pumpUntil([this] { return web->connectionCount() == 0; }, kWaitMs));
    EXPECT_EQ(plainGetStatus(), 200);
    // Both kinds of peer must see the connection closed: those refused at the cap and those that
    // held a slot until the time-out.
    for (const auto& peer : loris) {
        EXPECT_TRUE(peer->closedWithin(kWaitMs));
    }
}

}  // namespace
