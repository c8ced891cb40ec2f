#pragma once

#include "platform/chatsocket.h"

#include <QByteArrayList>

// An in-memory socket: the test plays the server by accepting, sending bytes, closing or
// failing, and reads what the client wrote.
class FakeChatSocket : public IChatSocket {
    Q_OBJECT
public:
    using IChatSocket::IChatSocket;

    void connectTo(const QString& host, qint32 port) override;
    void close() override;
    void send(const QByteArray& data) override;
    QByteArray read(qint64 maxSize) override;
    int state() const override { return state_; }
    QString remoteHost() const override { return host_; }
    qint32 remotePort() const override { return port_; }
    // Records the policy; the fake "encrypts" once accepted with it set.
    void setTls(const TlsPolicy* policy) override { tls = policy; }
    bool isEncrypted() const override { return tls && state_ == StateConnected; }

    // Server side.
    void acceptConnection();
    void serverSend(const QByteArray& bytes);
    void serverSendLine(const QString& line);  // Windows-1252 encoded, line feed appended
    void serverClose();
    void serverError(qint16 number, const QString& description);

    // What the client wrote, split into lines (line feeds removed), decoded.
    QStringList sentLines() const;
    QStringList takeSentLines();
    QByteArray sentBytes() const { return sent_; }

    int connectCount = 0;
    const TlsPolicy* tls = nullptr;
    int closeCount = 0;

private:
    int state_ = StateClosed;
    QString host_;
    qint32 port_ = 0;
    QByteArray pending_;
    QByteArray sent_;
};
