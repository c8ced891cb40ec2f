#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

#include <functional>

// A loopback web server on a free port whose answers come from the test. It reads each
// request up to its blank line, records it and answers as scripted.
class ScriptedHttpServer : public QObject {
public:
    struct Reply {
        QByteArray bytes;
        bool close = true;  // hang up after the bytes, as an HTTP/1.0 server does
    };
    using Script = std::function<Reply(const QByteArray& request)>;

    explicit ScriptedHttpServer(Script script);

    quint16 port() const { return server_.serverPort(); }
    // Request heads as received, and the path (with query) of each.
    QList<QByteArray> requests;
    QStringList paths() const;

    // "HTTP/1.0 200 OK", a content type and the body.
    static QByteArray ok(const QByteArray& body);

private:
    void onConnection();

    Script script_;
    QTcpServer server_;
};

// A loopback port on which nobody listens (taken from a server that is closed again).
quint16 ClosedLoopbackPort();
