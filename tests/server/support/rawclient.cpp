/*
 * Drives one socket from the test's own thread: readyRead fills buffer_, readAvailable cuts it
 * into lines_, and the waiting methods run the event loop until lines_ holds what they want. Lines
 * are consumed as they are looked at, so each is seen by one call only. login plays the handshake
 * on top of these calls and must come first on a connection, because it waits for the server's
 * greeting.
 */
#include "rawclient.h"

#include "pump.h"

#include "buildsettings.h"
#include "platform/cp1252.h"

#include <QSslSocket>

#include <cmath>

RawClient::RawClient(quint16 port, const QHostAddress& from)
    : socket_(std::make_unique<QTcpSocket>()) {
    QObject::connect(socket_.get(), &QTcpSocket::readyRead, [this] { readAvailable(); });
    if (!from.isNull()) {
        // Binding has to precede connectToHost, which would otherwise let the system choose the
        // local address.
        socket_->bind(from);
    }
    socket_->connectToHost(QHostAddress::LocalHost, port);
    waitForTheAttempt();
}

RawClient::RawClient(quint16 port, const QSslConfiguration& tls, const QString& peerName,
                     const QList<QSslError>& accepted)
    : socket_(std::make_unique<QSslSocket>()) {
    auto* ssl = static_cast<QSslSocket*>(socket_.get());
    QObject::connect(ssl, &QTcpSocket::readyRead, [this] { readAvailable(); });
    QObject::connect(ssl, &QSslSocket::sslErrors, [this](const QList<QSslError>& errors) {
        for (const QSslError& e : errors) {
            sslErrors << e.error();
        }
    });
    ssl->setSslConfiguration(tls);
    // Set before connecting, so that the handshake already knows which errors to pass over. With
    // peer verification on, an error outside the list still ends it.
    ssl->ignoreSslErrors(accepted);
    ssl->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port, peerName);
    // A connected state is not enough here, as TCP is up before TLS is. The unconnected state ends
    // the wait early after a failed handshake.
    pumpUntil(
        [ssl] { return ssl->isEncrypted() || ssl->state() == QAbstractSocket::UnconnectedState; },
        kWaitMs);
}

// A refused client may be closed again before this returns; either way the attempt is over.
void RawClient::waitForTheAttempt() {
    pumpUntil(
        [this] {
            const auto state = socket_->state();
            return state != QAbstractSocket::HostLookupState &&
                   state != QAbstractSocket::ConnectingState;
        },
        kWaitMs);
}

bool RawClient::isEncrypted() const {
    const auto* ssl = qobject_cast<const QSslSocket*>(socket_.get());
    return ssl != nullptr && ssl->isEncrypted();
}

void RawClient::send(const QString& line) {
    sendRaw(cp1252::encode(line) + '\n');
}

void RawClient::sendRaw(const QByteArray& bytes) {
    socket_->write(bytes);
    socket_->flush();
}

// TCP may split or join lines at will: from "ab\ncd" the line "ab" is queued, and "cd" stays in
// buffer_ until its line feed arrives.
void RawClient::readAvailable() {
    buffer_.append(socket_->readAll());
    qsizetype lf;
    while ((lf = buffer_.indexOf('\n')) >= 0) {
        lines_ << cp1252::decode(QByteArrayView(buffer_).first(lf));
        buffer_.remove(0, lf + 1);
    }
}

std::optional<QString> RawClient::next(int timeoutMs) {
    if (!pumpUntil([this] { return !lines_.isEmpty(); }, timeoutMs)) {
        return std::nullopt;
    }
    return lines_.takeFirst();
}

