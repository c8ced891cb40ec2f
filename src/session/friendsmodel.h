#pragma once

#include <QStringList>

// The session's friends who are online, in the order the server named them: the whole list
// from the server's answer, then one by one as they log in and out. The session router keeps
// it and shows it in the frame's friends panel; nothing reads the friends back from a window.
class FriendsModel {
public:
    const QStringList& online() const { return online_; }
    void setOnline(const QStringList& nicknames) { online_ = nicknames; }
    void loggedIn(const QString& nickname) { online_ << nickname; }
    // False when the nickname (exactly as written) was not in the list.
    bool loggedOut(const QString& nickname) { return online_.removeOne(nickname); }
    void clear() { online_.clear(); }

private:
    QStringList online_;
};
