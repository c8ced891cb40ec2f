/*
 * Builds the German wording of the transcript's notices and tells link words and action lines from
 * other text. The functions share no state and can be called in any order. Warning, join, leave,
 * kick and level-change texts get their square brackets from one helper, while ban entries stay
 * without them. Only a level change returns a colour with its text, since that colour depends on
 * both levels.
 */
#include "conversation/transcriptlines.h"

#include "protocol/serverlists.h"

#include <QStringList>

#include <array>

namespace transcript {
namespace {

const std::array<QLatin1String, 7> kLinkSchemes = {
    QLatin1String("ed2k://"),     QLatin1String("telnet://"), QLatin1String("https://"),
    QLatin1String("kestrano://"), QLatin1String("file://"),   QLatin1String("ftp://"),
    QLatin1String("http://"),
};

QString bracketed(const QString& inner) {
    return QLatin1Char('[') + inner + QLatin1Char(']');
}

// "YYYYMMDDhhmmss" as "DD.MM.YYYY um hh:mm:ss"; a short stamp leaves parts empty.
QString banStamp(const QString& stamp) {
    // mid() past the end gives an empty string, so a stamp of only eight digits ends in " um ::".
    return stamp.mid(6, 2) + QLatin1Char('.') + stamp.mid(4, 2) + QLatin1Char('.') +
           stamp.mid(0, 4) + QStringLiteral(" um ") + stamp.mid(8, 2) + QLatin1Char(':') +
           stamp.mid(10, 2) + QLatin1Char(':') + stamp.mid(12, 2);
}

}  // namespace

bool IsLinkWord(QStringView word) {
    // Every scheme ends in "://" within its first ten characters: most words are done here.
    const qsizetype mark = word.left(11).indexOf(u"://");
    if (mark < 0) {
        return false;
    }
    for (const QLatin1String scheme : kLinkSchemes) {
        if (word.startsWith(scheme, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

bool IsActionText(const QString& text) {
    return text.startsWith(QLatin1String("/me "));
}

QString WarningText(const QString& text) {
    return bracketed(text);
}

QString JoinText(const QString& user, const QString& channel) {
    return bracketed(user + QStringLiteral(" betritt ") + channel);
}

QString LeaveText(const QString& user, const QString& channel) {
    return bracketed(user + QStringLiteral(" verlässt ") + channel);
}

QString KickText(const QString& user, const QString& op) {
    return bracketed(user + QStringLiteral(" wurde von ") + op + QStringLiteral(" gekickt"));
}

std::optional<Line> LevelChangeLine(const QString& user, const QString& op, int oldLevel,
                                    int newLevel) {
    if (oldLevel < 0) {
        return std::nullopt;
    }
    const int o = oldLevel;
    // From here n is at least 0: old level 3 and new level -1 give n = 0, the loss line.
    const int n = newLevel < 0 ? 0 : newLevel;
    const QString by = QStringLiteral(" durch ") + op;
    if (n == 1 && o == 0) {
        return Line{bracketed(user + QStringLiteral(" erhält temporäre Oprechte") + by),
                    kLevelGain};
    }
    // Must come before the n >= 2 case, which would otherwise take 8 and 9 as well.
    if (n == 8 || n == 9) {
        return Line{bracketed(user + QStringLiteral(" bekommt Adminrechte") + by), kLevelGain};
    }
    if (n >= 2) {
        return Line{bracketed(user + QStringLiteral(" erhält Oprechte (Stufe ") +
                              QString::number(n) + QLatin1Char(')') + by),
                    kLevelGain};
    }
    if (n == 0 && o >= 1) {
        return Line{bracketed(user + QStringLiteral(" verliert Oprechte") + by), kLevelLoss};
    }
    // Same wording as the rise from 0 to 1; only the colour shows that the user came down.
    if (n == 1 && o >= 2) {
        return Line{bracketed(user + QStringLiteral(" erhält temporäre Oprechte") + by),
                    kLevelLoss};
    }
    // Only unchanged levels get here, 0 to 0 or 1 to 1.
    return Line{bracketed(user + QStringLiteral(" Level durch ") + op + QStringLiteral(" von ") +
                          QString::number(o) + QStringLiteral(" in ") + QString::number(n) +
                          QStringLiteral(" geändert")),
                kLevelOther};
}

QList<QString> BanlistLines(const QString& list) {
    if (list.isEmpty()) {
        return {QStringLiteral("[In diesem Raum sind keine Benutzer gebannt]")};
    }
    // The heading stays even if no entry can be decoded, so the result is never empty.
    QList<QString> lines{QStringLiteral("Banlist:")};
    for (const BanEntry& ban : DecodeBanList(list)) {
        lines.append(ban.user + QStringLiteral(" (gebannt von ") + ban.byOperator +
                     QStringLiteral(" am ") + banStamp(ban.stamp) + QStringLiteral(" Uhr)"));
    }
    return lines;
}

}  // namespace transcript
