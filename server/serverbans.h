#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

// Who the harsh server kick keeps out, and until when: the nickname, and the address too
// except on loopback, where every client shares one address and banning it would shut out
// everybody. The time is given by the caller.
class ServerBans {
public:
    explicit ServerBans(int seconds) : seconds_(seconds) {}

    void ban(const QString& nick, const QString& address, bool loopback, const QDateTime& now);
    bool isBanned(const QString& nick, const QString& address, bool loopback,
                  const QDateTime& now) const;

private:
    bool active(const QString& key, const QDateTime& now) const;

    int seconds_;
    QHash<QString, QDateTime> until_;  // names::key(nick) or address text -> end of the ban
};
