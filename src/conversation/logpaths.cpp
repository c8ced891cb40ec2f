#include "conversation/logpaths.h"

#include <QCryptographicHash>
#include <QDir>

namespace logpaths {
namespace {

// Linux allows 255 bytes per path component; leave room below it for the hash suffix.
constexpr qsizetype kMaxFolderBytes = 200;

bool needsEscape(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x7F || u == '%' || u == '/' || u == '\\';
}

QString percentByte(char16_t u) {
    return QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
}

bool unpairedSurrogate(const QString& name, qsizetype i) {
    const QChar c = name.at(i);
    if (c.isHighSurrogate()) {
        return i + 1 >= name.size() || !name.at(i + 1).isLowSurrogate();
    }
    return c.isLowSurrogate() && (i == 0 || !name.at(i - 1).isHighSurrogate());
}

// A lone surrogate has no file-name encoding; "%u" + four hex digits keeps it distinct.
QString escapeCharacters(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (needsEscape(c)) {
            out += percentByte(c.unicode());
        } else if (unpairedSurrogate(name, i)) {
            out += QStringLiteral("%u") +
                   QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

// Cuts a name to the byte limit on a character boundary and appends a short hash of the whole
// original, so long names stay distinct and recognisable.
QString limitLength(const QString& escaped, const QString& original) {
    if (escaped.toUtf8().size() <= kMaxFolderBytes) {
        return escaped;
    }
    const QByteArray hash =
        QCryptographicHash::hash(original.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    QString cut = escaped;
    while (cut.toUtf8().size() > kMaxFolderBytes - 17) {
        cut.chop(cut.size() >= 2 && cut.at(cut.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    // Never end in the middle of a percent escape: that would read as a different character.
    const qsizetype percent = cut.lastIndexOf(QLatin1Char('%'));
    if (percent >= 0 && percent > cut.size() - 3) {
        cut.truncate(percent);
    }
    return cut + QLatin1Char('~') + QString::fromLatin1(hash);
}

QString kindFolder(LogKind kind) {
    return kind == LogKind::Channel ? QStringLiteral("channels") : QStringLiteral("dias");
}

}  // namespace

QString LogFileName(const QDateTime& when) {
    const QDate d = when.date();
    const QTime t = when.time();
    return QStringLiteral("%1.%2.%3-%4.%5.%6")
        .arg(d.day())
        .arg(d.month())
        .arg(d.year())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

QString SafeFolderName(const QString& name) {
    if (name.isEmpty()) {
        return QStringLiteral("%");
    }
    if (name == QLatin1String(".")) {
        return QStringLiteral("%2E");
    }
    if (name == QLatin1String("..")) {
        return QStringLiteral("%2E%2E");
    }
    return limitLength(escapeCharacters(name), name);
}

QString LogFolder(const QString& programFolder, LogKind kind, const QString& name) {
    QString base = programFolder;
    if (!base.endsWith(QLatin1Char('/'))) {
        base += QLatin1Char('/');
    }
    return base + QStringLiteral("logs/") + kindFolder(kind) + QLatin1Char('/') +
           SafeFolderName(name);
}

QString LogFilePath(const QString& programFolder, LogKind kind, const QString& name,
                    const QString& logFileName) {
    return LogFolder(programFolder, kind, name) + QLatin1Char('/') + logFileName +
           QStringLiteral(".rtf");
}

bool CreateLogFolder(const QString& programFolder, LogKind kind, const QString& name) {
    return QDir().mkpath(LogFolder(programFolder, kind, name));
}

}  // namespace logpaths
