#pragma once

#include <QObject>
#include <QPointer>

class ISystemTray;
class QMenu;
class QWidget;
class TaskbarModel;
class TrayModel;

// The frame in the desktop's notification area: draws the tray model (the program's icon, with
// a red dot while something waits unread, and a menu with "Anzeigen" and "Beenden"), hides the
// frame there when the user closes it with "close to tray" on, and brings it back.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    // frame: the main window; the icon, its model and its menu live as long as it does.
    TrayIcon(TaskbarModel& taskbar, QWidget* frame);

    // The tray the icon appears in; the model learns whether the desktop has one.
    void setTray(ISystemTray* tray);
    TrayModel& model() const { return *model_; }
    QMenu* menu() const { return menu_; }

    // Reads the user's two switches ("Allgemein / Start").
    void applyOptions();
    // On the frame's close: true when the frame went into the notification area instead.
    bool hideFrame();
    // The frame waits in the notification area until the user brings it back.
    bool holdsFrame() const { return holding_; }

signals:
    // The frame is to be shown that was never shown yet (nothing of the tray's doing).
    void showRequested();
    void quitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void showFrame();

    QWidget* frame_;
    TrayModel* model_;
    QPointer<ISystemTray> tray_;
    QMenu* menu_;
    bool holding_ = false;
};
