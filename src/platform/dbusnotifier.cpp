/*
 * Sends desktop notifications over D-Bus without waiting for the answer. Each call passes lastId_,
 * and a successful reply stores the id that later calls ask to replace.
 */
#include "platform/dbusnotifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {
constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr int kExpireMs = 8000;
}  // namespace

DBusNotifier::DBusNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

void DBusNotifier::notify(const QString& title, const QString& body) {
    if (!bus_.isConnected()) {
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                       QLatin1String(kService), QStringLiteral("Notify"));
    // Bodies may carry markup on some servers: chat text must show as typed.
    const QString plain = body.toHtmlEscaped();
    // Order and C++ types form the D-Bus signature of Notify, so lastId_ must stay a quint32 and
    // the timeout an int. An id of 0 asks for a new notification.
    call << QStringLiteral("VelmoraQX") << lastId_ << QStringLiteral("velmoraqx") << title << plain
         << QStringList()
         << QVariantMap{{QStringLiteral("category"), QStringLiteral("im.received")}} << kExpireMs;
    // With `this` as parent and context, a pending reply is dropped when the notifier is
    // destroyed.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<quint32> reply = *finished;
                if (!reply.isError()) {
                    lastId_ = reply.value();
                }
                finished->deleteLater();
            });
}
