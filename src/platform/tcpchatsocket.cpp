#include "platform/tcpchatsocket.h"

#include "platform/tlspolicy.h"

#include <QMetaObject>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace {
// Bounds what one read hands to the protocol client; the rest waits in the kernel.
constexpr qint64 kReadBufferSize = 256 * 1024;
// How long a closed connection may take to hand its last lines to a peer that does not read.
constexpr int kCloseGraceMs = 2000;
// A busy room arrives in many small writes, and each one woke the program: a poll, a read and a
// turn of the event loop, several times for every picture on screen. Once a read brings this
// much, the system is asked to report the socket only when kGatherBytes have gathered, and
// after kGatherMs to report every byte again: a flood is read in a few large gulps, and a
// burst's last lines wait at most that long. A quiet room is read byte for byte as before.
constexpr qint64 kBusyRead = 2048;
constexpr int kGatherBytes = 32 * 1024;
constexpr int kGatherMs = 20;

// How many bytes the system gathers before it reports a socket readable. The end of the
// connection and errors are reported whatever this is.
void setLowWater(QTcpSocket* socket, int bytes) {
#ifdef SO_RCVLOWAT
    const qintptr fd = socket->socketDescriptor();
    if (fd >= 0) {
        ::setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes);
    }
#else
    Q_UNUSED(socket);
    Q_UNUSED(bytes);
#endif
}
}  // namespace

TcpChatSocket::TcpChatSocket(QObject* parent) : IChatSocket(parent) {
    handshake_ = new QTimer(this);
    handshake_->setObjectName(QStringLiteral("tmrHandshake"));
    handshake_->setSingleShot(true);
    gather_ = new QTimer(this);
    gather_->setObjectName(QStringLiteral("tmrGather"));
    gather_->setSingleShot(true);
    connect(gather_, &QTimer::timeout, this, [this] { setLowWater(socket_, 1); });
    connect(handshake_, &QTimer::timeout, this, [this] {
        fail(reached_ ? kErrorTls : kErrorTimedOut,
             QStringLiteral(
                 "Die verschlüsselte Verbindung kam nicht zustande (Zeitüberschreitung)."),
             nullptr);
    });
    replaceSocket();
}

void TcpChatSocket::replaceSocket() {
    if (socket_) {
        retire(socket_);
    }
    ++generation_;
    encrypted_ = false;
    reached_ = false;
    handshake_->stop();
    gather_->stop();
    socket_ = tls_ ? makeSslSocket() : new QTcpSocket(this);
    socket_->setReadBufferSize(kReadBufferSize);
    if (!tls_) {
        connect(socket_, &QTcpSocket::connected, this, &IChatSocket::connected);
    }
    // A TLS peer that hangs up in the handshake is reported as the failed connect it is.
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        if (!tls_ || encrypted_) emit closed();
    });
    connect(socket_, &QTcpSocket::readyRead, this, [this] {
        if (!gather_->isActive() && socket_->bytesAvailable() >= kBusyRead) {
            setLowWater(socket_, kGatherBytes);
            gather_->start(kGatherMs);
        }
        emit dataArrived();
    });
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
    if (auto* ssl = qobject_cast<QSslSocket*>(socket_)) {
        handshake_->start(handshakeMs_);
        ssl->connectToHostEncrypted(host, static_cast<quint16>(port));
        return;
    }
    socket_->connectToHost(host, static_cast<quint16>(port));
}

// The protocol client hears "connected" only once the connection is encrypted, so nothing it
// sends (the password among it) can leave in the clear.
QSslSocket* TcpChatSocket::makeSslSocket() {
    auto* ssl = new QSslSocket(this);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!tls_->extraCaCertificates().isEmpty()) {
        config.addCaCertificates(tls_->extraCaCertificates());
    }
    ssl->setSslConfiguration(config);
    connect(ssl, &QSslSocket::sslErrors, this, &TcpChatSocket::onSslErrors);
    connect(ssl, &QSslSocket::encrypted, this, &TcpChatSocket::onEncrypted);
    connect(ssl, &QSslSocket::connected, this, [this] { reached_ = true; });
    return ssl;
}

void TcpChatSocket::onSslErrors(const QList<QSslError>& errors) {
    auto* ssl = qobject_cast<QSslSocket*>(socket_);
    if (!ssl || !tls_) {
        return;
    }
    const QSslCertificate peer = ssl->peerCertificate();
    const TlsPolicy::Verdict verdict = tls_->judge(host_, port_, peer, errors);
    if (verdict == TlsPolicy::Verdict::Trusted) {
        ssl->ignoreSslErrors(errors);
        return;
    }
    CertificateFacts facts = TlsPolicy::factsOf(host_, port_, peer, errors);
    facts.pinChanged = verdict == TlsPolicy::Verdict::PinChanged;
    fail(kErrorCertificate, QStringLiteral("Zertifikat nicht vertrauenswürdig"), &facts);
}

// A certificate the system trusts still has to be the pinned one where one is pinned.
void TcpChatSocket::onEncrypted() {
    auto* ssl = qobject_cast<QSslSocket*>(socket_);
    if (!ssl || !tls_) {
        return;
    }
    const QSslCertificate peer = ssl->peerCertificate();
    if (tls_->judge(host_, port_, peer, {}) != TlsPolicy::Verdict::Trusted) {
        CertificateFacts facts = TlsPolicy::factsOf(host_, port_, peer, {});
        facts.pinChanged = true;
        fail(kErrorCertificate, QStringLiteral("Zertifikat nicht vertrauenswürdig"), &facts);
        return;
    }
    handshake_->stop();
    encrypted_ = true;
    emit connected();
}

void TcpChatSocket::fail(qint16 number, const QString& description,
                         const CertificateFacts* refused) {
    handshake_->stop();
    socket_->disconnect(this);
    const quint64 generation = generation_;
    const CertificateFacts facts = refused ? *refused : CertificateFacts();
    const bool certificate = refused != nullptr;
    QMetaObject::invokeMethod(
        this,
        [this, generation, number, description, facts, certificate] {
            if (generation != generation_) {
                return;
            }
            socket_->abort();
            replaceSocket();
            // The error first: whoever hears of the certificate may connect again at once, and
            // that new connection must not be taken for the failed one.
            emit errorOccurred(number, description);
            if (certificate) {
                emit certificateRefused(facts);
            }
        },
        Qt::QueuedConnection);
}

bool TcpChatSocket::isEncrypted() const {
    return encrypted_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void TcpChatSocket::close() {
    replaceSocket();
}

void TcpChatSocket::send(const QByteArray& data) {
    socket_->write(data);
}

QByteArray TcpChatSocket::read(qint64 maxSize) {
    return socket_->read(maxSize);
}

int TcpChatSocket::state() const {
    if (tls_ && !encrypted_ && socket_->state() == QAbstractSocket::ConnectedState) {
        return StateConnecting;  // still in the handshake
    }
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
    if (error == QAbstractSocket::RemoteHostClosedError && (!tls_ || encrypted_)) {
        return;
    }
    if (tls_ && !encrypted_ && reached_) {
        // Not a TLS server, or one that broke off the handshake: never retried in the clear.
        handshake_->stop();
        emit errorOccurred(kErrorTls, QStringLiteral("Verschlüsselte Verbindung fehlgeschlagen: ") +
                                          socket_->errorString());
        return;
    }
    handshake_->stop();
    emit errorOccurred(errorNumber(error), socket_->errorString());
}
