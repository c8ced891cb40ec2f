/*
 * Stands in for a network connection with two byte buffers: serverSend fills pending_ for read()
 * to drain, and send() collects in sent_ what the test later inspects. Connecting stays pending
 * until the test calls acceptConnection().
 */
#include "support/fakechatsocket.h"

#include "platform/cp1252.h"

void FakeChatSocket::connectTo(const QString& host, qint32 port) {
    host_ = host;
    port_ = port;
    state_ = StateConnecting;
    ++connectCount;
}

void FakeChatSocket::close() {
    state_ = StateClosed;
    pending_.clear();
    ++closeCount;
}

void FakeChatSocket::send(const QByteArray& data) {
    sent_.append(data);
}

// May return less than maxSize, and an empty array once everything is read.
QByteArray FakeChatSocket::read(qint64 maxSize) {
    const QByteArray out = pending_.left(maxSize);
    pending_.remove(0, out.size());
    return out;
}

void FakeChatSocket::acceptConnection() {
    state_ = StateConnected;
    emit connected();
}

// The bytes are stored before the signal, so a slot can read them at once.
void FakeChatSocket::serverSend(const QByteArray& bytes) {
    pending_.append(bytes);
    emit dataArrived();
}

void FakeChatSocket::serverSendLine(const QString& line) {
    serverSend(cp1252::encode(line) + '\n');
}

void FakeChatSocket::serverClose() {
    state_ = StateClosed;
    emit closed();
}

void FakeChatSocket::serverError(qint16 number, const QString& description) {
    state_ = StateError;
    emit errorOccurred(number, description);
}

// For "a\nb" this gives just "a"; an empty buffer gives no lines.
QStringList FakeChatSocket::sentLines() const {
    QStringList lines = cp1252::decode(sent_).split(QLatin1Char('\n'));
    lines.removeLast();  // the text after the last line feed
    return lines;
}

QStringList FakeChatSocket::takeSentLines() {
    const QStringList lines = sentLines();
    sent_.clear();
    return lines;
}
