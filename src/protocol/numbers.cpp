/*
 * Reads decimal text as a qint32 or qint16, giving nullopt unless the whole text is such a number.
 * Both functions pass their type's limits to toBounded, so the narrowing casts cannot lose
 * anything.
 */
#include "protocol/numbers.h"

#include <limits>

namespace wirenum {
namespace {

std::optional<qint64> toBounded(QStringView text, qint64 min, qint64 max) {
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && text[0] == QLatin1Char('-')) {
        negative = true;
        i = 1;
    }
    // Catches empty text and a lone minus sign.
    if (i == text.size()) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c - u'0');
        // For qint16, the digits 32768 pass here and the range check below keeps them only with a
        // minus sign. Stopping early also keeps long digit runs from overflowing value.
        if (value > max + 1) {  // the extra one admits the most negative value
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<qint32> toInt32(QStringView text) {
    const auto v =
        toBounded(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    if (!v) {
        return std::nullopt;
    }
    return static_cast<qint32>(*v);
}

std::optional<qint16> toInt16(QStringView text) {
    const auto v =
        toBounded(text, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    if (!v) {
        return std::nullopt;
    }
    return static_cast<qint16>(*v);
}

}  // namespace wirenum
