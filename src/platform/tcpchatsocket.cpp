#include "platform/tcpchatsocket.h"

#include <QMetaObject>
#include <QTcpSocket>
#include <QTimer>

namespace {
// Bounds what one read hands to the protocol client; the rest waits in the kernel.
constexpr qint64 kReadBufferSize = 256 * 1024;
// How long a closed connection may take to hand its last lines to a peer that does not read.
constexpr int kCloseGraceMs = 2000;
}  // namespace

TcpChatSocket::TcpChatSocket(QObject* parent) : IChatSocket(parent) {
    replaceSocket();
}

void TcpChatSocket::replaceSocket() {
    if (socket_) {
        retire(socket_);
    }
    ++generation_;
    socket_ = new QTcpSocket(this);
    socket_->setReadBufferSize(kReadBufferSize);
    connect(socket_, &QTcpSocket::connected, this, &IChatSocket::connected);
    connect(socket_, &QTcpSocket::disconnected, this, &IChatSocket::closed);
    connect(socket_, &QTcpSocket::readyRead, this, &IChatSocket::dataArrived);
    connect(socket_, &QTcpSocket::errorOccurred, this, &TcpChatSocket::onError);
}

// The lines written just before a close (the logout, the leave lines of the rooms) are still in
// the socket's buffer: aborting would throw them away. The old socket is cut off from the
// protocol client at once, hands its bytes to the network and closes in the background; a
// peer that stops reading gets the connection aborted after a short grace time.
void TcpChatSocket::retire(QTcpSocket* old) {
    old->disconnect(this);
    if (old->state() == QAbstractSocket::ConnectedState) {
        old->flush();
        old->disconnectFromHost();
    } else {
        old->abort();
    }
    if (old->state() == QAbstractSocket::UnconnectedState) {
        old->deleteLater();
        return;
    }
    connect(old, &QTcpSocket::disconnected, old, &QObject::deleteLater);
    // Data that still arrives must not stay unread: the system would answer it with a reset.
    connect(old, &QTcpSocket::readyRead, old, [old] { old->readAll(); });
    QTimer::singleShot(kCloseGraceMs, old, [old] {
        old->abort();
        old->deleteLater();
    });
}

void TcpChatSocket::connectTo(const QString& host, qint32 port) {
    replaceSocket();
    host_ = host;
    port_ = port;
    if (port < 1 || port > 65535) {
        // Report like a failed connect, but later: callers expect the outcome as an event.
        const quint64 generation = generation_;
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation == generation_) {
                    emit errorOccurred(10049,
                                       QStringLiteral("Die angeforderte Adresse ist ungültig."));
                }
            },
            Qt::QueuedConnection);
        return;
    }
    socket_->connectToHost(host, static_cast<quint16>(port));
}

void TcpChatSocket::close() {
    replaceSocket();
}

void TcpChatSocket::send(const QByteArray& data) {
    socket_->write(data);
}

QByteArray TcpChatSocket::readAll() {
    return socket_->readAll();
}

int TcpChatSocket::state() const {
    switch (socket_->state()) {
        case QAbstractSocket::HostLookupState: return StateResolvingHost;
        case QAbstractSocket::ConnectingState: return StateConnecting;
        case QAbstractSocket::ConnectedState: return StateConnected;
        case QAbstractSocket::BoundState: return StateOpen;
        case QAbstractSocket::ClosingState: return StateClosing;
        default: return StateClosed;
    }
}

qint16 TcpChatSocket::errorNumber(QAbstractSocket::SocketError error) {
    switch (error) {
        case QAbstractSocket::ConnectionRefusedError: return 10061;
        case QAbstractSocket::HostNotFoundError: return 11001;
        case QAbstractSocket::SocketTimeoutError: return kErrorTimedOut;
        case QAbstractSocket::NetworkError: return 10050;
        case QAbstractSocket::SocketAccessError: return 10013;
        case QAbstractSocket::SocketResourceError: return 10055;
        case QAbstractSocket::AddressInUseError: return 10048;
        case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
        default: return static_cast<qint16>(10000 + static_cast<int>(error));
    }
}

void TcpChatSocket::onError(QAbstractSocket::SocketError error) {
    // An orderly close by the peer also arrives as an error; `disconnected` reports it.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        return;
    }
    emit errorOccurred(errorNumber(error), socket_->errorString());
}
