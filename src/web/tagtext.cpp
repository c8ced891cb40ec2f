/*
 * Cuts values out of tag text and converts percent and entity codings. GetTagValue searches afresh
 * on each call, while TagIndex scans its text once and answers from two hash tables, handing names
 * longer than kIndexedNameLength to GetTagValue. Both apply the position limit through
 * withinPositions, so a change to one lookup has to be made in the other too.
 */
#include "web/tagtext.h"

#include "platform/cp1252.h"

#include <algorithm>

namespace {

// The largest 1-based position a marker may start at.
constexpr qsizetype kMaxPosition = 32767;
// Longer names (none of the numbered result tags is) are looked up the slow way.
constexpr qsizetype kIndexedNameLength = 24;

// Takes a 0-based index as indexOf gives it; -1 for no match fails as well. The largest index that
// passes is 32766, the 32767th character.
bool withinPositions(qsizetype index) {
    return index >= 0 && index + 1 <= kMaxPosition;
}

bool isPlainAlnum(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

}  // namespace

QString GetTagValue(const QString& text, const QString& name) {
    const QString open = QLatin1Char('<') + name + QLatin1Char('>');
    const qsizetype start = text.indexOf(open);
    if (!withinPositions(start)) {
        return QString();
    }
    // Searching only the rest skips closing markers before the opening one, and makes the limit
    // for the closing marker count from the start of the value.
    const QStringView rest = QStringView(text).mid(start + open.size());
    const qsizetype end = rest.indexOf(QStringLiteral("</") + name + QLatin1Char('>'));
    if (!withinPositions(end)) {
        return QString();
    }
    return rest.left(end).toString();
}

// One pass over the text gives what replacing "%", "+" and blank first and then every other
// character would give: the escapes consist of "%" and hex digits, which no later step touches.
QString URLEncode(const QString& text) {
    QString out;
    out.reserve(text.size() * 3);
    for (const QChar c : text) {
        const int byte = cp1252::fromUnicode(c);
        if (byte < 0 || isPlainAlnum(c)) {
            out += c;
        } else {
            out += QLatin1Char('%') + DoubleHex(byte);
        }
    }
    return out;
}

QString URLDecode(const QString& text) {
    if (!text.contains(QLatin1Char('%'))) {
        return text;
    }
    // Each piece after the first had a "%" before it: "a%41b%zz" splits into "a", "41b" and "zz",
    // the second gives "Ab", the third gets its "%" back, and the result is "aAb%zz".
    const QStringList pieces = text.split(QLatin1Char('%'));
    QString out = pieces.first();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString& piece = pieces.at(i);
        const int high = piece.size() >= 2 ? hexDigit(piece.at(0)) : -1;
        const int low = piece.size() >= 2 ? hexDigit(piece.at(1)) : -1;
        if (high < 0 || low < 0) {
            out += QLatin1Char('%') + piece;
            continue;
        }
        out += cp1252::toUnicode(static_cast<unsigned char>(high * 16 + low));
        out += QStringView(piece).mid(2);
    }
    return out;
}

QString HTMLReplace(const QString& text) {
    QString out = text;
    // The order shows in nested escapes: "&amp;lt;" ends as "&lt;" because "&lt;" was already
    // handled, while "&amp;apos;" ends as an apostrophe.
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    out.replace(QStringLiteral("&quote;"), QStringLiteral("\""));
    out.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    return out;
}

// The unsigned cast gives a negative number its eight-digit two's complement form: -1 becomes
// "FFFFFFFF", while 10 becomes "0A".
QString DoubleHex(qint32 number) {
    const QString hex = QString::number(static_cast<quint32>(number), 16).toUpper();
    return hex.size() < 2 ? hex.rightJustified(2, QLatin1Char('0')) : hex;
}

TagIndex::TagIndex(const QString& text) : text_(text) {
    const qsizetype size = text_.size();
    // The search goes on at i + 1 rather than behind the ">", so "<a<b>" records both "a<b" and
    // "b", as a plain search would find either.
    for (qsizetype i = text_.indexOf(QLatin1Char('<')); i >= 0;
         i = text_.indexOf(QLatin1Char('<'), i + 1)) {
        // The bounded look for ">" keeps a text full of stray "<" from costing a walk to its end
        // for each of them.
        const qsizetype limit = std::min(size, i + 2 + kIndexedNameLength);
        qsizetype end = i + 1;
        while (end < limit && text_.at(end) != QLatin1Char('>')) {
            ++end;
        }
        if (end >= limit) {
            continue;
        }
        const QString name = text_.mid(i + 1, end - i - 1);
        // Only the first place counts, as in GetTagValue. Closing markers are entered too, slash
        // included, since a name such as "/q" could be asked for.
        if (!firstOpen_.contains(name)) {
            firstOpen_.insert(name, i);
        }
        // i only grows, so each list is ascending, which the binary search in value() relies on.
        if (name.startsWith(QLatin1Char('/'))) {
            closes_[name.mid(1)].append(i);
        }
    }
}

QString TagIndex::value(const QString& name) const {
    if (name.size() > kIndexedNameLength) {
        return GetTagValue(text_, name);
    }
    const auto open = firstOpen_.constFind(name);
    if (open == firstOpen_.constEnd() || !withinPositions(open.value())) {
        return QString();
    }
    const auto closes = closes_.constFind(name);
    if (closes == closes_.constEnd()) {
        return QString();
    }
    // The 2 stands for the angle brackets: "<url=1>" at 10 has a name of 5 characters, so its
    // value starts at 17.
    const qsizetype start = open.value() + name.size() + 2;
    // The first closing marker at or behind start; one exactly at start means an empty value.
    const auto close = std::lower_bound(closes->cbegin(), closes->cend(), start);
    if (close == closes->cend() || !withinPositions(*close - start)) {
        return QString();
    }
    return text_.mid(start, *close - start);
}
