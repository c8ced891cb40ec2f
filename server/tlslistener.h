#pragma once

#include "listener.h"

#include <QSet>
#include <QSslConfiguration>

class QSslSocket;

// A listener whose connections speak TLS. Each accepted socket completes its server handshake
// here before it becomes a pending connection, so whoever takes it never sees a peer that has
// not, nor a byte that was not encrypted. A socket that fails the handshake, or has not
// finished it within the time-out, is closed here and never handed on.
class TlsListener : public Listener {
    Q_OBJECT

public:
    TlsListener(const QSslConfiguration& tls, int handshakeTimeoutMs, int retryMs,
                std::function<void()> onFailure, QObject* parent);
    ~TlsListener() override;

    // Accepted sockets still in their handshake.
    int handshaking() const { return int(handshaking_.size()); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void handOn(QSslSocket* socket);
    void drop(QSslSocket* socket);

    QSslConfiguration tls_;
    int handshakeTimeoutMs_;
    QSet<QSslSocket*> handshaking_;
};
