#pragma once

#include <QDateTime>
#include <QString>

// Where conversation transcripts are saved: "logs/channels/<room>/<LOGFileName>.rtf" and
// "logs/dias/<nick>/<LOGFileName>.rtf" below the program folder.
namespace logpaths {

enum class LogKind { Channel, Dialog };

// Day.month.year-hour.minute.second, every number without leading zeros (5.3.2002-9.7.3).
QString LogFileName(const QDateTime& when);

// A room or nickname as one folder name that stays inside its log folder. Ordinary names are
// kept as they are; "%", "/", "\", control characters (NUL included) are percent-encoded,
// "." and ".." have their dots encoded, an empty name becomes "%", a lone UTF-16 surrogate
// becomes "%uXXXX", and a name too long for one folder name (over 200 UTF-8 bytes) is cut and
// given "~" and a hash of the whole name, so that two long names do not collide.
QString SafeFolderName(const QString& name);

// "<programFolder>/logs/channels/<safe name>" or "<programFolder>/logs/dias/<safe name>".
QString LogFolder(const QString& programFolder, LogKind kind, const QString& name);
// LogFolder + "/" + logFileName + ".rtf". logFileName is our own LogFileName output.
QString LogFilePath(const QString& programFolder, LogKind kind, const QString& name,
                    const QString& logFileName);
// Creates the conversation's log folder; false when it could not be created.
bool CreateLogFolder(const QString& programFolder, LogKind kind, const QString& name);

}  // namespace logpaths
