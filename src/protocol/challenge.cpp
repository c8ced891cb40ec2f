#include "protocol/challenge.h"

#include <cmath>

std::optional<QString> challengeAnswer(qint32 challenge, qsizetype nickLength, int multiplier,
                                       int mask) {
    if (nickLength <= 0 || multiplier <= 0) {
        return std::nullopt;
    }
    const double q = std::fabs(static_cast<double>(challenge)) /
                     (static_cast<double>(nickLength) * static_cast<double>(multiplier));
    // The integer part is what the decimal text of q shows before its separator when written
    // with 15 significant digits; values so small that they print in exponent form count as 0.
    QString digits = QString::number(q, 'g', 15);
    qint64 integerPart = 0;
    if (digits.contains(QLatin1Char('e'))) {
        integerPart = std::llround(q);
    } else {
        qsizetype cut = digits.indexOf(QLatin1Char('.'));
        if (cut < 0) {
            cut = digits.indexOf(QLatin1Char(','));
        }
        if (cut >= 0) {
            digits.truncate(cut);
        }
        integerPart = digits.toLongLong();
    }
    const qint64 answer = integerPart ^ (mask & 0xFFFF);
    return QStringLiteral(">%1#%2").arg(multiplier).arg(answer);
}
