#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the page "Allgemein / Start" sets in motion: the desktop's autostart entry and the
// programs started with the client.

// The autostart entry: ~/.config/autostart/velmoraqx.desktop (XDG_CONFIG_HOME respected).
QString AutostartEntryPath();
// The "Exec" value that starts exactly this program file, quoted for a desktop entry; empty
// when the path cannot be written there (not absolute, or holding control characters).
QString DesktopExecValue(const QString& executable);
// Writes (on) or removes (off) the entry pointing at executable; false with a German message
// when that fails.
bool SetAutostartEntry(bool on, const QString& executable, QString* error = nullptr);

// Starts each program directly (no shell, no arguments); a program that cannot be started is
// reported in a message box and the others still start.
using ProgramLauncher = std::function<bool(const QString& program)>;
bool LaunchDetached(const QString& program);
void StartRunOnStartPrograms(const QStringList& programs,
                             const ProgramLauncher& launch = LaunchDetached);
