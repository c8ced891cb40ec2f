#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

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

    using QObject::QObject;

    virtual void connectTo(const QString& host, qint32 port) = 0;
    virtual void close() = 0;
    virtual void send(const QByteArray& data) = 0;
    virtual QByteArray readAll() = 0;
    virtual int state() const = 0;
    virtual QString remoteHost() const = 0;
    virtual qint32 remotePort() const = 0;

signals:
    void connected();
    void closed();
    void dataArrived();
    void errorOccurred(qint16 number, const QString& description);
};
