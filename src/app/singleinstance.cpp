#include "app/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include <sys/file.h>

namespace {
constexpr char kRaiseRequest[] = "raise\n";
}

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent),
      lockPath_(QDir(folder).filePath(QStringLiteral("velmoraqx.lock"))),
      socketPath_(QDir(folder).filePath(QStringLiteral("velmoraqx.socket"))) {
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
}

SingleInstance::~SingleInstance() {
    server_.close();
}

bool SingleInstance::claim() {
    lock_ = std::make_unique<QLockFile>(lockPath_);
    // A lock whose process is gone counts as stale at once; a live one is never taken over.
    lock_->setStaleLockTime(0);
    bool locked = lock_->tryLock(0);
    if (!locked && lock_->error() == QLockFile::LockFailedError && holdsNoOwner()) {
        lock_->removeStaleLockFile();
        locked = lock_->tryLock(0);
    }
    if (!locked) {
        // No usable runtime folder: behave as the only client rather than refuse to start.
        const bool noFolder = lock_->error() != QLockFile::LockFailedError;
        lock_.reset();
        return noFolder;
    }
    listen();
    return true;
}

// A client killed between making its lock file and writing into it leaves a file that names
// nobody, which QLockFile never calls stale. A live owner holds a file lock on it from the
// moment it made it (before it writes), so a file that names nobody and that nobody holds is
// left over and may go.
bool SingleInstance::holdsNoOwner() const {
    qint64 pid = 0;
    QString host;
    QString app;
    if (lock_->getLockInfo(&pid, &host, &app)) {
        return false;
    }
    QFile file(lockPath_);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    if (::flock(file.handle(), LOCK_EX | LOCK_NB) != 0) {
        return false;
    }
    ::flock(file.handle(), LOCK_UN);
    return true;
}

void SingleInstance::listen() {
    // We hold the lock, so a socket file left here belongs to a client that is gone.
    QLocalServer::removeServer(socketPath_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.listen(socketPath_);
}

bool SingleInstance::askFirstToRaise(int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    socket.write(kRaiseRequest);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* peer = server_.nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            // Only the one fixed request is understood; anything else is read and dropped.
            const QByteArray data = peer->read(64);
            if (data.startsWith(QByteArray(kRaiseRequest))) {
                emit raiseRequested();
            }
            peer->disconnectFromServer();
        });
    }
}
