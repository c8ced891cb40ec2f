#pragma once

#include "floodgate.h"
#include "protocol/lineframer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>

class QTcpSocket;

// One client's byte stream: Windows-1252 lines in and out, with the bounds that keep a
// misbehaving peer from hurting the server. Overlong lines are dropped with their sender;
// lines above the flood rate are answered once with the flood code and discarded.
//
// Output waits in a queue of byte arrays that are shared with every other receiver of the
// same broadcast, so a room's line costs its bytes once, not once per member; the socket is
// fed from the queue only as it drains. A peer is judged by what stays unsent: it is dropped
// when its unsent output stays above the slow-reader limit for the whole grace time, or at
// once when it exceeds the hard cap.
class Connection : public QObject {
    Q_OBJECT

public:
    struct Limits {
        qsizetype maxLineLength = 4096;
        qint64 maxPendingOutput = 512 * 1024;      // slow-reader limit
        int slowReaderGraceMs = 10000;             // time a peer may stay above that limit
        qint64 maxQueuedOutput = 8 * 1024 * 1024;  // hard cap, dropped at once beyond it
        int floodLinesPerSecond = 10;
    };

    Connection(QTcpSocket* socket, const Limits& limits, QObject* parent = nullptr);
    ~Connection() override;

    // Encodes a line for the wire; broadcasts encode once and hand the bytes to every receiver.
    static QByteArray encodeLine(const QString& line);
    void sendLine(const QString& line);
    void sendEncoded(const QByteArray& bytes);
    // Sends what is queued, then closes; a peer that does not read is cut off after a grace time.
    void close();
    void abort();
    bool isOpen() const { return open_; }
    QHostAddress peerAddress() const { return address_; }
    // Bytes accepted for this peer that it has not received yet (queue and socket buffer).
    qint64 pendingOutput() const;

signals:
    void lineReceived(const QString& line);
    // Emitted once, from the event loop, never from inside sendLine or a handler.
    void closed();

private:
    void onReadyRead();
    void onDisconnected();
    void feedSocket();
    void judgeBacklog();
    bool admitLine();
    void finish();

    QTcpSocket* socket_;
    Limits limits_;
    LineFramer framer_;
    QHostAddress address_;
    std::deque<QByteArray> queue_;
    qint64 queuedBytes_ = 0;
    QTimer slowReaderTimer_;
    QElapsedTimer clock_;
    FloodGate flood_;
    bool open_ = true;
    bool closing_ = false;
    bool finished_ = false;
};
