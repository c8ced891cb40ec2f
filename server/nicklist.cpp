/*
 * Holds each entry twice, as spelled in nicks_ and as a key in keys_. The methods change both
 * together, so lookups need only the keys.
 */
#include "nicklist.h"

#include "names.h"

bool NickList::accepts(const QString& nick) {
    return names::checkNickname(nick) == names::NickVerdict::Ok;
}

NickList::Added NickList::add(const QString& nick) {
    if (!accepts(nick)) {
        return Added::Refused;
    }
    const QString key = names::key(nick);
    // Asked before the bound, so a full list still answers AlreadyThere for a name it holds.
    if (keys_.contains(key)) {
        return Added::AlreadyThere;
    }
    if (nicks_.size() >= maxEntries_) {
        return Added::Refused;
    }
    keys_.insert(key);
    nicks_ << nick;
    return Added::Yes;
}

bool NickList::remove(const QString& nick) {
    const QString key = names::key(nick);
    if (!keys_.remove(key)) {
        return false;
    }
    nicks_.removeIf([&key](const QString& entry) { return names::key(entry) == key; });
    return true;
}

bool NickList::contains(const QString& nick) const {
    return keys_.contains(names::key(nick));
}

void NickList::assign(const QStringList& nicks) {
    nicks_.clear();
    keys_.clear();
    for (const QString& nick : nicks) {
        // Of several spellings the first wins: "Anna", "anna" leaves one entry, "Anna".
        if (!keys_.contains(names::key(nick))) {
            keys_.insert(names::key(nick));
            nicks_ << nick;
        }
    }
}
