#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

// Lets a few requests to one service run at a time and queues the rest in order. A request
// belongs to an owner object: the owner says when its request has ended, and an owner that is
// destroyed before its turn never starts its request (or frees its place when it was running).
class RequestGate : public QObject {
    Q_OBJECT
public:
    explicit RequestGate(int maxRunning, QObject* parent = nullptr);

    // start() runs now when fewer than maxRunning requests run, else when one of them ends.
    // A second request of the same owner replaces its first, running or waiting.
    void enqueue(QObject* owner, std::function<void()> start);
    // The owner's request has ended; the next waiting one starts.
    void finished(QObject* owner);

    int running() const { return int(running_.size()); }
    int waiting() const { return int(waiting_.size()); }

private:
    struct Waiting {
        QObject* owner;
        std::function<void()> start;
    };
    void forget(QObject* owner);
    void startNext();

    int maxRunning_;
    QList<QObject*> running_;
    QList<Waiting> waiting_;
    QList<QObject*> watched_;
    bool starting_ = false;
};
