/*
 * Shows the notification area icon through Qt's QSystemTrayIcon: the first show creates and
 * connects it, later calls update that same object, and hide keeps it for the next show.
 */
#include "platform/systemtray.h"

#include <QMenu>
#include <QSystemTrayIcon>

QtSystemTray::QtSystemTray(QObject* parent) : ISystemTray(parent) {}

bool QtSystemTray::available() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtSystemTray::show(const QIcon& icon, const QString& toolTip, QMenu* menu) {
    if (!icon_) {
        icon_ = new QSystemTrayIcon(this);
        connect(
            icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // The click that opens the menu arrives as Context and is left out here.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                    emit clicked();
                }
            });
    }
    icon_->setIcon(icon);
    icon_->setToolTip(toolTip);
    if (icon_->contextMenu() != menu) {
        icon_->setContextMenu(menu);
    }
    icon_->show();
}

void QtSystemTray::hide() {
    if (icon_) {
        icon_->hide();
    }
}
