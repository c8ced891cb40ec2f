/*
 * Decides whether a window that server traffic would open may appear. admit first uses up a
 * matching entry left by expect, then tries a token from a bucket that refills with time, and
 * otherwise refuses with a log line that may be empty. Expected windows skip both the cap and the
 * tokens. Refill and log spacing share one replaceable clock.
 */
#include "session/windowquota.h"

#include <QElapsedTimer>

#include <memory>

namespace {

ServerWindowQuota::Clock monotonicClock() {
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}

QString whatWasRefused(ServerWindowQuota::Kind kind, const QString& key) {
    switch (kind) {
        case ServerWindowQuota::Kind::Room: return QStringLiteral("Raum ") + key;
        case ServerWindowQuota::Kind::Dialog: return QStringLiteral("Dialog mit ") + key;
        case ServerWindowQuota::Kind::WordInfo: return QStringLiteral("Wortinformation zu ") + key;
        case ServerWindowQuota::Kind::Whois: return QStringLiteral("Whois zu ") + key;
    }
    return key;
}

}  // namespace

ServerWindowQuota::ServerWindowQuota(Clock clock) {
    setClock(std::move(clock));
}

void ServerWindowQuota::setClock(Clock clock) {
    clock_ = clock ? std::move(clock) : monotonicClock();
    // Times from the old clock mean nothing to the new one, so the next takeToken starts over with
    // a full burst.
    started_ = false;
    logged_ = false;
}

void ServerWindowQuota::expect(Kind kind, const QString& key) {
    const std::pair<Kind, QString> entry{kind, key.toLower()};
    if (expected_.contains(entry)) {
        return;
    }
    // At the limit the oldest expectation makes room; its window then has to pass the quota.
    if (expected_.size() >= kMaxExpected) {
        expected_.removeFirst();
    }
    expected_.append(entry);
}

bool ServerWindowQuota::takeExpected(Kind kind, const QString& key) {
    return expected_.removeOne(std::pair<Kind, QString>{kind, key.toLower()});
}

bool ServerWindowQuota::takeToken(qint64 now) {
    if (!started_) {
        started_ = true;
        tokens_ = kBurst;
        lastRefill_ = now;
    }
    // Whole intervals only: with no tokens left at 0 ms, a call at 2500 gains 2 and moves
    // lastRefill_ to 2000, so the other 500 ms still count.
    const qint64 gained = (now - lastRefill_) / kRefillMs;
    if (gained > 0) {
        tokens_ = int(qMin<qint64>(kBurst, tokens_ + gained));
        lastRefill_ += gained * kRefillMs;
    }
    if (tokens_ == kBurst) {
        lastRefill_ = now;  // a full allowance does not save up more
    }
    if (tokens_ <= 0) {
        return false;
    }
    --tokens_;
    return true;
}

ServerWindowQuota::Decision ServerWindowQuota::admit(Kind kind, const QString& key,
                                                     int openWindows) {
    if (takeExpected(kind, key)) {
        return {true, QString()};
    }
    const qint64 now = clock_();
    // The cap is tested first, so a refusal for too many open windows spends no token.
    if (openWindows < kMaxOpenWindows && takeToken(now)) {
        return {true, QString()};
    }
    return {false, refusalLogLine(kind, key, now)};
}

// The first refusal is logged at once; later ones only once per interval, with the count of
// those not logged in between, so that a flood of refusals does not flood the log instead.
QString ServerWindowQuota::refusalLogLine(Kind kind, const QString& key, qint64 now) {
    // After a line at 0 ms, refusals at 3000 and 9000 are only counted; one at 10000 is logged and
    // mentions 2 more.
    if (logged_ && now - lastLog_ < kLogIntervalMs) {
        ++unlogged_;
        return QString();
    }
    logged_ = true;
    lastLog_ = now;
    QString line =
        whatWasRefused(kind, key) + QStringLiteral(" nicht geöffnet: zu viele Fenster vom Server");
    if (unlogged_ > 0) {
        line += QStringLiteral(" (%1 weitere nicht geöffnet)").arg(unlogged_);
        unlogged_ = 0;
    }
    return line;
}
