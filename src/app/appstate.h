#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

class clsQuorvix;
class IPlatformServices;
class IChannelWindow;
class IChildWindow;
class WindowRegistry;
class TaskbarModel;

// One room of the last room list.
struct RoomListEntry {
    QString Name;
    qint16 UserCount = 0;
    bool Highlighted = false;
    QString Owner;
    QString Topic;
    QString HomePage;
};

// One user of the room that the room list window last asked about.
struct RoomUserEntry {
    QString Nick;
    bool Flag = false;
    qint16 Level = 0;
};

// The state that the whole program shares. One instance lives for the program's life; tests
// reset it between cases.
struct ProgramState {
    clsQuorvix* QuorvixClient = nullptr;
    QString ChatServerAddress;
    QString CurrentNickName;
    quint8 OperatingSystemID = 0;
    bool IsWin2000OrXP = false;
    QString QuickButtonsIniPath;
    QString MP3PlayerIniPath;
    bool DebugConsoleEnabled = false;
    qint32 OnlineUserCount = 0;
    qint16 SharedPlacementMode = 0;
    // Title of the song the MP3 player plays; empty while it is stopped.
    QString CurrentSongTitle;

    // Room-list data, filled by the session router, read by the room list window.
    QList<RoomListEntry> RoomList;
    QList<RoomUserEntry> RoomUserList;
    bool RoomUsersRequested = false;
    // The channel window that last popped up the main window's user or channel menu.
    IChannelWindow* PopupChannel = nullptr;
    // Every child window with a task-bar tab, in the order the tabs were added.
    QList<IChildWindow*> TaskbarWindows;
    // Owned by the session form; null before it is loaded (and in tests that need neither).
    WindowRegistry* Registry = nullptr;
    TaskbarModel* Taskbar = nullptr;

    // The language pack chosen last, and per window key (any letter case, folded) that
    // window's string table from the pack applied last.
    QString CurrentLangFile;
    QHash<QString, QHash<QString, QString>> LangStrings;
    // Mirrors the logged-in user's option "Kompletten Debuglog erstellen", read on every
    // protocol line, so it is kept here rather than asked of the store each time.
    bool CompleteDebugLog = false;

    // Where the program file lives; settings, logs and the store sit beside it.
    QString ProgramFolder;
    // The per-user key file that protects saved passwords; empty = the user's data folder.
    QString PasswordKeyFile;
    // The older per-user settings file read as a fallback; empty = the user's config folder.
    QString LegacySettingsFile;
    IPlatformServices* Services = nullptr;
};

ProgramState& App();
void ResetProgramState();

// Joins the program folder and a file name with the platform's separator.
QString ProgramFile(const QString& name);
QString MainIniPath();
