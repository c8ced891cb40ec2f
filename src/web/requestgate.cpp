#include "web/requestgate.h"

RequestGate::RequestGate(int maxRunning, QObject* parent)
    : QObject(parent), maxRunning_(qMax(1, maxRunning)) {}

void RequestGate::enqueue(QObject* owner, std::function<void()> start) {
    forget(owner);
    if (!watched_.contains(owner)) {
        watched_.append(owner);
        connect(owner, &QObject::destroyed, this, [this, owner] {
            watched_.removeOne(owner);
            forget(owner);
            startNext();
        });
    }
    waiting_.append({owner, std::move(start)});
    startNext();
}

void RequestGate::finished(QObject* owner) {
    if (running_.removeOne(owner)) {
        startNext();
    }
}

void RequestGate::forget(QObject* owner) {
    running_.removeOne(owner);
    waiting_.removeIf([owner](const Waiting& w) { return w.owner == owner; });
}

void RequestGate::startNext() {
    // A request may end at once (a refused connection) and call finished() from inside start();
    // the loop that runs already takes the freed place.
    if (starting_) {
        return;
    }
    starting_ = true;
    while (running_.size() < maxRunning_ && !waiting_.isEmpty()) {
        Waiting next = waiting_.takeFirst();
        running_.append(next.owner);
        next.start();
    }
    starting_ = false;
}
