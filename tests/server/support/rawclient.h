#pragma once

#include <QByteArray>
#include <QList>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <optional>

// A chat client made of nothing but a socket: it writes protocol lines as they are written
// down for the wire and reads the server's lines back, so the server is checked without the
// client's own parser or command builder.
class RawClient {
public:
    // `from` picks the client's own address (any 127.x.y.z works on loopback), so tests can
    // play clients from different addresses.
    explicit RawClient(quint16 port, const QHostAddress& from = QHostAddress());
    // The same over TLS to 127.0.0.1: returns when the handshake has succeeded or failed.
    // `peerName` is the name the certificate is checked against; `accepted` lists the
    // verification errors to go on despite, as a client does whose user accepted the
    // certificate.
    RawClient(quint16 port, const QSslConfiguration& tls,
              const QString& peerName = QStringLiteral("127.0.0.1"),
              const QList<QSslError>& accepted = {});

    bool isConnected() const { return socket_->state() == QAbstractSocket::ConnectedState; }
    bool isEncrypted() const;
    // What the TLS handshake reported, accepted or not.
    QList<QSslError::SslError> sslErrors;
    void send(const QString& line);
    void sendRaw(const QByteArray& bytes);

    // The next unread line, waiting for it when none is there yet.
    std::optional<QString> next(int timeoutMs);
    // Reads until a line matches; lines read on the way are dropped.
    std::optional<QString> waitFor(const std::function<bool(const QString&)>& match, int timeoutMs);
    std::optional<QString> waitForPrefix(const QString& prefix, int timeoutMs);
    // Every line the server sends before the answer to a fresh echo request: since the server
    // answers in order, this is exactly what earlier lines caused.
    QStringList drain(int timeoutMs);
    bool waitForDisconnect(int timeoutMs);
    // From now on nothing is read, and the kernel buffers are made small, so that the
    // server's output to this client piles up.
    void stopReading();

    // The handshake as the client performs it. Returns the refusal remainder of a ")" line,
    // or an empty string when the server accepted the login.
    QString login(const QString& nick, const QString& password = QString(),
                  bool answerChallengeWrongly = false);

    QString acceptanceLine;  // the "]" line of the last successful login
    QString sessionId;
    QString serverLevelLine;
    QString friendsLine;
    QStringList handshakeLines;  // every line the login read, in order

    QTcpSocket& socket() { return *socket_; }

private:
    void readAvailable();

    void waitForTheAttempt();

    std::unique_ptr<QTcpSocket> socket_;
    QByteArray buffer_;
    QStringList lines_;
    int echoCounter_ = 0;
};

// The challenge answer, computed here from its definition: integer part of
// |n| / (nick length * multiplier), exclusive-or the mask.
QString challengeAnswer(qint32 n, const QString& nick);
