#pragma once

#include "protocol/servermessage.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The public operations of the windows that the session router, the window registry and the
// task bar talk to. The widgets implement them; tests put recording fakes in their place, so the
// routing can be checked without a display.

// Every child window of the frame: it has a task-bar tab and may take part in the shared
// placement of maximised channel windows. A virtual base: a window widget is a child window
// once, through its widget base and its conversation interface alike (one id, one ori).
struct CertificateFacts;
class IChildWindow {
public:
    IChildWindow();
    virtual ~IChildWindow();
    IChildWindow(const IChildWindow&) = delete;
    IChildWindow& operator=(const IChildWindow&) = delete;

    // Unique for the life of the program, never reused: the task bar's tag and key.
    quint64 windowId() const { return windowId_; }
    QString windowKey() const { return QString::number(windowId_); }

    virtual QString caption() const = 0;
    // Brings the window to the front and gives it the focus.
    virtual void focusWindow() = 0;
    // Placement inside the frame's child area, in pixels.
    virtual QRect placement() const = 0;
    virtual void setPlacement(const QRect& rect) = 0;
    virtual bool isNormalState() const = 0;

    // Placement memory for the shared placement (oriX, oriY, oriW, oriH); empty until the
    // shared placement first moves the window.
    QRect ori;

private:
    quint64 windowId_;
};

// A channel window's unload must remove it from its session's registry (MyChannel) and task
// bar, and clear the session's popup channel when it points here; the dialog and whois windows
// remove themselves from the registry the same way.
class IChannelWindow : public virtual IChildWindow {
public:
    virtual QString MyChannel() const = 0;
    virtual void AddUserMessage(const QString& User, const QString& Text) = 0;
    virtual void AddJoinMessage(const QString& User) = 0;
    virtual void AddLeaveMessage(const QString& User) = 0;
    virtual void AddWarningMessage(const QString& Text) = 0;
    virtual void AddImportantMessage(const QString& User, const QString& Message) = 0;
    virtual void UserLevelChanged(const QString& User, const QString& Operator,
                                  qint16 NewLevel) = 0;
    virtual void DisplayUserList(qint16 UserCount, const QString& UserList) = 0;
    virtual void ShowBanlist(const QString& List) = 0;
    // The main window's user menu: Action "dia", "profil", "level", "kick", ...; Param only
    // for "level".
    virtual void ProcessUserMenuAction(const QString& Action, const QString& Param) = 0;
    virtual void ShowWordInfo() = 0;
    // Closes the window (which leaves the room).
    virtual void Unload() = 0;
};

class IDialogWindow : public virtual IChildWindow {
public:
    virtual void AddUserMessage(const QString& User, const QString& Text) = 0;
    virtual void AddWarningMessage(const QString& Text) = 0;
    virtual void AddImportantMessage(const QString& User, const QString& Message) = 0;
    virtual void SetUserState(bool Offline, bool Away) = 0;
};

// What the whois answer says, as the server's event carries it.
using WhoisData = srv::WhoIsInfo;

class IWhoisWindow : public virtual IChildWindow {
public:
    // Asks the server for the live data again and, with RefreshProfile, reloads the profile.
    virtual void RefreshData(bool RefreshProfile = true) = 0;
    virtual void ShowData(const WhoisData& data) = 0;
    virtual void UserIsOffline() = 0;
};

// The one room list window; reads the room list and room user list of its session.
class IRoomListWindow {
public:
    virtual ~IRoomListWindow() = default;
    virtual bool isShown() const = 0;
    virtual void showWindow() = 0;
    virtual void DisplayChannels() = 0;
    virtual void DisplayChannelUsers() = 0;
};

class IWordInfoWindow {
public:
    virtual ~IWordInfoWindow() = default;
    virtual void InitWithoutData(const QString& Word) = 0;
};

// What the router changes on the login window.
class ILoginView {
public:
    virtual ~ILoginView() = default;
    virtual void showWindow() = 0;
    virtual void hideWindow() = 0;
    virtual void EnableControls(bool enable) = 0;
    virtual void setStatus(const QString& text) = 0;
    virtual void setProgress(int value, int maximum) = 0;
    virtual void setProgressVisible(bool visible) = 0;
    virtual void focusOK() = 0;
    // The server's certificate was not trusted: the user decides whether to log in anyway.
    virtual void askAboutCertificate(const CertificateFacts& facts) = 0;
};

// What the router changes on the main window. AddLogEntry is the frame's own operation and keeps
// its established name; the others are ours (camelCase) and stand for its controls: the friends
// list lstFriends and the menu entries mnuUserSrvKick and mnuUserBrutalSrvKick.
class IMainView {
public:
    virtual ~IMainView() = default;
    virtual void showWindow() = 0;
    // Shows the session's online friends in lstFriends.
    virtual void setFriends(const QStringList& nicknames) = 0;
    virtual void AddLogEntry(const QString& text) = 0;
    // Shows or hides mnuUserSrvKick and mnuUserBrutalSrvKick.
    virtual void setServerKickMenus(bool srvKick, bool brutalSrvKick) = 0;
};

// Creates the windows that the router and the registry need. A window kind that does not
// exist yet yields nullptr, which every caller treats as an absent window.
class IWindowFactory {
public:
    virtual ~IWindowFactory() = default;
    // The new window is initialised, shown and has its task-bar tab.
    virtual IChannelWindow* createChannelWindow(const QString& room) = 0;
    virtual IDialogWindow* createDialogWindow(const QString& nickname) = 0;
    virtual IWhoisWindow* createWhoisWindow(const QString& nickname) = 0;
    virtual IWordInfoWindow* createWordInfoWindow() = 0;
    // Word-information popups open now.
    virtual int openWordInfoWindows() const { return 0; }
    // The one room list window, loaded (hidden) when create is set and it is not loaded.
    virtual IRoomListWindow* roomListWindow(bool create) = 0;
    // The main window, loaded (hidden) when create is set and it is not loaded.
    virtual IMainView* mainWindow(bool create) = 0;
    // A new mail window in the main window, loading the inbox.
    virtual void openMailWindow() {}
};
