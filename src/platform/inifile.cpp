/*
 * Reads and writes single entries of an INI file. Each call loads the whole file through
 * readLines() and walks its lines with the same section and key helpers, so nothing is cached
 * between calls. write() changes or adds one entry, plus the section if it is absent, and then
 * saves all lines again with CR LF ends.
 */
#include "platform/inifile.h"

#include "platform/cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace inifile {
namespace {

bool readLines(const QString& path, QStringList& lines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QString text = cp1252::decode(file.readAll());
    lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    // The final line break leaves an empty last element. If it stayed, write() would add one more
    // blank line with each save.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return true;
}

// The section name of a "[name]" line, or a null string for any other line.
QString sectionName(const QString& line) {
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
        return t.mid(1, t.size() - 2).trimmed();
    }
    return QString();
}

bool keyMatches(const QString& line, const QString& key, QString* value) {
    // The first '=' divides the line, so "a=b=c" has the key "a" and the value "b=c".
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0 || line.trimmed().startsWith(QLatin1Char(';'))) {
        return false;
    }
    if (line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) != 0) {
        return false;
    }
    if (value) {
        *value = line.mid(eq + 1).trimmed();
    }
    return true;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString read(const QString& path, const QString& section, const QString& key,
             const QString& fallback) {
    QStringList lines;
    if (!readLines(path, lines)) {
        return fallback.left(kMaxValueLength);
    }
    bool inSection = false;
    for (const QString& line : lines) {
        const QString name = sectionName(line);
        if (!name.isNull()) {
            // Set anew at each header, so a second section of the same name is searched too; the
            // first matching key in the file wins.
            inSection = sameName(name, section);
            continue;
        }
        QString value;
        if (inSection && keyMatches(line, key, &value)) {
            // The blanks around the value went before the quotes do, so blanks inside the quotes
            // are kept.
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
                value.endsWith(QLatin1Char('"'))) {
                value = value.mid(1, value.size() - 2);
            }
            return value.left(kMaxValueLength);
        }
    }
    return fallback.left(kMaxValueLength);
}

bool write(const QString& path, const QString& section, const QString& key, const QString& value) {
    QStringList lines;
    if (!readLines(path, lines) && QFileInfo::exists(path)) {
        return false;  // rewriting a file we cannot read would keep only this one entry
    }
    const QString entry = key.trimmed() + QLatin1Char('=') + value;
    qsizetype sectionLine = -1;
    qsizetype insertAt = -1;
    bool done = false;
    for (qsizetype i = 0; i < lines.size() && !done; ++i) {
        const QString name = sectionName(lines[i]);
        if (!name.isNull()) {
            if (sectionLine >= 0) {
                break;  // past the end of our section
            }
            if (sameName(name, section)) {
                sectionLine = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (sectionLine < 0) {
            continue;
        }
        if (keyMatches(lines[i], key, nullptr)) {
            lines[i] = entry;
            done = true;
        } else if (!lines[i].trimmed().isEmpty()) {
            // Moves past the last line with content, so a new entry lands above the blank lines
            // before the next section. With "[A]", "x=1", "", "[B]" it goes in at index 2.
            insertAt = i + 1;
        }
    }
    if (!done && sectionLine >= 0) {
        lines.insert(insertAt, entry);
    } else if (!done) {
        lines << QLatin1Char('[') + section.trimmed() + QLatin1Char(']') << entry;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // Characters without a Windows-1252 byte become '?'. QSaveFile remembers a failed write, and
    // commit() then returns false and leaves the old file in place.
    file.write(cp1252::encode(lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")));
    return file.commit();
}

}  // namespace inifile