// Stops at the first match, so lines behind it stay queued for the next call. After a timeout the
// lines that came in meanwhile are gone.
std::optional<QString> RawClient::waitFor(const std::function<bool(const QString&)>& match,
                                          int timeoutMs) {
    std::optional<QString> found;
    pumpUntil(
        [&] {
            while (!lines_.isEmpty()) {
                const QString line = lines_.takeFirst();
                if (match(line)) {
                    found = line;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

std::optional<QString> RawClient::waitForPrefix(const QString& prefix, int timeoutMs) {
    return waitFor([&prefix](const QString& line) { return line.startsWith(prefix); }, timeoutMs);
}

QStringList RawClient::drain(int timeoutMs) {
    // The counter gives each call its own marker, Jsync-1, then Jsync-2, so a late echo of a
    // timed-out call cannot end this one.
    const QString marker = QStringLiteral("Jsync-%1").arg(++echoCounter_);
    send(marker);
    QStringList before;
    waitFor(
        [&](const QString& line) {
            if (line == marker) {
                return true;
            }
            before << line;
            return false;
        },
        timeoutMs);
    // After a timeout this holds the lines collected so far, and the caller cannot tell that from
    // a complete answer.
    return before;
}

bool RawClient::waitForDisconnect(int timeoutMs) {
    return pumpUntil([this] { return socket_->state() == QAbstractSocket::UnconnectedState; },
                     timeoutMs);
}

void RawClient::stopReading() {
    QObject::disconnect(socket_.get(), &QTcpSocket::readyRead, nullptr, nullptr);
    // Qt then holds at most one unread byte itself and leaves the rest to the kernel. A size of 0
    // would mean no limit.
    socket_->setReadBufferSize(1);
    socket_->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
}

QString challengeAnswer(qint32 n, const QString& nick) {
    const double k = buildsettings::kChallengeMultiplier;
    // The nick must not be empty, since its length is a divisor. Converting n to double before
    // fabs keeps the smallest qint32 from overflowing. With a multiplier of 7, n = -1000 and a
    // nick of 4 letters give 1000 / 28 = 35.7, so 35 goes into the exclusive-or.
    const double quotient = std::fabs(double(n)) / (double(nick.size()) * k);
    const auto whole = static_cast<qint32>(std::trunc(quotient));
    return QStringLiteral(">%1#%2")
        .arg(buildsettings::kChallengeMultiplier)
        .arg(whole ^ buildsettings::kChallengeMask);
}

// Answers whatever the server asks, in whatever order, until a ")" or "]" line decides. After a
// refusal or a timeout acceptanceLine, sessionId and the two lines after it keep their earlier
// values.
QString RawClient::login(const QString& nick, const QString& password,
                         bool answerChallengeWrongly) {
    handshakeLines.clear();
    if (!waitForPrefix(QStringLiteral("&"), kWaitMs)) {
        return QStringLiteral("(no greeting)");
    }
    send(QStringLiteral("AVelmora 0.5.0a"));
    send(QStringLiteral("BVelmoraQX (Win32)"));
    send(QLatin1Char(']') + nick);
    for (;;) {
        // The time limit counts anew for each line, not for the handshake as a whole.
        const std::optional<QString> line = next(kWaitMs);
        if (!line) {
            return QStringLiteral("(timeout)");
        }
        handshakeLines << *line;
        if (*line == QLatin1String("c")) {
            send(QLatin1Char(')') + password);
        } else if (line->startsWith(QLatin1Char('@'))) {
            const qint32 n = line->mid(1).toInt();
            send(answerChallengeWrongly ? QStringLiteral(">1#1") : challengeAnswer(n, nick));
        } else if (line->startsWith(QLatin1Char(')'))) {
            return line->mid(1);
        } else if (line->startsWith(QLatin1Char(']'))) {
            acceptanceLine = *line;
            break;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const std::optional<QString> line = next(kWaitMs);
        if (!line) {
            return QStringLiteral("(missing line after acceptance)");
        }
        handshakeLines << *line;
    }
    // The three lines after the acceptance are told apart by position alone: with six handshake
    // lines they are entries 3, 4 and 5. Only the first loses its leading code character.
    sessionId = handshakeLines.value(handshakeLines.size() - 3).mid(1);
    serverLevelLine = handshakeLines.value(handshakeLines.size() - 2);
    friendsLine = handshakeLines.value(handshakeLines.size() - 1);
    return QString();
}
