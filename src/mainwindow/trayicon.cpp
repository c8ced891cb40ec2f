/*
 * Keeps the frame reachable through a desktop tray icon. The model decides whether the icon is
 * visible and marked, and its changes arrive in refresh(), which redraws the tray. hideFrame() and
 * showFrame() share holding_, which tells a frame hidden by this class from one hidden for another
 * reason.
 */
#include "mainwindow/trayicon.h"

#include "app/useroptions.h"
#include "platform/systemtray.h"
#include "session/traymodel.h"
#include "widgets/icons.h"

#include <QEvent>
#include <QMenu>
#include <QWidget>

TrayIcon::TrayIcon(TaskbarModel& taskbar, QWidget* frame)
    : QObject(frame), frame_(frame), model_(new TrayModel(taskbar, this)), menu_(new QMenu(frame)) {
    menu_->setObjectName(QStringLiteral("mnuTray"));
    QAction* show = menu_->addAction(QStringLiteral("&Anzeigen"));
    show->setObjectName(QStringLiteral("mnuTrayShow"));
    menu_->setDefaultAction(show);
    menu_->addSeparator();
    QAction* quit =
        menu_->addAction(VqxIcon(QStringLiteral("shutdown")), QStringLiteral("&Beenden"));
    quit->setObjectName(QStringLiteral("mnuTrayQuit"));
    connect(show, &QAction::triggered, this, &TrayIcon::showFrame);
    connect(quit, &QAction::triggered, this, &TrayIcon::quitRequested);
    connect(model_, &TrayModel::changed, this, &TrayIcon::refresh);
    frame_->installEventFilter(this);
    applyOptions();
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
        connect(tray_, &ISystemTray::clicked, this, &TrayIcon::showFrame);
    }
    // Without a tray the model is told false. The refresh() that follows draws a newly set tray
    // even if the model signals no change.
    model_->setAvailable(tray_ && tray_->available());
    refresh();
}

void TrayIcon::applyOptions() {
    const StartOptions options = LoadStartOptions();
    model_->setOptions(options.TrayIcon, options.CloseToTray);
    // Without the icon nothing could bring a hidden frame back.
    if (holding_ && !model_->visible()) {
        showFrame();
    }
}

bool TrayIcon::hideFrame() {
    if (!model_->closesToTray()) {
        return false;
    }
    holding_ = true;
    frame_->hide();
    return true;
}

void TrayIcon::showFrame() {
    // The flag is cleared before the frame is shown, so code run by the show already sees
    // holdsFrame() as false; the copy keeps the choice of branch.
    const bool held = holding_;
    holding_ = false;
    if (held) {
        frame_->show();  // as it was: maximised or at the size the user gave it
    } else if (frame_->isHidden()) {
        emit showRequested();
    } else if (frame_->isMinimized()) {
        // Only the minimised bit goes, so a frame that was maximised before comes back maximised.
        frame_->setWindowState(frame_->windowState() & ~Qt::WindowMinimized);
    }
    frame_->raise();
    frame_->activateWindow();
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
    // ActivationChange comes on gaining and on losing activation; only the gain is passed to the
    // model.
    if (watched == frame_ && event->type() == QEvent::ActivationChange &&
        frame_->isActiveWindow()) {
        model_->frameActivated();
    }
    return QObject::eventFilter(watched, event);
}

void TrayIcon::refresh() {
    // The model can change before setTray() was called or after the tray object is gone, when the
    // QPointer reads null.
    if (!tray_) {
        return;
    }
    if (!model_->visible()) {
        tray_->hide();
        return;
    }
    const bool unread = model_->marked();
    tray_->show(
        VqxIcon(unread ? QStringLiteral("tray-unread") : QStringLiteral("channel-off")),
        unread ? QStringLiteral("VelmoraQX: ungelesene Nachrichten") : QStringLiteral("VelmoraQX"),
        menu_);
}
