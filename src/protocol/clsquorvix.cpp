#include "protocol/clsquorvix.h"

#include "buildsettings.h"
#include "platform/chatsocket.h"
#include "platform/cp1252.h"
#include "protocol/challenge.h"

#include <vector>

clsQuorvix::clsQuorvix(IChatSocket* socket, QObject* parent) : QObject(parent), socket_(socket) {
    connect(socket_, &IChatSocket::connected, this, &clsQuorvix::onConnected);
    connect(socket_, &IChatSocket::closed, this, &clsQuorvix::onClosed);
    connect(socket_, &IChatSocket::errorOccurred, this, &clsQuorvix::onError);
    connect(socket_, &IChatSocket::dataArrived, this, &clsQuorvix::onDataArrived);
    connect(socket_, &IChatSocket::certificateRefused, this, &clsQuorvix::CertificateRefused);
}

void clsQuorvix::Login(const QString& ServerHost, qint32 ServerPort, const QString& UserNickName,
                       const QString& UserPassWord) {
    isConnecting_ = true;
    isConnected_ = false;
    isLoggedIn_ = false;
    nickName_ = UserNickName;
    passWord_ = UserPassWord;
    serverHost_ = ServerHost;
    serverPort_ = ServerPort;
    loginStepCount_ = UserPassWord.isEmpty() ? 4 : 5;
    socket_->close();
    emit LoginProgress(0, loginStepCount_);
    socket_->connectTo(ServerHost, ServerPort);
}

void clsQuorvix::Logout() {
    SendData(QStringLiteral("e"));
    socket_->close();
    isConnected_ = false;
    isConnecting_ = false;
    isLoggedIn_ = false;
    emit LoggedOut();
}

void clsQuorvix::GiveUp(const QString& Reason) {
    if (!isConnected_ && !isConnecting_) {
        return;
    }
    onError(IChatSocket::kErrorTimedOut, Reason);
}

void clsQuorvix::SendData(const QString& Data) {
    QString sent;
    sendLine(Data, &sent);
}

bool clsQuorvix::sendLine(const QString& Data, QString* sent) {
    if (socket_->state() != IChatSocket::StateConnected) {
        return false;
    }
    QString line = Data;
    for (QChar& c : line) {
        if (c == QLatin1Char('\n') || c == QChar(0)) {
            c = QLatin1Char(' ');
        }
    }
    QByteArray bytes = cp1252::encode(line);
    bytes.append('\n');
    socket_->send(bytes);
    emit DataSent(line);
    *sent = line;
    return true;
}

void clsQuorvix::onConnected() {
    isLoggedIn_ = false;
    isConnected_ = true;
    emit LoginProgress(1, loginStepCount_);
}

// Flags are cleared and the socket closed before the event is raised: a handler that shows a
// message box lets further socket notifications run, and they must find the login over.
void clsQuorvix::dropConnection() {
    isConnected_ = false;
    isLoggedIn_ = false;
    isConnecting_ = false;
    socket_->close();
}

void clsQuorvix::onClosed() {
    const bool wasConnecting = isConnecting_;
    dropConnection();
    if (wasConnecting) {
        emit LoginError(1);
    } else {
        emit ConnectionError(0, QString());
    }
}

void clsQuorvix::setTls(const TlsPolicy* policy) {
    socket_->setTls(policy);
}

bool clsQuorvix::IsEncrypted() const {
    return socket_->isEncrypted();
}

void clsQuorvix::onError(qint16 number, const QString& description) {
    const bool wasConnecting = isConnecting_;
    dropConnection();
    if (number == IChatSocket::kErrorCertificate) {
        return;  // CertificateRefused told it
    }
    if (number == IChatSocket::kErrorTls) {
        emit EncryptionFailed(description);
        return;
    }
    if (wasConnecting) {
        emit LoginError(1);
    } else {
        emit ConnectionError(number, description);
    }
}

// What arrived can be megabytes; it is taken, decoded and framed a slice at a time into
// strings that keep their room, so a flood costs no large allocation and no room held after
// it. A handler that closes the connection ends the reading.
void clsQuorvix::onDataArrived() {
    for (QByteArray bytes = socket_->read(kDecodeSlice); !bytes.isEmpty();
         bytes = socket_->read(kDecodeSlice)) {
        takeText(bytes);
    }
}

