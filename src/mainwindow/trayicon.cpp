#include "mainwindow/trayicon.h"

#include "platform/systemtray.h"
#include "session/traymodel.h"
#include "widgets/icons.h"

#include <QMenu>

TrayIcon::TrayIcon(TrayModel& model, QWidget* menuParent)
    : QObject(menuParent), model_(model), menu_(new QMenu(menuParent)) {
    menu_->setObjectName(QStringLiteral("mnuTray"));
    QAction* show = menu_->addAction(QStringLiteral("&Anzeigen"));
    show->setObjectName(QStringLiteral("mnuTrayShow"));
    menu_->setDefaultAction(show);
    menu_->addSeparator();
    QAction* quit =
        menu_->addAction(VqxIcon(QStringLiteral("shutdown")), QStringLiteral("&Beenden"));
    quit->setObjectName(QStringLiteral("mnuTrayQuit"));
    connect(show, &QAction::triggered, this, &TrayIcon::showRequested);
    connect(quit, &QAction::triggered, this, &TrayIcon::quitRequested);
    connect(&model_, &TrayModel::changed, this, &TrayIcon::refresh);
}

void TrayIcon::setTray(ISystemTray* tray) {
    if (tray_ == tray) {
        return;
    }
    if (tray_) {
        tray_->hide();
        disconnect(tray_, nullptr, this, nullptr);
    }
    tray_ = tray;
    if (tray_) {
        connect(tray_, &ISystemTray::clicked, this, &TrayIcon::showRequested);
    }
    model_.setAvailable(tray_ && tray_->available());
    refresh();
}

void TrayIcon::refresh() {
    if (!tray_) {
        return;
    }
    if (!model_.visible()) {
        tray_->hide();
        return;
    }
    const bool unread = model_.marked();
    tray_->show(
        VqxIcon(unread ? QStringLiteral("tray-unread") : QStringLiteral("channel-off")),
        unread ? QStringLiteral("VelmoraQX: ungelesene Nachrichten") : QStringLiteral("VelmoraQX"),
        menu_);
}
