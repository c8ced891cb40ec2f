#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

struct CertificateFacts;
class TlsPolicy;

// The TCP client socket as the protocol client sees it. States use the classic socket-control
// numbering, so "connected" is 7. `closed` means the peer ended the connection; closing it
// ourselves raises nothing.
class IChatSocket : public QObject {
    Q_OBJECT
public:
    enum State : int {
        StateClosed = 0,
        StateOpen = 1,
        StateResolvingHost = 4,
        StateConnecting = 6,
        StateConnected = 7,
        StateClosing = 8,
        StateError = 9,
    };

    // The classic socket error number of a time-out.
    static constexpr qint16 kErrorTimedOut = 10060;
    // The server's certificate was refused (certificateRefused follows with its facts).
    static constexpr qint16 kErrorCertificate = 10901;
    // The server took the connection but no encrypted one came of it (not a TLS server, a
    // broken or stalled handshake).
    static constexpr qint16 kErrorTls = 10902;

    using QObject::QObject;

    virtual void connectTo(const QString& host, qint32 port) = 0;
    virtual void close() = 0;
    virtual void send(const QByteArray& data) = 0;
    // Takes at most maxSize bytes of what has arrived (nothing once closed).
    virtual QByteArray read(qint64 maxSize) = 0;
    virtual int state() const = 0;
    virtual QString remoteHost() const = 0;
    virtual qint32 remotePort() const = 0;
    // Connections from the next connectTo on speak TLS, their certificates judged by `policy`
    // (the caller keeps it alive); nullptr: plain TCP.
    virtual void setTls(const TlsPolicy* policy) = 0;
    // The connection is up and encrypted.
    virtual bool isEncrypted() const = 0;

signals:
    void connected();
    void closed();
    void dataArrived();
    void errorOccurred(qint16 number, const QString& description);
    // The server's certificate was not trusted; errorOccurred with kErrorCertificate came first.
    void certificateRefused(const CertificateFacts& facts);
};
