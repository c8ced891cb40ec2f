#pragma once

#include "protocol/lineframer.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>

class QTcpSocket;

// One client's byte stream: Windows-1252 lines in and out, with the bounds that keep a
// misbehaving peer from hurting the server. Overlong lines and peers that leave too much
// output unread are dropped; lines above the flood rate are answered once with the flood
// code and discarded.
class Connection : public QObject {
    Q_OBJECT

public:
    struct Limits {
        qsizetype maxLineLength = 4096;
        qint64 maxPendingOutput = 512 * 1024;
        int floodLinesPerSecond = 10;
    };

    Connection(QTcpSocket* socket, const Limits& limits, QObject* parent = nullptr);
    ~Connection() override;

    void sendLine(const QString& line);
    // Sends what is queued, then closes; a peer that does not read is cut off after a grace time.
    void close();
    void abort();
    bool isOpen() const { return open_; }
    QHostAddress peerAddress() const { return address_; }
    qint64 pendingOutput() const;

signals:
    void lineReceived(const QString& line);
    // Emitted once, from the event loop, never from inside sendLine or a handler.
    void closed();

private:
    void onReadyRead();
    void onDisconnected();
    bool admitLine();
    void finish();

    QTcpSocket* socket_;
    Limits limits_;
    LineFramer framer_;
    QHostAddress address_;
    QElapsedTimer floodWindow_;
    int linesInWindow_ = 0;
    bool floodNoticeSent_ = false;
    bool open_ = true;
    bool finished_ = false;
};
