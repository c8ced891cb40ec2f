#pragma once

#include <QString>
#include <QStringList>

// The options of the pages "Allgemein / Start", "Login" and "Debug", kept per user in the
// settings store below "User\<nickname>\Options" ("True"/"False", the program list as
// "RunOnStartCount" and "RunOnStart1".."RunOnStartN"). The defaults are the designed states of
// the check boxes.
struct UserOptions {
    // Start.
    bool AutoStartWithWindows = false;  // an XDG autostart entry for this user's desktop
    bool AutoStartWhenOnline = false;   // kept only: this platform has no such start
    bool CheckForUpdates = false;       // the update check when the login window opens
    QStringList RunOnStart;             // programs started with the client, without a shell
    // Login.
    bool SaveNickname = true;
    bool SavePassword = true;
    bool AutoLogin = false;
    // Debug.
    bool LogLoginErrors = true;
    bool CompleteDebugLog = false;
    bool EnableDebugConsole = false;
    // Login: log in again after a broken connection.
    bool Reconnect = true;
    // Chat / Highlighting, Korrektur, Logs; Dialoge / Logs.
    bool Notify = true;
    bool SpellCheck = false;
    bool TextLogs = false;
    bool DialogTextLogs = false;

    bool operator==(const UserOptions& other) const;
};

// An empty nickname means CurrentNickName; with neither, the defaults are read and nothing is
// written.
UserOptions LoadUserOptions(const QString& nickName = QString());
// One check box's stored value (its designed state when none is stored), for code that acts on
// a single option where it is needed.
bool UserOptionFlag(bool UserOptions::*member, const QString& nickName = QString());
// The options kept as text in the same place: "AutoJoin", "HighlightWords", "SpellLanguage".
QString UserOptionText(const QString& name, const QString& fallback,
                       const QString& nickName = QString());
void SaveUserOptionText(const QString& name, const QString& value,
                        const QString& nickName = QString());
void SaveUserOptions(const UserOptions& options, const QString& nickName = QString());
