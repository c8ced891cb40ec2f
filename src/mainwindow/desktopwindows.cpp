#include "mainwindow/desktopwindows.h"

#include "platform/webengineview.h"

DesktopWindows::DesktopWindows(TaskbarModel* taskbar, WebViewFactory webViews)
    : taskbar_(taskbar), webViews_(std::move(webViews)) {}

DesktopWindows::~DesktopWindows() { delete main_.data(); }

WebViewFactory DesktopWindows::DesktopWebViews() {
    return [](QWidget* parent, const QUrl& homePage) -> IWebView* {
        return new WebEngineView(homePage, parent);
    };
}

IChannelWindow* DesktopWindows::createChannelWindow(const QString&) { return nullptr; }
IDialogWindow* DesktopWindows::createDialogWindow(const QString&) { return nullptr; }
IWhoisWindow* DesktopWindows::createWhoisWindow(const QString&) { return nullptr; }
IWordInfoWindow* DesktopWindows::createWordInfoWindow() { return nullptr; }
IRoomListWindow* DesktopWindows::roomListWindow(bool) { return nullptr; }

frmMain* DesktopWindows::main() const {
    return (main_ && !main_->isUnloaded()) ? main_.data() : nullptr;
}

// A main window that has been unloaded is gone for good; the next login loads a fresh one.
frmMain* DesktopWindows::loadMain() {
    if (!main()) {
        main_ = new frmMain(taskbar_, webViews_);
    }
    return main_;
}

IMainView* DesktopWindows::mainWindow(bool create) { return create ? loadMain() : main(); }
