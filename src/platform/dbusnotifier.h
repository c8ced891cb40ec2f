#pragma once

#include "platform/notifier.h"

#include <QDBusConnection>
#include <QObject>

// The freedesktop notification service on the session bus. Calls are asynchronous: a missing
// or hanging service never blocks the user interface.
class DBusNotifier : public QObject, public INotifier {
    Q_OBJECT
public:
    explicit DBusNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                          QObject* parent = nullptr);
    void notify(const QString& title, const QString& body) override;

private:
    QDBusConnection bus_;
    // Notifications follow each other quickly in a busy room; a new one replaces the last
    // rather than stacking up.
    quint32 lastId_ = 0;
};
