/*
 * Runs one request over a socket by signals: start() connects, onConnected() writes the pieces,
 * take() gathers bytes as they arrive. Server close, socket error, time-out and size limit all end
 * in finish(), where done_ lets the first one win. RunHttpExchange() puts the same object behind a
 * local event loop for callers that wait.
 */
#include "web/httpexchange.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QTcpSocket>

namespace {
// The socket stops reading from the system when this much waits unread, so a flood is cut
// at the size limit rather than after it has been buffered.
constexpr qint64 kReadBuffer = 64 * 1024;
}  // namespace

HttpExchange::HttpExchange(const HttpLimits& limits, QObject* parent)
    : QObject(parent), limits_(limits), socket_(new QTcpSocket(this)) {
    socket_->setReadBufferSize(kReadBuffer);
    // The services are reached directly, whatever proxy the desktop names.
    socket_->setProxy(QNetworkProxy::NoProxy);
    timer_.setSingleShot(true);
    connect(socket_, &QTcpSocket::connected, this, &HttpExchange::onConnected);
    connect(socket_, &QTcpSocket::readyRead, this, &HttpExchange::take);
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        // Bytes may still be unread when the server closes, so they are taken first. If take()
        // ends with TooLarge, the Ok after it has no effect.
        take();
        finish(HttpOutcome::Ok);
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The server hanging up is how every answer ends.
        if (error == QAbstractSocket::RemoteHostClosedError && connected_) {
            take();
            finish(HttpOutcome::Ok);
        } else {
            finish(connected_ ? HttpOutcome::Broken : HttpOutcome::ConnectFailed);
        }
    });
    connect(&timer_, &QTimer::timeout, this, [this] { finish(HttpOutcome::TimedOut); });
}

HttpExchange::~HttpExchange() {
    done_ = true;
    // Handlers go before abort(), which can emit disconnected and would otherwise call back into
    // an object being destroyed.
    socket_->disconnect(this);
    socket_->abort();
}

void HttpExchange::start(const QString& host, quint16 port, const QList<QByteArray>& pieces) {
    pieces_ = pieces;
    // The clock must run before bounded() reads it.
    started_.start();
    timer_.start(bounded(limits_.connectTimeoutMs));
    socket_->connectToHost(host, port);
}

void HttpExchange::onConnected() {
    connected_ = true;
    // Restarting the one timer replaces the connect time-out with the answer's.
    timer_.start(bounded(limits_.answerTimeoutMs));
    for (const QByteArray& piece : std::as_const(pieces_)) {
        socket_->write(piece);
    }
}

// A step's time-out, shortened to what is left of the whole exchange's.
int HttpExchange::bounded(int timeoutMs) const {
    if (limits_.totalTimeoutMs <= 0) {
        return timeoutMs;
    }
    // With a total of 10000 and 4000 used up, an answer time-out of 15000 becomes 6000. With
    // nothing left it is 0, and the timer fires on the next pass of the event loop.
    const qint64 left = qMax<qint64>(0, limits_.totalTimeoutMs - started_.elapsed());
    return int(qMin<qint64>(timeoutMs, left));
}

void HttpExchange::take() {
    while (!done_ && socket_->bytesAvailable() > 0) {
        // Waiting bytes count before they are read; an answer of exactly maxBytes still passes.
        if (received_.size() + socket_->bytesAvailable() > limits_.maxBytes) {
            finish(HttpOutcome::TooLarge);
            return;
        }
        received_ += socket_->read(4096);
    }
}

void HttpExchange::finish(HttpOutcome outcome) {
    if (done_) {
        return;
    }
    done_ = true;
    timer_.stop();
    socket_->disconnect(this);
    socket_->abort();
    if (outcome != HttpOutcome::Ok) {
        received_.clear();
    }
    emit finished(outcome, received_);
}

HttpOutcome RunHttpExchange(const QString& host, quint16 port, const QList<QByteArray>& pieces,
                            const HttpLimits& limits, QByteArray* response) {
    HttpExchange exchange(limits);
    QEventLoop loop;
    HttpOutcome result = HttpOutcome::Broken;
    bool done = false;
    QObject::connect(&exchange, &HttpExchange::finished, &loop,
                     [&](HttpOutcome outcome, const QByteArray& bytes) {
                         result = outcome;
                         *response = bytes;
                         done = true;
                         loop.quit();
                     });
    response->clear();
    exchange.start(host, port, pieces);
    // finished() may already have come during start(). A quit() before exec() is lost, so the loop
    // would then wait with nothing left to end it.
    if (!done) {
        loop.exec();
    }
    return result;
}
