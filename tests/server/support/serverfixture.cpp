/*
 * Sets up the servers in the test's process and offers two ways to talk to them: chat through
 * RawClient, HTTP through rawHttp or HttpPeer. The constructor only fills config and opens the
 * store; the servers come up in start(), which connectClient calls and an HTTP-only test must call
 * itself. Clients and servers share one thread, so waits go through the event loop in pumpUntil.
 */
#include "serverfixture.h"

#include "pump.h"

#include "credentials.h"

ServerFixture::ServerFixture() {
    config.bindAddress = QHostAddress::LocalHost;
    config.chatPort = 0;
    config.extraChatPort = 0;
    config.httpPort = 0;
    config.httpAltPort = 0;
    config.fastPasswordHashing = true;
    config.floodLinesPerSecond = 1000;  // the flood test lowers it
    config.dataDir = dataDir.path();
    EXPECT_TRUE(store.open(dataDir.filePath(QStringLiteral("test.sqlite"))));
}

ServerFixture::~ServerFixture() {
    // web holds a pointer to chat, and both hold one to store, so web goes first and store
    // outlives them.
    web.reset();
    chat.reset();
}

void ServerFixture::start() {
    // Later calls do nothing, so config has to be final before the first one. A failed ASSERT
    // below leaves only this function, and the caller carries on.
    if (chat) {
        return;
    }
    chat = std::make_unique<ChatServer>(config, &store);
    // Port 0 lets the system pick a free port; the returned number is the one clients connect to,
    // and 0 means failure.
    chatPort = chat->listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(chatPort, 0);
    web = std::make_unique<WebServer>(config, &store, chat.get());
    webPort = web->listenOn(QHostAddress::LocalHost, 0);
    ASSERT_NE(webPort, 0);
}

std::unique_ptr<RawClient> ServerFixture::connectClient() {
    start();
    auto client = std::make_unique<RawClient>(chatPort);
    EXPECT_TRUE(client->isConnected());
    return client;
}

std::unique_ptr<RawClient> ServerFixture::loggedIn(const QString& nick, const QString& password) {
    auto client = connectClient();
    const QString refusal = client->login(nick, password);
    // Does not stop the test: the client is returned even when its login was refused.
    EXPECT_EQ(refusal, QString()) << "login of " << nick.toStdString() << " refused";
    return client;
}

qint64 ServerFixture::registerAccount(const QString& nick, const QString& password, int level) {
    const qint64 id = store.createAccount(
        nick, credentials::hashPassword(password, credentials::HashCost::Minimal), level);
    EXPECT_NE(id, 0);
    return id;
}

void ServerFixture::join(RawClient& client, const QString& room) {
    client.send(QLatin1Char('+') + room + QStringLiteral("#a"));
    // The closing "#" makes the match exact: "2Treff#" does not match the line of a room called
    // Treff2. Lines read before it are dropped.
    ASSERT_TRUE(client.waitForPrefix(QLatin1Char('2') + room + QLatin1Char('#'), kWaitMs))
        << "no information line for " << room.toStdString();
}

int HttpAnswer::status() const {
    // "HTTP/1.1 404 Not Found" gives 404; an empty status line gives 0.
    return statusLine.split(' ').value(1).toInt();
}

HttpAnswer rawHttp(quint16 port, const QByteArray& request) {
    QTcpSocket socket;
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    pumpUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, kWaitMs);
    socket.write(request);
    HttpAnswer answer;
    // The close marks the end of the answer, not Content-Length. A server that keeps the
    // connection open costs the full wait and leaves closedByServer false.
    answer.closedByServer =
        pumpUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, kWaitMs);
    received += socket.readAll();
    const qsizetype blank = received.indexOf("\r\n\r\n");
    const QByteArray head = blank < 0 ? received : received.left(blank);
    // Skips the four bytes of the blank line. "HTTP/1.0 200 OK\r\nA: b\r\n\r\nhi" gives the
    // headers "A: b" and the body "hi"; without a blank line everything counts as head.
    answer.body = blank < 0 ? QByteArray() : received.mid(blank + 4);
    const qsizetype firstLineEnd = head.indexOf("\r\n");
    answer.statusLine = firstLineEnd < 0 ? head : head.left(firstLineEnd);
    answer.headers = firstLineEnd < 0 ? QByteArray() : head.mid(firstLineEnd + 2);
    return answer;
}

HttpAnswer mailReaderGet(quint16 port, const QString& pathAndQuery) {
    return rawHttp(port, "GET " + pathAndQuery.toLatin1() + " HTTP/1.0\r\n" +
                             "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n" +
                             "Connection: close\r\n" + "User-Agent: VelmoraQX\r\n\r\n");
}

HttpAnswer postForm(quint16 port, const QString& path, const QByteArray& form) {
    // Content-Length is the byte count of form as passed, so the caller has to encode it
    // beforehand.
    return rawHttp(port, "POST " + path.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                             "Content-Type: application/x-www-form-urlencoded\r\n" +
                             "Content-Length: " + QByteArray::number(form.size()) + "\r\n\r\n" +
                             form);
}

HttpPeer::HttpPeer(quint16 port, const QHostAddress& from) {
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
    if (!from.isNull()) {
        socket.bind(from);
    }
    socket.connectToHost(QHostAddress::LocalHost, port);
    // A refused connection may be closed again before this returns.
    pumpUntil(
        [this] {
            return socket.state() != QAbstractSocket::HostLookupState &&
                   socket.state() != QAbstractSocket::ConnectingState;
        },
        kWaitMs);
}

void HttpPeer::send(const QByteArray& bytes) {
    socket.write(bytes);
    socket.flush();
}

bool HttpPeer::closedWithin(int ms) {
    return pumpUntil([this] { return isClosed(); }, ms);
}
