#include "acceptrecovery.h"

#include <QTcpServer>
#include <QTimer>

void AcceptRecovery::watch(QTcpServer* server, int retryMs, std::function<void()> onFailure) {
    new AcceptRecovery(server, retryMs, std::move(onFailure));
}

AcceptRecovery::AcceptRecovery(QTcpServer* server, int retryMs, std::function<void()> onFailure)
    : QObject(server),
      server_(server),
      retryMs_(qMax(1, retryMs)),
      onFailure_(std::move(onFailure)) {
    connect(server_, &QTcpServer::acceptError, this, &AcceptRecovery::onAcceptError);
}

void AcceptRecovery::onAcceptError() {
    if (onFailure_) {
        onFailure_();
    }
    // Qt pauses on most errors but not on all; pausing here as well makes sure the failed
    // connection, still waiting in the backlog, is not retried at once in a tight loop.
    server_->pauseAccepting();
    if (retryPending_) {
        return;
    }
    retryPending_ = true;
    QTimer::singleShot(retryMs_, this, [this] {
        retryPending_ = false;
        server_->resumeAccepting();
    });
}
