#pragma once

#include "conversation/logpaths.h"

#include <QDate>
#include <QFile>
#include <QString>

// The readable companion of a conversation's RTF transcript: one UTF-8 text file per room or
// dialog and day ("logs/channels/<room>/2026-12-15.txt"), each line with its time, appended as
// the lines arrive, so that grep and any editor can read what was said.
class TextLog {
public:
    TextLog(QString programFolder, logpaths::LogKind kind, QString name);

    // Appends "[HH:mm:ss] text"; a line break inside the text cannot start a forged line.
    // Failures (full disk, folder gone) are absorbed: the transcript stays the record.
    void append(const QDateTime& when, const QString& text);
    QString pathFor(const QDate& day) const;

private:
    bool openFor(const QDate& day);

    QString programFolder_;
    logpaths::LogKind kind_;
    QString name_;
    QDate openDay_;
    QFile file_;
};
