#pragma once

#include <QObject>

#include <functional>

class QTcpServer;

// Keeps a listener alive through failed accepts. When no file handle is left, accept fails
// and Qt pauses the listener for good; this resumes it after a pause, so the listener neither
// stays deaf after the shortage nor spins on a backlog it cannot take.
class AcceptRecovery : public QObject {
    Q_OBJECT

public:
    // Lives as a child of `server`; `onFailure` is told of every failed accept.
    static void watch(QTcpServer* server, int retryMs, std::function<void()> onFailure = {});

private:
    AcceptRecovery(QTcpServer* server, int retryMs, std::function<void()> onFailure);
    void onAcceptError();

    QTcpServer* server_;
    int retryMs_;
    std::function<void()> onFailure_;
    bool retryPending_ = false;
};
