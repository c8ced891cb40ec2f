#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTimer>

class QTcpSocket;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method;
    QByteArray target;  // as sent: origin form "/path?query" or absolute form
    HttpHeaders headers;
    QByteArray body;
    QHostAddress peer;

    QByteArray header(const QByteArray& name) const;
};

// One HTTP connection that carries exactly one request: it reads the request head and body
// within their bounds of size and time, hands the request on, writes the answer and closes
// (HTTP/1.0 readers, the mail reader among them, read until the server hangs up). Requests
// that break a bound are answered with their error status without being read any further.
class HttpConnection : public QObject {
    Q_OBJECT

public:
    struct Limits {
        qint64 maxHeaderBytes = 16 * 1024;
        qint64 maxBodyBytes = 1024 * 1024;
        int headerTimeoutMs = 10000;
        int bodyTimeoutMs = 30000;
        int idleTimeoutMs = 5000;
    };

    HttpConnection(QTcpSocket* socket, const Limits& limits, QObject* parent = nullptr);

    QHostAddress peerAddress() const { return peer_; }
    // Writes the answer and closes. `withBody` is false for HEAD requests.
    void respond(int status, const QByteArray& contentType, const QByteArray& body,
                 bool withBody = true, const HttpHeaders& extraHeaders = {});
    // A short plain-text answer for refusals and errors.
    void respondWithError(int status);

signals:
    void requestReady(const HttpRequest& request);
    // The connection is over; emitted once, from the event loop.
    void finished();

private:
    enum class Stage { Head, Body, Handling, Answered };

    void onReadyRead();
    bool readHead();
    void readBody();
    void onTimeout();
    void finish();

    QTcpSocket* socket_;
    Limits limits_;
    QHostAddress peer_;
    Stage stage_ = Stage::Head;
    QByteArray buffer_;
    HttpRequest request_;
    qint64 bodyLength_ = 0;
    QTimer deadline_;
    QTimer idle_;
    bool finished_ = false;
};

// The reason phrase of a status code this server uses.
QByteArray httpReason(int status);