void clsQuorvix::takeText(QByteArrayView bytes) {
    decoded_.resize(bytes.size());
    cp1252::decodeInto(bytes, reinterpret_cast<char16_t*>(decoded_.data()));
    framer_.append(decoded_);
    if (parsing_) {
        // A handler of the line being parsed runs a nested event loop; the loop below takes
        // the new lines once that handler has returned.
        return;
    }
    parsing_ = true;
    QString line;
    while (framer_.next(line)) {
        ParseLine(line);
    }
    parsing_ = false;
}

void clsQuorvix::ParseLine(const QString& line) {
    emit DataReceived(line);
    dispatch(parseServerLine(line));
}

void clsQuorvix::onHello() {
    SendData(QStringLiteral("AVelmora ") + QLatin1String(buildsettings::kVersionText));
    SendData(QStringLiteral("BVelmoraQX (Win32)"));
    SendData(QStringLiteral("]") + nickName_);
    emit LoginProgress(2, loginStepCount_);
}

void clsQuorvix::onChallenge(qint32 challenge) {
    const auto answer =
        challengeAnswer(challenge, nickName_.size(), buildsettings::kChallengeMultiplier,
                        buildsettings::kChallengeMask);
    if (!answer) {
        return;
    }
    SendData(*answer);
    emit LoginProgress(passWord_.isEmpty() ? 3 : 4, loginStepCount_);
}

void clsQuorvix::onAccepted(const QString& nickName, qint32 userId) {
    isLoggedIn_ = true;
    isConnecting_ = false;
    emit LoginProgress(loginStepCount_, loginStepCount_);
    nickName_ = nickName;
    userId_ = userId;
    emit LoggedIn();
}

void clsQuorvix::onRefused(const QString& remainder) {
    const auto begins = [&remainder](char c) { return remainder.startsWith(QLatin1Char(c)); };
    if (begins('3')) {
        // The server asks us to come again: same place, same credentials, no error.
        Login(socket_->remoteHost(), socket_->remotePort(), nickName_, passWord_);
        return;
    }
    std::vector<qint16> codes;
    if (begins('0')) codes.push_back(2);
    if (begins('1')) codes.push_back(3);
    if (begins('2')) codes.push_back(4);
    if (remainder == QLatin1String("U")) codes.push_back(5);
    if (remainder == QLatin1String("D")) codes.push_back(6);
    if (remainder == QLatin1String("x")) codes.push_back(7);
    if (remainder == QLatin1String("c")) codes.push_back(8);
    if (codes.empty()) {
        // An unknown refusal still ends the login; without an error the login window would
        // wait for an answer that never comes.
        codes.push_back(1);
    }
    dropConnection();
    for (qint16 code : codes) {
        emit LoginError(code);
    }
}

void clsQuorvix::dispatchHandshake(const ServerMessage& m) {
    // Handshake lines mean something only while a login is under way; a server that sends
    // them later cannot restart or refuse a session that is already running.
    if (!isConnecting_) {
        return;
    }
    if (std::holds_alternative<srv::HandshakeHello>(m)) {
        onHello();
    } else if (std::holds_alternative<srv::PasswordRequested>(m)) {
        SendData(QStringLiteral(")") + passWord_);
        emit LoginProgress(3, loginStepCount_);
    } else if (const auto* challenge = std::get_if<srv::Challenge>(&m)) {
        onChallenge(challenge->Value);
    } else if (const auto* accepted = std::get_if<srv::LoginAccepted>(&m)) {
        onAccepted(accepted->NickName, accepted->UserId);
    } else if (const auto* refused = std::get_if<srv::LoginRefused>(&m)) {
        onRefused(refused->Remainder);
    }
}

void clsQuorvix::dispatch(const ServerMessage& m) {
    if (isServerEvent(m)) {
        emit EventReceived(m);
    } else if (const auto* session = std::get_if<srv::SessionId>(&m)) {
        sessionId_ = session->Id;
    } else if (const auto* level = std::get_if<srv::ServerLevel>(&m)) {
        serverLevel_ = level->Level;
        emit ServerLevelChanged(serverLevel_);
    } else {
        dispatchHandshake(m);
    }
}
