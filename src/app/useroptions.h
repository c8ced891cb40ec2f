#pragma once

#include <QString>
#include <QStringList>

// The options of the options window's pages, kept per user in the settings store below
// "User\<nickname>\Options" ("True"/"False", the program list as "RunOnStartCount" and
// "RunOnStart1".."RunOnStartN"). One type per page or feature, so that code acting on one of
// them reads only its own; the defaults are the designed states of the check boxes.

// "Allgemein / Start".
struct StartOptions {
    bool AutoStartWithWindows = false;  // an XDG autostart entry for this user's desktop
    bool AutoStartWhenOnline = false;   // kept only: this platform has no such start
    bool CheckForUpdates = false;       // the update check when the login window opens
    QStringList RunOnStart;             // programs started with the client, without a shell
    bool TrayIcon = false;              // the icon in the desktop's notification area
    bool CloseToTray = false;           // closing the frame hides it there instead of logging out
    bool operator==(const StartOptions& other) const;
};

// "Allgemein / Login".
struct LoginOptions {
    bool SaveNickname = true;
    bool SavePassword = true;
    bool AutoLogin = false;
    bool Reconnect = true;  // log in again after a broken connection
    bool operator==(const LoginOptions& other) const;
};

// "Allgemein / Debug".
struct DebugOptions {
    bool LogLoginErrors = true;
    bool CompleteDebugLog = false;
    bool EnableDebugConsole = false;
    bool operator==(const DebugOptions& other) const;
};

// The rooms' pages: "Chat / Highlighting", "Chat / Korrektur", "Chat / Logs".
struct ChatOptions {
    bool Notify = true;
    bool SpellCheck = false;
    bool TextLogs = false;
    bool operator==(const ChatOptions& other) const;
};

// "Dialoge / Logs".
struct DialogOptions {
    bool DialogTextLogs = false;
    bool operator==(const DialogOptions& other) const;
};

// Every page at once, as the options window edits and stores them.
struct UserOptions {
    StartOptions Start;
    LoginOptions Login;
    DebugOptions Debug;
    ChatOptions Chat;
    DialogOptions Dialogs;
    bool operator==(const UserOptions& other) const;
};

// An empty nickname means CurrentNickName; with neither, the defaults are read and nothing is
// written.
StartOptions LoadStartOptions(const QString& nickName = QString());
LoginOptions LoadLoginOptions(const QString& nickName = QString());
DebugOptions LoadDebugOptions(const QString& nickName = QString());
ChatOptions LoadChatOptions(const QString& nickName = QString());
DialogOptions LoadDialogOptions(const QString& nickName = QString());
UserOptions LoadUserOptions(const QString& nickName = QString());
void SaveUserOptions(const UserOptions& options, const QString& nickName = QString());
// The options kept as text in the same place: "AutoJoin", "HighlightWords", "SpellLanguage".
QString UserOptionText(const QString& name, const QString& fallback,
                       const QString& nickName = QString());
void SaveUserOptionText(const QString& name, const QString& value,
                        const QString& nickName = QString());
