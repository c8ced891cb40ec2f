#pragma once

#include "rawclient.h"

#include "chatserver.h"
#include "serverconfig.h"
#include "store.h"
#include "webserver.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// One in-process quorvixd (chat and web) on free loopback ports, with a fresh database.
// Tests adjust `config` before the first client connects.
class ServerFixture : public ::testing::Test {
protected:
    ServerFixture();
    ~ServerFixture() override;

    void start();
    std::unique_ptr<RawClient> connectClient();
    // A client that has completed the login; fails the test otherwise.
    std::unique_ptr<RawClient> loggedIn(const QString& nick, const QString& password = QString());
    qint64 registerAccount(const QString& nick, const QString& password, int serverLevel = 0);
    // Joins a room and reads up to the room's information line.
    static void join(RawClient& client, const QString& room);

    ServerConfig config;
    QTemporaryDir dataDir;
    Store store;
    std::unique_ptr<ChatServer> chat;
    std::unique_ptr<WebServer> web;
    quint16 chatPort = 0;
    quint16 webPort = 0;
};

struct HttpAnswer {
    bool closedByServer = false;
    QByteArray statusLine;
    QByteArray headers;
    QByteArray body;
    int status() const;
};

// Sends `request` as it stands over a fresh connection and reads until the server closes.
HttpAnswer rawHttp(quint16 port, const QByteArray& request);
// A browser's form submission.
HttpAnswer postForm(quint16 port, const QString& path, const QByteArray& form);
// The request exactly as the mail reader sends it: HTTP/1.0 with the Host header and port.
HttpAnswer mailReaderGet(quint16 port, const QString& pathAndQuery);

// A raw HTTP connection that a test feeds piece by piece, for requests that are still under
// way while the test does other things.
class HttpPeer {
public:
    explicit HttpPeer(quint16 port, const QHostAddress& from = QHostAddress());
    void send(const QByteArray& bytes);
    bool closedWithin(int ms);
    bool isClosed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
    int status() const { return received.split(' ').value(1).toInt(); }

    QTcpSocket socket;
    QByteArray received;
};
