/*
 * Keeps the end times of bans in one table, under nickname keys and address texts alike; ban
 * writes them and isBanned compares them with the time the caller passes.
 */
#include "serverbans.h"

#include "names.h"

void ServerBans::ban(const QString& nick, const QString& address, bool loopback,
                     const QDateTime& now) {
    // Ended bans go here, so the table never outgrows the kicks of the last minutes.
    until_.removeIf([&now](const auto& entry) { return entry.value() <= now; });
    const QDateTime until = now.addSecs(seconds_);
    // A repeated ban replaces the old end time, so it restarts the period rather than adding to
    // it.
    until_.insert(names::key(nick), until);
    if (!loopback) {
        until_.insert(address, until);
    }
}

bool ServerBans::isBanned(const QString& nick, const QString& address, bool loopback,
                          const QDateTime& now) const {
    return active(names::key(nick), now) || (!loopback && active(address, now));
}

bool ServerBans::active(const QString& key, const QDateTime& now) const {
    const auto it = until_.constFind(key);
    // Ended entries stay in the table until the next ban, so the time must be checked too; a ban
    // is over at its exact end time.
    return it != until_.constEnd() && it.value() > now;
}
