/*
 * Limits attempts per key by adding recent events to attempts still open. A caller asks allows(),
 * then brackets the attempt with begin() and end(), which frees the slot and may record an event.
 */
#include "attemptlimiter.h"

#include <QStringList>

AttemptLimiter::AttemptLimiter(int maxPerWindow, int windowSec)
    : maxPerWindow_(maxPerWindow), windowMs_(qint64(windowSec) * 1000) {
    clock_.start();
}

void AttemptLimiter::forgetOld(const QString& key) {
    const auto it = events_.find(key);
    if (it == events_.end()) {
        return;
    }
    const qint64 oldest = clock_.elapsed() - windowMs_;
    // Times are appended in order, so the search can stop at the first one still inside the
    // window.
    while (!it->isEmpty() && it->first() <= oldest) {
        it->removeFirst();
    }
    if (it->isEmpty()) {
        events_.erase(it);
    }
}

bool AttemptLimiter::allows(const QString& key) {
    forgetOld(key);
    // With a limit of 3, two events and one open attempt refuse the next.
    return events_.value(key).size() + open_.value(key) < maxPerWindow_;
}

void AttemptLimiter::end(const QString& key, bool counts) {
    const auto it = open_.find(key);
    if (it != open_.end() && --it.value() <= 0) {
        open_.erase(it);
    }
    if (counts) {
        record(key);
    }
}

void AttemptLimiter::sweep() {
    // A copy of the keys, because forgetOld() may erase entries.
    const QStringList keys = events_.keys();
    for (const QString& key : keys) {
        forgetOld(key);
    }
}

void AttemptLimiter::record(const QString& key) {
    // Keys that are never asked about again are dropped now and then, so many different
    // keys (one attacker trying many nicknames) cannot pile up.
    if (++recordsSinceSweep_ >= 1024) {
        recordsSinceSweep_ = 0;
        sweep();
    }
    forgetOld(key);
    events_[key].append(clock_.elapsed());
}
