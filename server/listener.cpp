#include "listener.h"

#include <QTcpSocket>

#include <cerrno>
#include <sys/socket.h>

Listener::Listener(int retryMs, std::function<void()> onFailure, QObject* parent)
    : QTcpServer(parent), onFailure_(std::move(onFailure)) {
    retry_.setSingleShot(true);
    retry_.setInterval(qMax(1, retryMs));
    connect(&retry_, &QTimer::timeout, this, [this] { notifier_.setEnabled(true); });
    connect(&notifier_, &QSocketNotifier::activated, this, &Listener::acceptPending);
}

bool Listener::open(const QHostAddress& address, quint16 port) {
    if (!listen(address, port)) {
        return false;
    }
    QTcpServer::pauseAccepting();
    notifier_.setSocket(socketDescriptor());
    notifier_.setEnabled(true);
    return true;
}

QTcpSocket* Listener::nextPendingConnection() {
    QTcpSocket* socket = QTcpServer::nextPendingConnection();
    // QTcpServer switches its own accepting on again here; it stays with acceptPending.
    QTcpServer::pauseAccepting();
    return socket;
}

void Listener::acceptPending() {
    if (!isListening()) {
        notifier_.setEnabled(false);
        return;
    }
    // At most a batch per wake-up; the notifier comes again while the backlog holds more.
    for (int taken = 0; taken < maxPendingConnections();) {
        const int descriptor =
            ::accept4(int(socketDescriptor()), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor >= 0) {
            ++taken;
            incomingConnection(descriptor);
            emit newConnection();
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED) {
            continue;  // that connection is gone already; the next may be fine
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            pauseAfterFailure();  // out of handles or memory: the backlog waits
        }
        return;
    }
}

void Listener::pauseAfterFailure() {
    notifier_.setEnabled(false);
    retry_.start();
    if (onFailure_) {
        onFailure_();
    }
}
