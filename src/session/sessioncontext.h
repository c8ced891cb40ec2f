#pragma once

#include "protocol/serverlists.h"
#include "session/friendsmodel.h"
#include "session/roommembers.h"
#include "session/windowregistry.h"
#include "session/taskbarmodel.h"

#include <QList>
#include <QtGlobal>

class clsQuorvix;

// What one login session's windows share: the protocol client, the open windows, the task
// bar, and what the windows hand one another. This is the program-wide state of the session
// (under its established names: QuorvixClient, PopupChannel, OnlineUserCount, ...), held by
// the session form for the whole run; the window factory hands it to every window it creates,
// and windows find each other through it instead of through globals.
struct SessionContext {
    explicit SessionContext(clsQuorvix& quorvix, IWindowFactory* factory = nullptr)
        : QuorvixClient(quorvix), registry(factory) {}
    SessionContext(const SessionContext&) = delete;
    SessionContext& operator=(const SessionContext&) = delete;

    clsQuorvix& QuorvixClient;
    WindowRegistry registry;
    TaskbarModel taskbar;
    FriendsModel friends;
    // The users of each room whose window is open; the window draws them.
    RoomMembersBook roomMembers;
    // The channel window that last popped up the main window's user or channel menu.
    IChannelWindow* PopupChannel = nullptr;
    // -1 while the windows lie over a maximised channel window (ArrangeSharedPlacement), else 0.
    qint16 SharedPlacementMode = 0;
    // The server's count of users online.
    qint32 OnlineUserCount = 0;

    // Room-list data, filled by the session router, read by the room list window.
    QList<RoomListEntry> RoomList;
    QList<RoomUserEntry> RoomUserList;
    bool RoomUsersRequested = false;
};

// Lays every child window of the task bar over the reference window's rectangle (mode true)
// or puts them back where they were (mode false). Windows never moved by the shared placement
// have no placement memory and are left where they are on restore.
void ArrangeSharedPlacement(SessionContext& session, bool mode, const IChildWindow* reference);
