#pragma once

#include "protocol/lineframer.h"
#include "protocol/servermessage.h"

#include <QObject>
#include <QString>

class IChatSocket;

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
    void FloodprotectionTriggered();
    void ChannelJoined(const QString& Channel, const QString& User);
    void ChannelLeft(const QString& Channel, const QString& User);
    void ChannelHidden(const QString& Channel, const QString& User, bool Hidden);
    void ChannelUserLevelChanged(const QString& Channel, const QString& ChangedUser,
                                 const QString& Operator, qint16 NewUserLevel);
    void ChannelKicked(const QString& Channel, const QString& KickedUser, const QString& Operator);
    void ChannelMuted(const QString& Channel, const QString& MutedUser, const QString& Operator);
    void ChannelDeMuted(const QString& Channel, const QString& DemutedUser,
                        const QString& Operator);
    void ChannelBanned(const QString& Channel, const QString& BannedUser, const QString& Operator,
                       const QString& IPAdress);
    void ChannelIPDebanned(const QString& Channel, const QString& IP, const QString& Operator);
    void ChannelMessage(const QString& Channel, const QString& User, const QString& Text);
    void ChannelJoinFailed(const QString& Channel, qint16 Code);
    void ChannelJoinUserList(const QString& Channel, qint16 UserCount, const QString& UserList);
    void ChannelJoinInformation(const QString& Channel, const QString& Topic,
                                const QString& HomePage);
    void ChannelUserList(const QString& Channel, qint16 UserCount, const QString& UserList);
    void BanList(const QString& Channel, const QString& List);
    void NotInChannel(const QString& Channel);
    void UserIsOffline(const QString& User, const QString& Source);
    void UserIsAway(const QString& User, const QString& Source);
    void PrivateMessageReceived(const QString& User, const QString& Text);
    void PrivateMessageDelivered(const QString& User, const QString& Text);
    void WhoIsInfo(const QString& User, const QString& Tag, const QString& IPAdress, qint32 Idle,
                   const QString& Client, bool Away, bool Registered, qint16 ServerLevel,
                   bool IsIgnored, bool IgnoresYou, const QString& Channels);
    void UserIgnored(const QString& User, const QString& Tag);
    void UserUnIgnored(const QString& User, const QString& Tag);
    void ChannelList(const QString& Channels);
    // The server's echo of an "J" line (the command of the same name sends one).
    void EchoReceived(const QString& Text);
    void ServerInfo(const QString& Text);
    void ServerTime(qint32 timestamp);
    void UserCount(qint32 Users);
    void SrvKicked(const QString& Operator, qint16 Level);
    void ImportantMessage(const QString& User, const QString& Message);
    void FriendsList(const QString& List);
    void FriendLoggedIn(const QString& User);
    void FriendLoggedOut(const QString& User);
    void ServerLevelChanged(qint16 Level);
    void DataReceived(const QString& Data);
    void DataSent(const QString& Data);
    // The user asked to join a room, or sent an echo (a word lookup begins "w"): the answers
    // that follow were asked for. Raised after the line was written, with the text as sent.
    void JoinRequested(const QString& Channel);
    void EchoRequested(const QString& Text);

private:
    void onConnected();
    void onClosed();
    void onError(qint16 number, const QString& description);
    void onDataArrived();
    void ParseLine(const QString& line);
    void dispatch(const ServerMessage& m);
    void dispatchHandshake(const ServerMessage& m);
    void dispatchRoomEvent(const ServerMessage& m);
    void dispatchUserEvent(const ServerMessage& m);
    void dispatchServerEvent(const ServerMessage& m);
    void onHello();
    void onChallenge(qint32 challenge);
    void onAccepted(const QString& nickName, qint32 userId);
    void onRefused(const QString& remainder);
    void dropConnection();
    // The line as SendData writes it; false when it would not be written (not connected).
    bool sendLine(const QString& Data, QString* sent);

    IChatSocket* socket_;
    LineFramer framer_;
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
