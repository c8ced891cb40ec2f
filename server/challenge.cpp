/*
 * Computes the whole answer line, code character included, that fits a login challenge.
 */
#include "challenge.h"

#include "chatcodes.h"

#include <cmath>

namespace challenge {

QString expectedAnswer(qint32 number, qsizetype nickLength, int multiplier, int mask) {
    if (nickLength <= 0 || multiplier <= 0) {
        return QString();
    }
    const double quotient =
        std::fabs(static_cast<double>(number)) / (static_cast<double>(nickLength) * multiplier);
    const auto integerPart = static_cast<qint64>(std::floor(quotient));
    // For number -1000, length 4, multiplier 10 and mask 5: 1000 / 40 = 25, and 25 ^ 5 = 28.
    const qint64 value = integerPart ^ static_cast<qint64>(mask);
    return code::line(code::kAnswer, {QString::number(multiplier), QString::number(value)});
}

}  // namespace challenge
