#pragma once

#include <QObject>
#include <QPointer>

class ISystemTray;
class QMenu;
class QWidget;
class TrayModel;

// Draws the tray model in the desktop's notification area: the program's icon, with a red dot
// while something waits unread, and a menu with "Anzeigen" and "Beenden".
class TrayIcon : public QObject {
    Q_OBJECT
public:
    // menuParent: the frame; the menu lives as long as it does.
    TrayIcon(TrayModel& model, QWidget* menuParent);

    // The tray the icon appears in; the model learns whether the desktop has one.
    void setTray(ISystemTray* tray);
    QMenu* menu() const { return menu_; }

signals:
    void showRequested();
    void quitRequested();

private:
    void refresh();

    TrayModel& model_;
    QPointer<ISystemTray> tray_;
    QMenu* menu_;
};
