#include "tlslistener.h"

#include <QSslSocket>
#include <QTimer>

#include <unistd.h>

#include <utility>

TlsListener::TlsListener(const QSslConfiguration& tls, int handshakeTimeoutMs, int retryMs,
                         std::function<void()> onFailure, QObject* parent)
    : Listener(retryMs, std::move(onFailure), parent),
      tls_(tls),
      handshakeTimeoutMs_(handshakeTimeoutMs) {}

// Sockets still in their handshake go first, while the set that their signals update still
// exists; as children they would only go after it, and could signal on their way.
TlsListener::~TlsListener() {
    for (QSslSocket* socket : std::exchange(handshaking_, {})) {
        socket->disconnect(this);
        delete socket;
    }
}

void TlsListener::incomingConnection(qintptr descriptor) {
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        ::close(int(descriptor));  // a socket that failed to take it over leaves it open
        return;
    }
    socket->setSslConfiguration(tls_);
    handshaking_.insert(socket);
    connect(socket, &QSslSocket::encrypted, this, [this, socket] { handOn(socket); });
    // A failed handshake ends in errorOccurred; a peer that gives up in disconnected.
    connect(socket, &QSslSocket::errorOccurred, this, [this, socket] { drop(socket); });
    connect(socket, &QSslSocket::disconnected, this, [this, socket] { drop(socket); });
    QTimer::singleShot(handshakeTimeoutMs_, socket, [this, socket] { drop(socket); });
    socket->startServerEncryption();
}

void TlsListener::handOn(QSslSocket* socket) {
    if (!handshaking_.remove(socket)) {
        return;
    }
    socket->disconnect(this);  // from now on its errors and its end belong to its new owner
    addPendingConnection(socket);
    emit newConnection();
}

void TlsListener::drop(QSslSocket* socket) {
    if (!handshaking_.remove(socket)) {
        return;  // handed on already, or dropped by an earlier signal
    }
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
