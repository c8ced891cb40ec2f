#pragma once

#include <QDateTime>
#include <QString>

// Shared helpers: the debug log, debugger trace lines and small text routines.

// Appends "[dd.MM.yyyy hh:mm:ss] message" + CR LF to DebugLog.txt in the program folder;
// the file is opened and closed on every call; failures are silent.
void WriteDebugLog(const QString& message);
// The same line format, for tests and callers that supply the time.
QString DebugLogLine(const QDateTime& when, const QString& message);
void DebugTrace(const QString& message);

bool StartsWith(const QString& text, const QString& prefix);
QString StripPrefix(const QString& text, const QString& prefix);
// The run of characters around the caret bounded by blanks and line breaks.
QString GetWordAtCaret(const QString& text, qsizetype caretOffset);
// "YYYYMMDDhhmmss" as German date text; detail 0 date, 1 with hours:minutes, 2 with seconds.
QString FormatTimestamp(const QString& stamp, qint16 detail);
bool OpenDocument(const QString& target, bool inNewBrowserWindow);

// The German general date format of the debug log and the short date of the settings file.
QString GeneralDateText(const QDateTime& when);
QString ShortDateText(const QDate& date);

// A protocol line as the complete debug log writes it: "SND " or "REC " and the line, with the
// password line, the challenge answer and the session-ID line reduced to their code and
// eight asterisks.
QString ProtocolLogLine(const QString& line, bool sent);
