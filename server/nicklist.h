#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// A user's own list of other nicknames: whom the user ignores, who the user's friends are.
// Only real nicknames are taken, and no more than the list's bound, since each list lives
// in the server's memory (and for friends in the database) as long as its owner does.
// Names count regardless of letter case; the spelling first given is kept.
class NickList {
public:
    enum class Added { Yes, AlreadyThere, Refused };

    explicit NickList(int maxEntries = 0) : maxEntries_(maxEntries) {}

    // Whether a request about `nick` deserves an answer at all.
    static bool accepts(const QString& nick);

    // Refused for an invalid nickname or a full list.
    Added add(const QString& nick);
    // Whether the nickname was on the list.
    bool remove(const QString& nick);
    bool contains(const QString& nick) const;
    // Lists kept elsewhere (the database's friends) come in unchecked and unbounded.
    void assign(const QStringList& nicks);
    const QStringList& nicks() const { return nicks_; }
    int size() const { return int(nicks_.size()); }

private:
    int maxEntries_;
    QStringList nicks_;   // as first spelled, in order of adding
    QSet<QString> keys_;  // names::key of each, for the lookup on every broadcast line
};
