/*
 * Appends time-stamped lines to one text file per day. Each append goes through openFor, which
 * keeps the current file open until a line with another date arrives.
 */
#include "conversation/textlog.h"

#include <QDir>

TextLog::TextLog(QString programFolder, logpaths::LogKind kind, QString name)
    : programFolder_(std::move(programFolder)), kind_(kind), name_(std::move(name)) {}

QString TextLog::pathFor(const QDate& day) const {
    return logpaths::LogFolder(programFolder_, kind_, name_) + QLatin1Char('/') +
           day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt");
}

bool TextLog::openFor(const QDate& day) {
    if (file_.isOpen() && openDay_ == day) {
        return true;
    }
    // QFile must be closed before it gets a new name.
    file_.close();
    logpaths::CreateLogFolder(programFolder_, kind_, name_);
    file_.setFileName(pathFor(day));
    // Unbuffered: every line reaches the file at once, so a crash loses nothing said before.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        // The file stays closed, so the next append tries again; this line is dropped.
        return false;
    }
    openDay_ = day;
    return true;
}

void TextLog::append(const QDateTime& when, const QString& text) {
    if (!openFor(when.date())) {
        return;
    }
    QString line = text;
    // CR LF goes first so that it becomes one blank, not two.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QString stamped = QLatin1Char('[') + when.toString(QStringLiteral("HH:mm:ss")) +
                            QStringLiteral("] ") + line + QLatin1Char('\n');
    file_.write(stamped.toUtf8());
}
