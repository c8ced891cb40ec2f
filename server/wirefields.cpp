/*
 * Cuts a protocol line's remainder at its separators and cleans raw lines.
 */
#include "wirefields.h"

namespace wire {

QStringList fields(const QString& remainder) {
    return remainder.split(kSeparator);
}

// With leading 2, "a#b#c#d" gives "c#d": separators inside the free text survive.
std::optional<QString> textAfter(const QString& remainder, int leading) {
    qsizetype pos = 0;
    for (int i = 0; i < leading; ++i) {
        const qsizetype hash = remainder.indexOf(kSeparator, pos);
        if (hash < 0) {
            return std::nullopt;
        }
        pos = hash + 1;
    }
    return remainder.mid(pos);
}

QString cleanLine(QString line) {
    line.remove(QChar(0));
    if (line.endsWith(QLatin1Char('\r'))) {
        line.chop(1);
    }
    return line;
}

}  // namespace wire
