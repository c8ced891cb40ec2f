/*
 * Answers HTTP requests on loopback from a script, so that web code can be tested without a
 * network. Each accepted socket gathers bytes in its own buffer until the blank line. The head is
 * then recorded in `requests` and given to the script, whose reply goes back. Everything runs from
 * the event loop, so a client in the same thread must keep that loop turning while it waits.
 */
#include "scriptedserver.h"

#include <QTcpSocket>

#include <memory>

ScriptedHttpServer::ScriptedHttpServer(Script script) : script_(std::move(script)) {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &ScriptedHttpServer::onConnection);
}

void ScriptedHttpServer::onConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        // The buffer lives as long as the connection that reads into it; a connection the
        // client has closed is freed at once rather than with the server.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            // Taken before the append: true means an earlier read has already answered. Later
            // bytes on the connection get no second reply.
            const bool complete = buffer->contains("\r\n\r\n");
            buffer->append(socket->readAll());
            if (complete || !buffer->contains("\r\n\r\n")) {
                return;
            }
            requests << *buffer;
            const Reply reply = script_(*buffer);
            socket->write(reply.bytes);
            if (reply.close) {
                socket->disconnectFromHost();
            }
        });
    }
}

QStringList ScriptedHttpServer::paths() const {
    QStringList out;
    for (const QByteArray& request : requests) {
        // "GET /a?id=1 HTTP/1.0" gives "/a?id=1". A request without a space gives an empty path
        // instead of failing.
        out << QString::fromLatin1(request.split(' ').value(1));
    }
    return out;
}

QByteArray ScriptedHttpServer::ok(const QByteArray& body) {
    return QByteArray("HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n") + body;
}

quint16 ClosedLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
