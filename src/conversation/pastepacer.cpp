#include "conversation/pastepacer.h"

#include <QElapsedTimer>

#include <memory>

namespace {
constexpr qint64 kWindowMs = 1000;
}

PastePacer::PastePacer(Clock clock, QObject* parent) : QObject(parent), clock_(std::move(clock)) {
    if (!clock_) {
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        clock_ = [started] { return started->elapsed(); };
    }
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &PastePacer::poll);
}

qint64 PastePacer::now() const {
    return clock_();
}

void PastePacer::enqueue(const QStringList& lines) {
    for (const QString& line : lines) {
        queue_.push_back(line);
    }
    poll();
}

void PastePacer::poll() {
    const qint64 time = now();
    while (!sent_.empty() && time - sent_.front() >= kWindowMs) {
        sent_.pop_front();
    }
    while (!queue_.empty() && static_cast<int>(sent_.size()) < linesPerSecond_) {
        const QString line = queue_.front();
        queue_.pop_front();
        // Empty lines never reach the server, so they take no place in the window.
        if (!line.isEmpty()) {
            sent_.push_back(time);
        }
        // A handler may close the window (and clear us); nothing after this relies on state
        // that emitting can change except the queue, which is re-checked.
        emit lineReady(line);
    }
    schedule();
}

qint64 PastePacer::nextDue() const {
    if (queue_.empty()) {
        return -1;
    }
    if (static_cast<int>(sent_.size()) < linesPerSecond_) {
        return now();
    }
    return sent_.front() + kWindowMs;
}

void PastePacer::schedule() {
    const qint64 due = nextDue();
    if (due < 0) {
        timer_.stop();
        return;
    }
    timer_.start(static_cast<int>(qMax<qint64>(0, due - now())));
}

void PastePacer::clear() {
    queue_.clear();
    timer_.stop();
}
