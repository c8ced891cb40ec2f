#pragma once

#include "mainwindow/frmmain.h"
#include "session/windowinterfaces.h"

#include <QPointer>

class TaskbarModel;

// The windows of the desktop program, as the session router and the registry ask for them.
// Window kinds that the program does not have yet answer nullptr (treated as absent).
class DesktopWindows : public IWindowFactory {
public:
    DesktopWindows(TaskbarModel* taskbar, WebViewFactory webViews);
    ~DesktopWindows() override;

    IChannelWindow* createChannelWindow(const QString& room) override;
    IDialogWindow* createDialogWindow(const QString& nickname) override;
    IWhoisWindow* createWhoisWindow(const QString& nickname) override;
    IWordInfoWindow* createWordInfoWindow() override;
    IRoomListWindow* roomListWindow(bool create) override;
    IMainView* mainWindow(bool create) override;

    // The loaded main window, or nullptr.
    frmMain* main() const;
    frmMain* loadMain();

    static WebViewFactory DesktopWebViews();

private:
    TaskbarModel* taskbar_;
    WebViewFactory webViews_;
    QPointer<frmMain> main_;
};
