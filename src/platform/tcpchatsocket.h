#pragma once

#include "platform/chatsocket.h"

#include <QAbstractSocket>

class QSslSocket;
class QSslError;
class QTcpSocket;
class QTimer;

// IChatSocket on a QTcpSocket. Every connect gets a fresh QTcpSocket, so nothing that the
// previous connection still had in flight can reach the protocol client after a close; what
// was written before the close still reaches the peer.
class TcpChatSocket : public IChatSocket {
    Q_OBJECT
public:
    explicit TcpChatSocket(QObject* parent = nullptr);

    void connectTo(const QString& host, qint32 port) override;
    void close() override;
    void send(const QByteArray& data) override;
    QByteArray read(qint64 maxSize) override;
    int state() const override;
    QString remoteHost() const override { return host_; }
    qint32 remotePort() const override { return port_; }
    void setTls(const TlsPolicy* policy) override { tls_ = policy; }
    bool isEncrypted() const override;

    // How long the connect and the TLS handshake together may take (tests shorten it).
    static constexpr int kHandshakeMs = 20000;
    void setHandshakeMs(int ms) { handshakeMs_ = ms; }

    // Classic socket error numbers for the Qt error kinds, so logs read as users know them.
    static qint16 errorNumber(QAbstractSocket::SocketError error);

private:
    void replaceSocket();
    void retire(QTcpSocket* old);
    void onError(QAbstractSocket::SocketError error);
    QSslSocket* makeSslSocket();
    void onSslErrors(const QList<QSslError>& errors);
    void onEncrypted();
    // Drops the connection after the current event and reports it; nothing more is sent.
    void fail(qint16 number, const QString& description, const CertificateFacts* refused);

    QTcpSocket* socket_ = nullptr;
    QString host_;
    qint32 port_ = 0;
    quint64 generation_ = 0;
    const TlsPolicy* tls_ = nullptr;
    bool encrypted_ = false;
    bool reached_ = false;
    int handshakeMs_ = kHandshakeMs;  // the TCP connection stands; the handshake runs
    QTimer* handshake_ = nullptr;
    // Runs while the socket gathers a busy room's bytes before reporting them.
    QTimer* gather_ = nullptr;
};
