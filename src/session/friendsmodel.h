#pragma once

#include <QObject>
#include <QStringList>

// The session's friends who are online, in the order the server named them: the whole list
// from the server's answer, then one by one as they log in and out. The frame's friends panel
// draws it; nothing reads the friends back from a window.
class FriendsModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QStringList& online() const { return online_; }
    void setOnline(const QStringList& nicknames);
    void loggedIn(const QString& nickname);
    // False when the nickname (exactly as written) was not in the list.
    bool loggedOut(const QString& nickname);
    void clear();

signals:
    void changed();

private:
    QStringList online_;
};
