#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the web side may see of, and do to, the running chat: it works only through this,
// so the web pages can be served (and tested) against any chat state.
struct OnlineUser {
    QString nick;
    qint64 accountId = 0;  // 0 for a guest without a registered nickname
    int serverLevel = 0;
    bool away = false;
    QStringList rooms;  // visible rooms only
};

struct RoomSummary {
    QString name;
    QString owner;
    QString topic;
    QString homePage;
    int users = 0;
};

class ChatView {
public:
    virtual ~ChatView() = default;

    virtual std::optional<OnlineUser> userForSession(const QString& sessionId) const = 0;
    virtual std::optional<OnlineUser> onlineUser(const QString& nick) const = 0;
    virtual QList<OnlineUser> onlineUsers() const = 0;
    virtual QList<RoomSummary> visibleRooms() const = 0;
    // An important message from `from` to every user.
    virtual void announce(const QString& from, const QString& text) = 0;
    // Tells an online user that an administrator changed the user's server level.
    virtual void applyServerLevel(const QString& nick, int level) = 0;
};
