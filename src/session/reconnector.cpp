/*
 * Turns a lost connection into timed login attempts and watches for a server gone quiet. loggedIn
 * stores the target without which connectionLost refuses to start. From there scheduleNext begins
 * a countdown, tick runs it down and emits attemptLogin, and the outcome comes back through
 * loggedIn, attemptFailed or nicknameStillInUse. timer_ drives the countdown, while silence_
 * guards sessions and running attempts.
 */
#include "session/reconnector.h"

int Reconnector::DelaySeconds(int attempt) {
    if (attempt < 1) {
        return 2;
    }
    // 1 << 6 would be 64, above the cap, and returning here also keeps a large attempt number from
    // shifting past the width of int.
    if (attempt >= 6) {
        return kMaxDelaySeconds;
    }
    return qMin(kMaxDelaySeconds, 1 << attempt);
}

Reconnector::Reconnector(QObject* parent) : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, &Reconnector::tick);
    silence_.setObjectName(QStringLiteral("tmrSilence"));
    silence_.setSingleShot(true);
    connect(&silence_, &QTimer::timeout, this, &Reconnector::silenceElapsed);
}

void Reconnector::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled_) {
        stop();
    }
}

void Reconnector::loggedIn(const Target& target) {
    timer_.stop();
    if (enabled_) {
        startSilence();
    }
    target_ = target;
    known_ = true;
    resuming_ = false;
    attempting_ = false;
    attempt_ = 0;
    ghostWaited_ = 0;
}

void Reconnector::setSilenceMs(int ms) {
    silenceMs_ = qMax(1, ms);
    if (silence_.isActive()) {
        startSilence();
    }
}

void Reconnector::heardFromServer() {
    heard_.start();
}

void Reconnector::startSilence() {
    heard_.start();
    silence_.start(silenceMs_);
}

void Reconnector::silenceElapsed() {
    const qint64 quiet = heard_.elapsed();
    if (quiet < silenceMs_) {
        silence_.start(int(silenceMs_ - quiet));
        return;
    }
    emit serverSilent();
}

void Reconnector::stop() {
    timer_.stop();
    silence_.stop();
    known_ = false;
    resuming_ = false;
    attempting_ = false;
    attempt_ = 0;
    target_ = Target();
}

bool Reconnector::connectionLost() {
    silence_.stop();
    if (!enabled_ || !known_) {
        return false;
    }
    resuming_ = true;
    attempt_ = 0;
    ghostWaited_ = 0;
    scheduleNext();
    return true;
}

bool Reconnector::attemptFailed() {
    if (!attempting_) {
        return false;
    }
    attempting_ = false;
    scheduleNext();
    return true;
}

bool Reconnector::nicknameStillInUse() {
    // The coming wait is counted before it starts: refusals from attempt 1 on add 4, 8, 16, 32 and
    // 60 seconds, exactly 120, and the next one returns false.
    if (!attempting_ || ghostWaited_ + DelaySeconds(attempt_ + 1) > kGhostWaitSeconds) {
        return false;
    }
    ghostWaited_ += DelaySeconds(attempt_ + 1);
    return attemptFailed();
}

void Reconnector::scheduleNext() {
    // The guard of the failed attempt must not fire during the countdown.
    silence_.stop();
    ++attempt_;
    secondsLeft_ = DelaySeconds(attempt_);
    timer_.start(secondMs_);
    emit countdownChanged(secondsLeft_);
}

void Reconnector::tick() {
    if (--secondsLeft_ > 0) {
        emit countdownChanged(secondsLeft_);
        return;
    }
    timer_.stop();
    attempting_ = true;
    // A server that takes the connection and then says nothing must not hold the attempt
    // for ever.
    startSilence();
    emit attemptLogin(target_);
}

QString Reconnector::countdownText() const {
    return QStringLiteral(" Neuer Versuch in %1 s...").arg(secondsLeft_);
}
