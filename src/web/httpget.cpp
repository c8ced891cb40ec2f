/*
 * Fetches one answer through a local socket while a nested event loop runs. The socket and timer
 * handlers share the locals connected, done, outcome and received; an ending goes through
 * finish(), which leaves the loop. The response is filled only after the handlers are cut off.
 */
#include "web/httpget.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace {
// The socket stops reading from the system when this much waits unread, so a flood is cut
// at the size limit rather than after it has been buffered.
constexpr qint64 kReadBuffer = 64 * 1024;
}  // namespace

HttpOutcome HttpGet(const WIRequest& request, const HttpLimits& limits, QByteArray* response) {
    response->clear();
    QTcpSocket socket;
    socket.setReadBufferSize(kReadBuffer);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool connected = false;
    bool done = false;
    HttpOutcome outcome = HttpOutcome::Ok;
    QByteArray received;

    // The first call decides. Later ones must not change the outcome, such as the Ok that follows
    // when take() finds TooLarge in the disconnected handler.
    const auto finish = [&](HttpOutcome result) {
        if (done) return;
        done = true;
        outcome = result;
        loop.quit();
    };
    const auto take = [&] {
        while (!done && socket.bytesAvailable() > 0) {
            if (received.size() + socket.bytesAvailable() > limits.maxBytes) {
                finish(HttpOutcome::TooLarge);
                return;
            }
            received += socket.read(1000);
        }
    };
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] {
        connected = true;
        for (const QByteArray& piece : WIRequestPieces(request)) {
            socket.write(piece);
        }
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, take);
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, [&] {
        take();
        finish(HttpOutcome::Ok);
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop,
                     [&](QAbstractSocket::SocketError error) {
                         // The server hanging up is how every answer ends.
                         if (error == QAbstractSocket::RemoteHostClosedError && connected) {
                             take();
                             finish(HttpOutcome::Ok);
                         } else {
                             finish(connected ? HttpOutcome::Broken : HttpOutcome::ConnectFailed);
                         }
                     });
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] { finish(HttpOutcome::TimedOut); });

    // Started once and not restarted on connecting, so both phases share timeoutMs: after 3000 of
    // 20000 spent connecting, 17000 are left for the answer.
    timer.start(limits.timeoutMs);
    // QHostAddress parses a numeric address; a host name is not looked up here.
    socket.connectToHost(QHostAddress(request.host), request.port);
    if (!done) {
        loop.exec();
    }
    // abort() can emit disconnected, which would run the handlers once more after the outcome is
    // settled.
    QObject::disconnect(&socket, nullptr, &loop, nullptr);
    socket.abort();
    if (outcome == HttpOutcome::Ok) {
        *response = received;
    }
    return outcome;
}
