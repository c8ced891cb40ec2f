#pragma once

#include "conversation/conversationhost.h"
#include "mainwindow/frmmain.h"
#include "session/windowinterfaces.h"

#include "platform/dbusnotifier.h"
#include "web/requestgate.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class frmChannelList;
class frmWordInfo;
struct SessionContext;

// The windows of the desktop program, as the session router and the registry ask for them.
// Window kinds that the program does not have yet answer nullptr (treated as absent). Puts the
// conversation windows into the main window and lends them its menus and browser windows;
// every window it makes gets the session's context.
class DesktopWindows : public IWindowFactory, public IConversationHost {
public:
    // session: outlives this object and every window made here.
    DesktopWindows(SessionContext& session, WebViewFactory webViews);
    ~DesktopWindows() override;

    IChannelWindow* createChannelWindow(const QString& room) override;
    IDialogWindow* createDialogWindow(const QString& nickname) override;
    IWhoisWindow* createWhoisWindow(const QString& nickname) override;
    IWordInfoWindow* createWordInfoWindow() override;
    int openWordInfoWindows() const override;
    IRoomListWindow* roomListWindow(bool create) override;
    IMainView* mainWindow(bool create) override;
    void openMailWindow() override;

    // IConversationHost.
    void popupUserMenu(const QPoint& globalPos) override;
    void popupChannelMenu(const QPoint& globalPos, const QString& wordInfoCaption) override;
    void openBrowser(const QString& url) override;
    ISpellChecker* spellChecker() override;
    QString nowPlaying() const override;
    void attention(IChildWindow* window, const QString& title, const QString& text) override;
    QWidget* createQuickButtons(QWidget* parent, QuickButtonClicked clicked) override;
    // Tests put a recorder in place of the session bus.
    void setNotifier(INotifier* notifier) { notifier_ = notifier; }
    // Tests put a recorder in place of the desktop's notification area.
    void setSystemTray(ISystemTray* tray);
    // Called when the user ends the program from the tray icon's menu.
    void setQuitHandler(std::function<void()> quit) { quit_ = std::move(quit); }

    // The loaded main window, or nullptr.
    frmMain* main() const;
    frmMain* loadMain();

    static WebViewFactory DesktopWebViews();

private:
    SessionContext& session_;
    WebViewFactory webViews_;
    QPointer<frmMain> main_;
    QPointer<frmChannelList> rooms_;
    QList<QPointer<frmWordInfo>> popups_;
    // Popups ask the search service a few at a time; the rest wait their turn.
    static constexpr int kSearchesAtOnce = 3;
    RequestGate searchGate_{kSearchesAtOnce};
    // Opened on first use, one per language, kept while windows may point at them.
    std::map<QString, std::unique_ptr<ISpellChecker>> spellers_;
    std::unique_ptr<DBusNotifier> busNotifier_;
    INotifier* notifier_ = nullptr;
    QPointer<ISystemTray> tray_;
    std::function<void()> quit_;
};
