#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

#include <functional>
#include <optional>

// A chat client made of nothing but a socket: it writes protocol lines as they are written
// down for the wire and reads the server's lines back, so the server is checked without the
// client's own parser or command builder.
class RawClient {
public:
    // `from` picks the client's own address (any 127.x.y.z works on loopback), so tests can
    // play clients from different addresses.
    explicit RawClient(quint16 port, const QHostAddress& from = QHostAddress());

    bool isConnected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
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

    QTcpSocket& socket() { return socket_; }

private:
    void readAvailable();

    QTcpSocket socket_;
    QByteArray buffer_;
    QStringList lines_;
    int echoCounter_ = 0;
};

// The challenge answer, computed here from its definition: integer part of
// |n| / (nick length * multiplier), exclusive-or the mask.
QString challengeAnswer(qint32 n, const QString& nick);
