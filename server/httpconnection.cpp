/*
 * Serves one HTTP request per connection and then closes it. The stage moves from Head to Body to
 * Handling to Answered: onReadyRead collects bytes, readHead parses and checks the head, readBody
 * emits requestReady, and the receiver replies through respond(). Errors found while reading are
 * answered here and skip the handling. Two timers limit the time for receiving, and finished() is
 * emitted once when the socket is gone.
 */
#include "httpconnection.h"

#include <QRegularExpression>
#include <QTcpSocket>

namespace {
constexpr int kCloseGraceMs = 5000;

// An IPv4 client reached through a dual-stack listener is counted under its IPv4 address.
QHostAddress plainAddress(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

// Accepts the characters HTTP allows in a token, at least one of them. It checks both the method
// and the header names, so "Host : x" fails because of the blank before the colon.
bool isToken(const QByteArray& text) {
    static const QRegularExpression token(QStringLiteral("^[!#$%&'*+.^_`|~0-9A-Za-z-]+$"));
    return token.match(QString::fromLatin1(text)).hasMatch();
}

// Parses "Name: value" lines; false on a malformed line.
bool parseHeaders(const QList<QByteArray>& lines, HttpHeaders* headers) {
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        // Refuses a line without a colon and one with an empty name. A continuation line that
        // starts with a blank fails the token test.
        if (colon <= 0 || !isToken(line.left(colon))) {
            return false;
        }
        headers->append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    return true;
}
}  // namespace

// Names match in any case and the first match counts. A missing header and one with an empty value
// look the same to the caller.
QByteArray HttpRequest::header(const QByteArray& name) const {
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            return h.second;
        }
    }
    return QByteArray();
}

QByteArray httpReason(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 411: return "Length Required";
        case 413: return "Payload Too Large";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        // Keeps the status line complete for codes not listed here.
        default: return "Status";
    }
}

// The deadline limits a whole phase, while the idle timer starts anew with each arrival; a client
// sending single bytes keeps the second one quiet but still meets the first. Finish is queued so
// that finished() is not emitted from inside a socket call made here.
HttpConnection::HttpConnection(QTcpSocket* socket, const Limits& limits, QObject* parent)
    : QObject(parent),
      socket_(socket),
      limits_(limits),
      peer_(plainAddress(socket->peerAddress())) {
    socket_->setParent(this);
    request_.peer = peer_;
    connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(socket_, &QTcpSocket::disconnected, this, &HttpConnection::finish,
            Qt::QueuedConnection);
    connect(socket_, &QTcpSocket::errorOccurred, this, &HttpConnection::finish,
            Qt::QueuedConnection);
    deadline_.setSingleShot(true);
    idle_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &HttpConnection::onTimeout);
    connect(&idle_, &QTimer::timeout, this, &HttpConnection::onTimeout);
    deadline_.start(limits_.headerTimeoutMs);
    idle_.start(limits_.idleTimeoutMs);
}

void HttpConnection::onTimeout() {
    // Only a request still being received can time out; there is no limit here on how long
    // handling takes.
    if (stage_ == Stage::Head || stage_ == Stage::Body) {
        respondWithError(408);
    }
}

void HttpConnection::onReadyRead() {
    if (stage_ != Stage::Head && stage_ != Stage::Body) {
        socket_->readAll();  // nothing more is read once the request is complete
        return;
    }
    idle_.start(limits_.idleTimeoutMs);
    if (stage_ == Stage::Head) {
        // One byte more than a head may take, so that an overlong head shows itself.
        buffer_ += socket_->read(limits_.maxHeaderBytes + 5 - buffer_.size());
        // False means either that more bytes are needed or that an error was already answered; in
        // both cases there is nothing more to do now.
        if (!readHead()) {
            return;
        }
    }
    // The read for the head may already have brought part of the body, so only the missing bytes
    // are fetched. With no body, readBody completes the request at once.
    if (buffer_.size() < bodyLength_) {
        buffer_ += socket_->read(bodyLength_ - buffer_.size());
    }
    readBody();
}

