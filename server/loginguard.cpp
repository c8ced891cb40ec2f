/*
 * Weighs password attempts against two failure counters, one per address and one per nickname. A
 * check that goes ahead is bracketed by begin and end, called with the same two keys so that both
 * counters see the same attempt. A right password also records the address, and mayCheck then
 * skips the nickname's counter for it.
 */
#include "loginguard.h"

LoginGuard::LoginGuard(const Limits& limits)
    : checksPerAddressAtOnce_(limits.checksPerAddressAtOnce),
      addressFailures_(limits.failuresPerAddress, limits.windowSec),
      nickFailures_(limits.failuresPerNick, limits.windowSec) {}

bool LoginGuard::mayCheck(const QString& addressKey, const QString& nickKey) {
    const bool knownAddress = knownAddresses_.value(nickKey).contains(addressKey);
    return addressFailures_.openAttempts(addressKey) < checksPerAddressAtOnce_ &&
           addressFailures_.allows(addressKey) && (knownAddress || nickFailures_.allows(nickKey));
}

void LoginGuard::begin(const QString& addressKey, const QString& nickKey) {
    addressFailures_.begin(addressKey);
    nickFailures_.begin(nickKey);
}

void LoginGuard::end(const QString& addressKey, const QString& nickKey, bool ran, bool valid) {
    const bool failed = ran && !valid;
    addressFailures_.end(addressKey, failed);
    nickFailures_.end(nickKey, failed);
    if (ran && valid) {
        rememberAddress(nickKey, addressKey);
    }
}

void LoginGuard::rememberAddress(const QString& nickKey, const QString& addressKey) {
    QStringList& addresses = knownAddresses_[nickKey];
    // Removing first avoids a double entry and moves a returning address to the front; a ninth
    // address pushes out the oldest.
    addresses.removeAll(addressKey);
    addresses.prepend(addressKey);
    while (addresses.size() > kAddressesPerNick) {
        addresses.removeLast();
    }
}
