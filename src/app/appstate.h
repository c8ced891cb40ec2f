#pragma once

#include <QString>
#include <QtGlobal>

class clsQuorvix;
class IPlatformServices;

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
