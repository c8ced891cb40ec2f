#pragma once

#include "chatserver.h"
#include "connection.h"
#include "nicklist.h"
#include "passwordworker.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

// Internal state of one connection, shared by the chat server's source files.
struct ChatServer::Peer {
    enum class Stage { Greeted, AwaitingPassword, CheckingPassword, AwaitingAnswer, LoggedIn };

    Connection* conn = nullptr;
    Stage stage = Stage::Greeted;
    QString nick;      // the accepted spelling
    QString sentNick;  // as the client wrote it; the challenge is computed from this
    QString clientName;
    QString clientVersion;
    qint64 accountId = 0;
    int userId = 0;
    int serverLevel = 0;
    qint32 challenge = 0;
    QString sessionId;
    bool away = false;
    NickList ignored;
    NickList friends;
    QElapsedTimer idle;
    QElapsedTimer heard;  // since the last line of any kind
    // Raised when the connection closes, so its queued password check is skipped.
    PasswordWorker::CancelFlag cancel = PasswordWorker::newCancelFlag();

    bool loggedIn() const { return stage == Stage::LoggedIn; }
};
