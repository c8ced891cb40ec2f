#pragma once

#include "protocol/lineframer.h"
#include "protocol/servermessage.h"

#include <QObject>
#include <QString>

class IChatSocket;
class TlsPolicy;
struct CertificateFacts;

// The client side of the chat protocol: one connection, its login handshake, the command set
// and the events of every server line. Lives as long as the program; the socket is handed in
// once and never replaced.
class clsQuorvix : public QObject {
    Q_OBJECT
public:
    explicit clsQuorvix(IChatSocket* socket, QObject* parent = nullptr);

    bool IsConnecting() const { return isConnecting_; }
    bool IsConnected() const { return isConnected_; }
    bool IsLoggedIn() const { return isLoggedIn_; }
    QString NickName() const { return nickName_; }
    QString PassWord() const { return passWord_; }
    // Where the last Login went, so that a lost session can be resumed there.
    QString ServerHost() const { return serverHost_; }
    qint32 ServerPort() const { return serverPort_; }
    qint32 UserId() const { return userId_; }
    QString SessionID() const { return sessionId_; }
    qint16 ServerLevel() const { return serverLevel_; }
    qint16 LoginStepCount() const { return loginStepCount_; }

    void Login(const QString& ServerHost, qint32 ServerPort, const QString& UserNickName,
               const QString& UserPassWord);
    void Logout();
    // The next logins speak TLS judged by `policy` (kept alive by the caller); nullptr: plain.
    void setTls(const TlsPolicy* policy);
    bool IsEncrypted() const;
    // The server has stopped answering though the socket looks open: the connection is
    // dropped and reported exactly as one that broke (ConnectionError with a time-out; during
    // the login, LoginError 1 as for a server that cannot be reached).
    void GiveUp(const QString& Reason);
    // Writes one line. Line feeds (and NULs) inside the text become blanks, so one call can
    // never put a second command on the wire.
    void SendData(const QString& Data);

    // Commands: each writes exactly one line.
    void JoinChannel(const QString& Channel);
    void LeaveChannel(const QString& Channel);
    void RequestChannelUserList(const QString& Channel);
    void HideChannel(const QString& Channel, qint16 Hide);
    void RequestBanList(const QString& Channel);
    void TalkInChannel(const QString& Channel, const QString& Text);
    void ChangeChannelUserLevel(const QString& Channel, const QString& User, qint16 NewLevel);
    void ChannelKickUser(const QString& Channel, const QString& User);
    void ChannelBanUser(const QString& Channel, const QString& User);
    void ChannelDeBanIP(const QString& Channel, const QString& IP);
    void ChannelMuteUser(const QString& Channel, const QString& User);
    void ChannelDeMuteUser(const QString& Channel, const QString& User);
    void PrivateMessage(const QString& User, const QString& Text);
    void ClientMessage(const QString& User, const QString& Text);
    void WhoIs(const QString& User, const QString& Tag);
    void IgnoreUser(const QString& User, const QString& Tag);
    void UnIgnoreUser(const QString& User, const QString& Tag);
    void RequestChannelList();
    void Echo(const QString& Text);
    void RequestServerInfo();
    void RequestServerTime();
    void RequestUserCount();
    void SetAway(qint16 mode);
    void ServerKickUser(const QString& User);
    void RequestFriendList();
    void AddFriend(const QString& User);
    void RemoveFriend(const QString& User);

signals:
    void LoginProgress(qint16 Progress, qint16 Max);
    void LoginError(qint16 Code);
    void ConnectionError(qint16 Number, const QString& Description);
    void LoggedIn();
    void LoggedOut();
    // Every event of the server, one typed value per line (servermessage.h); the event's name
    // is its type's, its arguments are the members in their declared order.
    void EventReceived(const ServerMessage& Event);
    void ServerLevelChanged(qint16 Level);
    void DataReceived(const QString& Data);
    void DataSent(const QString& Data);
    // The user asked to join a room, or sent an echo (a word lookup begins "w"): the answers
    // that follow were asked for. Raised after the line was written, with the text as sent.
    void JoinRequested(const QString& Channel);
    void EchoRequested(const QString& Text);
    // An encrypted login did not come about: the certificate was refused (ask the user), or
    // the server spoke no TLS. Neither is reported as LoginError or ConnectionError.
    void CertificateRefused(const CertificateFacts& Facts);
    void EncryptionFailed(const QString& Description);

private:
    void onConnected();
    void onClosed();
    void onError(qint16 number, const QString& description);
    void onDataArrived();
    void ParseLine(const QString& line);
    void dispatch(const ServerMessage& m);
    void dispatchHandshake(const ServerMessage& m);
    void onHello();
    void onChallenge(qint32 challenge);
    void onAccepted(const QString& nickName, qint32 userId);
    void onRefused(const QString& remainder);
    void dropConnection();
    // The line as SendData writes it; false when it would not be written (not connected).
    bool sendLine(const QString& Data, QString* sent);

    IChatSocket* socket_;
    static constexpr qsizetype kDecodeSlice = 16 * 1024;
    void takeText(QByteArrayView bytes);

    LineFramer framer_;
    QString decoded_;  // one slice of a read, its room used again
    bool parsing_ = false;
    bool isConnecting_ = false;
    bool isConnected_ = false;
    bool isLoggedIn_ = false;
    QString nickName_;
    QString passWord_;
    QString serverHost_;
    qint32 serverPort_ = 0;
    qint32 userId_ = 0;
    QString sessionId_;
    qint16 serverLevel_ = 0;
    qint16 loginStepCount_ = 4;
};
