/*
 * Formats dates, log lines and protocol timestamps, picks the word at the caret, and passes trace
 * lines and documents on to the platform services. WriteDebugLog builds its line with DebugLogLine
 * and appends it, encoded as cp1252, to a file in the shared program folder, so that folder has to
 * be set first. ProtocolLogLine only builds text; writing it is up to the caller.
 */
#include "app/misc.h"

#include "app/appstate.h"
#include "platform/cp1252.h"
#include "platform/services.h"

#include <QFile>

QString GeneralDateText(const QDateTime& when) {
    return when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString ShortDateText(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString DebugLogLine(const QDateTime& when, const QString& message) {
    return QLatin1Char('[') + GeneralDateText(when) + QLatin1String("] ") + message +
           QLatin1String("\r\n");
}

void WriteDebugLog(const QString& message) {
    QFile file(ProgramFile(QStringLiteral("DebugLog.txt")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return;
    }
    file.write(cp1252::encode(DebugLogLine(QDateTime::currentDateTime(), message)));
}

void DebugTrace(const QString& message) {
    App().Services->debugString(message);
}

bool StartsWith(const QString& text, const QString& prefix) {
    return text.startsWith(prefix, Qt::CaseSensitive);
}

QString StripPrefix(const QString& text, const QString& prefix) {
    return StartsWith(text, prefix) ? text.mid(prefix.size()) : text;
}

QString GetWordAtCaret(const QString& text, qsizetype caretOffset) {
    if (caretOffset <= 0 || caretOffset > text.size()) {
        return QString();
    }
    // Positions count from 1 here: position p is the character just before the caret.
    qsizetype pos = caretOffset;
    const auto at = [&text](qsizetype p) { return text.at(p - 1); };
    // Walks left to the nearest blank or line break. In "abc def" with caret 5 it starts at "d",
    // stops on the blank at position 4, and the steps below reduce " def" to "def".
    while (at(pos) != QLatin1Char(' ')) {
        if (at(pos) == QLatin1Char('\n') || at(pos) == QLatin1Char('\r')) {
            break;
        }
        if (--pos == 0) {
            pos = 1;
            break;
        }
    }
    QString word = text.mid(pos - 1);
    qsizetype first = 0;
    qsizetype last = word.size();
    while (first < last && word.at(first) == QLatin1Char(' ')) {
        ++first;
    }
    while (last > first && word.at(last - 1) == QLatin1Char(' ')) {
        --last;
    }
    word = word.mid(first, last - first);
    // With each break reduced to one LF, a single removal drops the break the walk stopped on. A
    // second break behind it leaves an empty word.
    word.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    word.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (word.startsWith(QLatin1Char('\n'))) {
        word.remove(0, 1);
    }
    const qsizetype blank = word.indexOf(QLatin1Char(' '));
    const qsizetype lf = word.indexOf(QLatin1Char('\n'));
    if (blank >= 0 && (lf < 0 || blank < lf)) {
        word.truncate(blank);
    } else if (lf >= 0) {
        word.truncate(lf);
    }
    return word;
}

// "20240305140709" with detail 2 gives "05.03.2024 14:07:09". Fewer than 14 characters give an
// empty text even for detail 0; whether they are digits is not checked.
QString FormatTimestamp(const QString& stamp, qint16 detail) {
    if (stamp.size() < 14) {
        return QString();
    }
    QString out =
        stamp.mid(6, 2) + QLatin1Char('.') + stamp.mid(4, 2) + QLatin1Char('.') + stamp.mid(0, 4);
    if (detail >= 1) {
        out += QLatin1Char(' ') + stamp.mid(8, 2) + QLatin1Char(':') + stamp.mid(10, 2);
    }
    if (detail >= 2) {
        out += QLatin1Char(':') + stamp.mid(12, 2);
    }
    return out;
}

bool OpenDocument(const QString& target, bool inNewBrowserWindow) {
    return App().Services->openDocument(target, inNewBrowserWindow);
}

namespace {

QString masked(const QString& line) {
    return line.left(1) + QStringLiteral("********");
}

}  // namespace

// Masking depends on the direction: a received line starting with "d" is masked, a sent one is
// logged in full. The fixed number of asterisks also hides the length.
QString ProtocolLogLine(const QString& line, bool sent) {
    const bool secret =
        sent ? (line.startsWith(QLatin1Char(')')) || line.startsWith(QLatin1Char('>')))
             : line.startsWith(QLatin1Char('d'));
    return (sent ? QStringLiteral("SND ") : QStringLiteral("REC ")) +
           (secret ? masked(line) : line);
}
