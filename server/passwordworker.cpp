#include "passwordworker.h"

#include <QMetaObject>

PasswordWorker::PasswordWorker(int threads, int maxQueued, QObject* parent)
    : QObject(parent), maxQueued_(qMax(1, maxQueued)) {
    pool_.setMaxThreadCount(qMax(1, threads));
}

PasswordWorker::~PasswordWorker() {
    // Queued work would report to an object that is gone; running work is waited for.
    pool_.clear();
    pool_.waitForDone();
}

bool PasswordWorker::submit(const CancelFlag& cancel, std::function<QVariant()> work, Done done) {
    if (queued_ >= maxQueued_) {
        return false;
    }
    ++queued_;
    // The destructor waits for running work, so `this` outlives every job that reaches it; a
    // result posted to it after it is gone is discarded with its other pending events.
    pool_.start([this, cancel, work = std::move(work), done = std::move(done)]() mutable {
        const bool skip = cancel && cancel->load();
        const QVariant result = skip ? QVariant() : work();
        QMetaObject::invokeMethod(
            this,
            [this, skip, result, done = std::move(done)] {
                --queued_;
                ++(skip ? skipped_ : runs_);
                done(result, !skip);
            },
            Qt::QueuedConnection);
    });
    return true;
}