// Returns true only after the head was accepted and the stage moved to Body. Until the head is
// complete it changes nothing but leading empty lines, so it can run again on each arrival.
bool HttpConnection::readHead() {
    // Empty lines before the request line are allowed and skipped.
    while (buffer_.startsWith("\r\n") || buffer_.startsWith('\n')) {
        buffer_.remove(0, buffer_.startsWith('\n') ? 1 : 2);
    }
    // The head ends at the first blank line, written with CR LF or with bare line feeds.
    qsizetype end = buffer_.indexOf("\r\n\r\n");
    qsizetype skip = 4;
    const qsizetype bare = buffer_.indexOf("\n\n");
    // The earlier of the two endings wins. In "GET / HTTP/1.1\n\nx\r\n\r\n" the bare one at 14
    // ends the head, and the later blank line belongs to what follows.
    if (bare >= 0 && (end < 0 || bare < end)) {
        end = bare;
        skip = 2;
    }
    // The second case catches a head that has outgrown the limit without an end in sight, so an
    // incomplete head never waits with more bytes than allowed.
    if (end > limits_.maxHeaderBytes || (end < 0 && buffer_.size() > limits_.maxHeaderBytes)) {
        respondWithError(431);
        return false;
    }
    if (end < 0) {
        return false;  // the head is not complete yet
    }
    QList<QByteArray> lines = buffer_.left(end).replace("\r\n", "\n").split('\n');
    buffer_.remove(0, end + skip);
    const QList<QByteArray> requestLine = lines.takeFirst().split(' ');
    // The request line must have exactly three parts with single blanks between them; a double
    // blank makes a fourth, empty part and gives 400. Any HTTP/1.x version passes.
    if (requestLine.size() != 3 || !isToken(requestLine.at(0)) || requestLine.at(1).isEmpty() ||
        !requestLine.at(2).startsWith("HTTP/1.") || !parseHeaders(lines, &request_.headers)) {
        respondWithError(400);
        return false;
    }
    request_.method = requestLine.at(0);
    request_.target = requestLine.at(1);
    if (!request_.header("Transfer-Encoding").isEmpty()) {
        respondWithError(411);  // bodies must come with their length
        return false;
    }
    const QByteArray length = request_.header("Content-Length");
    bool ok = true;
    // A missing length means no body. Text that is not a number or overflows 64 bits clears ok,
    // while "-5" parses and needs the test for negative values.
    bodyLength_ = length.isEmpty() ? 0 : length.toLongLong(&ok);
    if (!ok || bodyLength_ < 0) {
        respondWithError(400);
        return false;
    }
    // Checked before the rest of the body is read, so a request that is too large is refused on
    // its announced length alone.
    if (bodyLength_ > limits_.maxBodyBytes) {
        respondWithError(413);
        return false;
    }
    stage_ = Stage::Body;
    // Replaces the header deadline, giving the body its own time.
    deadline_.start(limits_.bodyTimeoutMs);
    return true;
}

void HttpConnection::readBody() {
    if (buffer_.size() < bodyLength_) {
        return;
    }
    // Bytes beyond the announced length are dropped, as the connection closes after one answer.
    request_.body = buffer_.left(bodyLength_);
    buffer_.clear();
    // Stage and timers are settled before the signal, because a directly connected receiver may
    // call respond() while it is being emitted.
    stage_ = Stage::Handling;
    deadline_.stop();
    idle_.stop();
    emit requestReady(request_);
}

// The first answer wins and later calls do nothing. Without withBody, Content-Length still gives
// the size of the body, as a reply to HEAD needs.
void HttpConnection::respond(int status, const QByteArray& contentType, const QByteArray& body,
                             bool withBody, const HttpHeaders& extraHeaders) {
    if (stage_ == Stage::Answered) {
        return;
    }
    stage_ = Stage::Answered;
    deadline_.stop();
    idle_.stop();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + httpReason(status) +
                      "\r\nContent-Type: " + contentType +
                      "\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n";
    // Extra headers are written as given, so their names and values must contain no line breaks.
    for (const auto& h : extraHeaders) {
        head += h.first + ": " + h.second + "\r\n";
    }
    socket_->write(head + "\r\n");
    if (withBody) {
        socket_->write(body);
    }
    // The socket closes once the written answer has gone out.
    socket_->disconnectFromHost();
    // A client that does not take its answer is cut off.
    QTimer::singleShot(kCloseGraceMs, this, [this] { socket_->abort(); });
    // An unconnected socket will not emit disconnected again, so finish() is posted by hand.
    if (socket_->state() == QAbstractSocket::UnconnectedState) {
        QMetaObject::invokeMethod(this, &HttpConnection::finish, Qt::QueuedConnection);
    }
}

void HttpConnection::respondWithError(int status) {
    respond(status, "text/plain; charset=utf-8",
            QByteArray::number(status) + ' ' + httpReason(status) + '\n');
}

// Reached from a disconnect, an error or respond(), possibly more than once. Setting the stage to
// Answered turns a reply that comes after the client has left into a no-op.
void HttpConnection::finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    stage_ = Stage::Answered;
    deadline_.stop();
    idle_.stop();
    emit finished();
}
