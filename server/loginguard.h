#pragma once

#include "attemptlimiter.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Which password attempts are worth checking. An address may have only a few checks running
// at once and only so many failures within the window, and so may a nickname, except from
// the last addresses its owner logged in from: the guesses of others must not lock the owner
// out. Addresses and nicknames come as lookup keys.
class LoginGuard {
public:
    struct Limits {
        int checksPerAddressAtOnce = 2;
        int failuresPerAddress = 20;
        int failuresPerNick = 10;
        int windowSec = 300;
    };
    static constexpr int kAddressesPerNick = 8;

    explicit LoginGuard(const Limits& limits);

    bool mayCheck(const QString& addressKey, const QString& nickKey);
    void begin(const QString& addressKey, const QString& nickKey);
    // `ran` is false for a check skipped because its connection had gone: no failure then.
    void end(const QString& addressKey, const QString& nickKey, bool ran, bool valid);

private:
    void rememberAddress(const QString& nickKey, const QString& addressKey);

    int checksPerAddressAtOnce_;
    AttemptLimiter addressFailures_;
    AttemptLimiter nickFailures_;
    // Per nickname, the latest addresses with a right password, newest first.
    QHash<QString, QStringList> knownAddresses_;
};
