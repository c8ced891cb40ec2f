#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>

// Counts events (failed logins, registrations) per key within a sliding time window, plus the
// attempts that are still being decided, so that a crowd of attempts arriving at once cannot
// slip past a limit before the first of them has failed.
class AttemptLimiter {
public:
    AttemptLimiter(int maxPerWindow, int windowSec);

    // Whether a new attempt for `key` stays within the limit (recorded events plus open ones).
    bool allows(const QString& key);
    void begin(const QString& key) { ++open_[key]; }
    // Ends an open attempt; `counts` records it as an event of the window.
    void end(const QString& key, bool counts);
    void record(const QString& key);
    int openAttempts(const QString& key) const { return open_.value(key); }

private:
    void forgetOld(const QString& key);
    void sweep();

    int maxPerWindow_;
    qint64 windowMs_;
    QElapsedTimer clock_;
    QHash<QString, QList<qint64>> events_;  // times of the events, oldest first
    QHash<QString, int> open_;
    int recordsSinceSweep_ = 0;
};
