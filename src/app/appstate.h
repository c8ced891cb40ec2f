#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

class IPlatformServices;

// The state that the whole program shares: where it lives, who is logged in, the language,
// the debug switches, the platform services. One instance lives for the program's life; tests
// reset it between cases. What belongs to one login session (the protocol client, the open
// windows, the task bar, the room list, ...) is the session's own (SessionContext), handed to
// the windows by the window factory.
struct ProgramState {
    QString ChatServerAddress;
    QString CurrentNickName;
    quint8 OperatingSystemID = 0;
    bool IsWin2000OrXP = false;
    QString QuickButtonsIniPath;
    QString MP3PlayerIniPath;
    bool DebugConsoleEnabled = false;
    // Title of the song the MP3 player plays; empty while it is stopped.
    QString CurrentSongTitle;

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
