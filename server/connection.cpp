/*
 * Carries one client's lines over a TCP socket. Incoming bytes are decoded, cut into lines by the
 * framer, passed through the flood gate and emitted one by one. Outgoing lines join a queue that
 * feedSocket moves to the socket, both after each new line and whenever the socket has written
 * something, and each feed ends with a look at the backlog. Once open_ is false no more lines are
 * sent or delivered, and every way of ending meets in finish(), which emits closed() once.
 */
#include "connection.h"

#include "chatcodes.h"
#include "platform/cp1252.h"
#include "wirefields.h"

#include <QTcpSocket>

namespace {
constexpr int kCloseGraceMs = 5000;
// The socket's own buffer is kept about this small; the rest waits, shared, in the queue.
constexpr qint64 kSocketFeedBytes = 64 * 1024;

// A dual-stack listener reports IPv4 clients as IPv4-mapped IPv6 addresses. Turning them back
// gives one client the same address text however it connected, which matters where bans are kept
// by that text.
QHostAddress plainAddress(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}
}  // namespace

// The address is read here once, because a socket forgets its peer after disconnecting while
// peerAddress() must still answer. The disconnect and error signals are queued, since a socket can
// emit them from inside a call made here and onDisconnected goes straight on to closed().
Connection::Connection(QTcpSocket* socket, const Limits& limits, QObject* parent)
    : QObject(parent),
      socket_(socket),
      limits_(limits),
      framer_(limits.maxLineLength),
      address_(plainAddress(socket->peerAddress())),
      flood_(limits.floodLinesPerSecond) {
    socket_->setParent(this);
    connect(socket_, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
    connect(socket_, &QTcpSocket::bytesWritten, this, &Connection::feedSocket);
    connect(socket_, &QTcpSocket::disconnected, this, &Connection::onDisconnected,
            Qt::QueuedConnection);
    connect(socket_, &QTcpSocket::errorOccurred, this, &Connection::onDisconnected,
            Qt::QueuedConnection);
    slowReaderTimer_.setSingleShot(true);
    connect(&slowReaderTimer_, &QTimer::timeout, this, [this] {
        if (pendingOutput() > limits_.maxPendingOutput) {
            abort();
        }
    });
    clock_.start();
    // A TLS socket comes after its handshake, and lines sent right behind the handshake may
    // already wait in it, announced before anyone listened.
    if (socket_->bytesAvailable() > 0) {
        // Queued because nobody can have connected to lineReceived while the constructor is still
        // running.
        QMetaObject::invokeMethod(this, &Connection::onReadyRead, Qt::QueuedConnection);
    }
}

Connection::~Connection() = default;

QByteArray Connection::encodeLine(const QString& line) {
    QByteArray bytes = cp1252::encode(line);
    bytes.append('\n');
    return bytes;
}

qint64 Connection::pendingOutput() const {
    return queuedBytes_ + socket_->bytesToWrite();
}

void Connection::sendLine(const QString& line) {
    if (open_) {
        sendEncoded(encodeLine(line));
    }
}

// Takes bytes that already end in a line feed, as encodeLine makes them.
void Connection::sendEncoded(const QByteArray& bytes) {
    if (!open_) {
        return;
    }
    queue_.push_back(bytes);
    queuedBytes_ += bytes.size();
    feedSocket();
}

// The fill level is checked before a write, not after, so the buffer can pass the mark by one
// entry: with 65535 bytes waiting, a line of 100 is still written. While closing, the mark is
// ignored and the whole queue goes out.
void Connection::feedSocket() {
    while (!queue_.empty() && (closing_ || socket_->bytesToWrite() < kSocketFeedBytes)) {
        socket_->write(queue_.front());
        queuedBytes_ -= queue_.front().size();
        queue_.pop_front();
    }
    judgeBacklog();
}

// With the default limits, 9 MiB unsent aborts at once, 600 KiB starts the grace timer and a drop
// to 500 KiB stops it. A running timer is not restarted, or steady output would keep postponing
// the verdict.
void Connection::judgeBacklog() {
    if (!open_) {
        return;
    }
    const qint64 pending = pendingOutput();
    if (pending > limits_.maxQueuedOutput) {
        abort();
    } else if (pending <= limits_.maxPendingOutput) {
        slowReaderTimer_.stop();
    } else if (!slowReaderTimer_.isActive()) {
        // One burst can leave a fast reader far behind for a moment; only a backlog that
        // does not shrink below the limit for the whole grace time marks a slow reader.
        slowReaderTimer_.start(limits_.slowReaderGraceMs);
    }
}

void Connection::close() {
    if (!open_) {
        return;
    }
    // Both flags are set before feedSocket: closing_ lets it empty the queue, and open_ keeps
    // judgeBacklog from aborting over the bytes this moves.
    open_ = false;
    closing_ = true;
    slowReaderTimer_.stop();
    feedSocket();
    // Closes only after the socket has written its own buffer, so the queue must have been handed
    // over before.
    socket_->disconnectFromHost();
    QTimer::singleShot(kCloseGraceMs, this, [this] { socket_->abort(); });
    // A socket that is already unconnected emits no further disconnected signal, so finish() has
    // to be posted here.
    if (socket_->state() == QAbstractSocket::UnconnectedState) {
        QMetaObject::invokeMethod(this, &Connection::finish, Qt::QueuedConnection);
    }
}

// Throws away unsent output. As finish() is only posted, a caller in the middle of sendLine or a
// broadcast does not see closed() during its loop.
void Connection::abort() {
    open_ = false;
    slowReaderTimer_.stop();
    queue_.clear();
    queuedBytes_ = 0;
    socket_->abort();
    QMetaObject::invokeMethod(this, &Connection::finish, Qt::QueuedConnection);
}

void Connection::onDisconnected() {
    open_ = false;
    slowReaderTimer_.stop();
    finish();
}

void Connection::finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    emit closed();
}

bool Connection::admitLine() {
    switch (flood_.admit(clock_.elapsed())) {
        case FloodGate::Verdict::Pass: return true;
        case FloodGate::Verdict::DropWithNotice: sendLine(QString(code::kFlood)); return false;
        case FloodGate::Verdict::Drop: return false;
        case FloodGate::Verdict::CutOff: abort(); return false;
    }
    return false;
}

// After closing, input is still read but discarded. The loop checks open_ for every line because a
// receiver of lineReceived or the flood gate may end the connection midway. Complete lines from
// the framer are delivered before an overlong one leads to the abort.
void Connection::onReadyRead() {
    if (!open_) {
        socket_->readAll();
        return;
    }
    framer_.append(cp1252::decode(socket_->readAll()));
    QString line;
    while (open_ && framer_.next(line)) {
        if (admitLine()) {
            emit lineReceived(wire::cleanLine(line));
        }
    }
    if (framer_.droppedLines() > 0) {
        abort();
    }
}
