#pragma once

#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>

#include <functional>

// A TCP listener that keeps working through a shortage of file handles. QTcpServer cannot be
// trusted with that: once one of its accepts has found the backlog empty, its socket engine
// keeps that "temporary" error for good, so a later accept that fails for want of handles is
// taken for temporary as well. acceptError never comes, and the listener, whose backlog stays
// readable, spins on accept for as long as the shortage lasts. This one accepts by itself,
// pauses after a failed accept and tries again after a while, so it neither spins during the
// shortage nor stays deaf after it.
class Listener : public QTcpServer {
    Q_OBJECT

public:
    // `onFailure` is told of every failed accept; the next try comes `retryMs` later.
    Listener(int retryMs, std::function<void()> onFailure, QObject* parent);

    // Listens like QTcpServer::listen and takes the accepting over from it.
    bool open(const QHostAddress& address, quint16 port);
    QTcpSocket* nextPendingConnection() override;

private:
    void acceptPending();
    void pauseAfterFailure();

    std::function<void()> onFailure_;
    QSocketNotifier notifier_{QSocketNotifier::Read};
    QTimer retry_;
};
