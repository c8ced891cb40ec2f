/*
 * Builds the outgoing command lines: a short code, then the target and arguments in a fixed order.
 * JoinChannel and Echo go through sendLine, because they need its result and the text it reports
 * as sent before they raise a signal. The other commands hand the finished line to SendData and
 * report nothing back. Lines about a room start with "+" or "*", lines to a user with "-", and
 * friend commands with ":".
 */
#include "protocol/clsquorvix.h"

// Each command is its code, the arguments as they are and fixed separators; no escaping.

namespace {
// Puts the target between its code and a fixed tail. The user commands pass a user name as the
// channel: '-', "anna" and "#G#" give "-anna#G#", ready for the text.
QString room(QChar code, const QString& channel, const char* rest) {
    return QString(code) + channel + QLatin1String(rest);
}
}  // namespace

void clsQuorvix::JoinChannel(const QString& Channel) {
    QString sent;
    // A "#" in the name makes the line another command than a join.
    if (sendLine(room('+', Channel, "#a"), &sent) && !Channel.isEmpty() &&
        !Channel.contains(QLatin1Char('#'))) {
        // The name comes from the line as sendLine wrote it back, not from the argument.
        // "+lobby#a" has 8 characters, so mid(1, 5) drops the "+" and the closing "#a" and leaves
        // "lobby".
        emit JoinRequested(sent.mid(1, sent.size() - 3));
    }
}

void clsQuorvix::LeaveChannel(const QString& Channel) {
    SendData(room('+', Channel, "#A"));
}

void clsQuorvix::RequestChannelUserList(const QString& Channel) {
    SendData(room('+', Channel, "#j"));
}

void clsQuorvix::HideChannel(const QString& Channel, qint16 Hide) {
    // Only -1 asks for hiding; 0, 1 and other values send "#c#0".
    SendData(room('+', Channel, Hide == -1 ? "#c#1" : "#c#0"));
}

void clsQuorvix::RequestBanList(const QString& Channel) {
    SendData(room('+', Channel, "#b"));
}

void clsQuorvix::TalkInChannel(const QString& Channel, const QString& Text) {
    SendData(room('*', Channel, "#G#") + Text);
}

void clsQuorvix::ChangeChannelUserLevel(const QString& Channel, const QString& User,
                                        qint16 NewLevel) {
    // The level goes last as a decimal number, for example "*lobby#o#anna#3".
    SendData(room('*', Channel, "#o#") + User + QLatin1Char('#') + QString::number(NewLevel));
}

void clsQuorvix::ChannelKickUser(const QString& Channel, const QString& User) {
    SendData(room('*', Channel, "#B#") + User);
}

void clsQuorvix::ChannelBanUser(const QString& Channel, const QString& User) {
    SendData(room('*', Channel, "#D#") + User);
}

void clsQuorvix::ChannelDeBanIP(const QString& Channel, const QString& IP) {
    SendData(room('*', Channel, "#d#") + IP);
}

void clsQuorvix::ChannelMuteUser(const QString& Channel, const QString& User) {
    SendData(room('*', Channel, "#M#") + User);
}

void clsQuorvix::ChannelDeMuteUser(const QString& Channel, const QString& User) {
    SendData(room('*', Channel, "#m#") + User);
}

void clsQuorvix::PrivateMessage(const QString& User, const QString& Text) {
    SendData(room('-', User, "#G#") + Text);
}

void clsQuorvix::ClientMessage(const QString& User, const QString& Text) {
    SendData(room('-', User, "#X#") + Text);
}

void clsQuorvix::WhoIs(const QString& User, const QString& Tag) {
    // The tag sits in the third "#" field, the same place where parseWhois reads it in the answer.
    SendData(room('-', User, "#k#") + Tag);
}

void clsQuorvix::IgnoreUser(const QString& User, const QString& Tag) {
    SendData(room('-', User, "#W#") + Tag);
}

void clsQuorvix::UnIgnoreUser(const QString& User, const QString& Tag) {
    SendData(room('-', User, "#O#") + Tag);
}

void clsQuorvix::RequestChannelList() {
    SendData(QStringLiteral("l"));
}

void clsQuorvix::Echo(const QString& Text) {
    QString sent;
    if (sendLine(QLatin1Char('J') + Text, &sent)) {
        // Raised only after a successful send; mid(1) takes the "J" off again.
        emit EchoRequested(sent.mid(1));
    }
}

void clsQuorvix::RequestServerInfo() {
    SendData(QStringLiteral("p"));
}

void clsQuorvix::RequestServerTime() {
    SendData(QStringLiteral("t"));
}

void clsQuorvix::RequestUserCount() {
    SendData(QStringLiteral("s"));
}

void clsQuorvix::SetAway(qint16 mode) {
    // As in HideChannel, -1 is the "on" value; other numbers send "U".
    SendData(mode == -1 ? QStringLiteral("u") : QStringLiteral("U"));
}

void clsQuorvix::ServerKickUser(const QString& User) {
    SendData(QStringLiteral("$a") + User);
}

void clsQuorvix::RequestFriendList() {
    SendData(QStringLiteral(":a"));
}

void clsQuorvix::AddFriend(const QString& User) {
    SendData(QStringLiteral(":f") + User);
}

void clsQuorvix::RemoveFriend(const QString& User) {
    SendData(QStringLiteral(":g") + User);
}
