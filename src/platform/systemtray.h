#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QMenu;
class QSystemTrayIcon;

// An icon in the desktop's notification area (the StatusNotifier service or the X11 tray).
// Tests put a recorder in its place.
class ISystemTray : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Whether the desktop offers a notification area at all.
    virtual bool available() const = 0;
    // Shows the icon, or changes what a shown icon looks like. The menu stays the caller's.
    virtual void show(const QIcon& icon, const QString& toolTip, QMenu* menu) = 0;
    virtual void hide() = 0;

signals:
    // A click or double click on the icon (not the one that opens its menu).
    void clicked();
};

class QtSystemTray : public ISystemTray {
    Q_OBJECT
public:
    explicit QtSystemTray(QObject* parent = nullptr);

    bool available() const override;
    void show(const QIcon& icon, const QString& toolTip, QMenu* menu) override;
    void hide() override;

private:
    // Made on first show: where the desktop has no tray, no icon object is ever created.
    QSystemTrayIcon* icon_ = nullptr;
};
