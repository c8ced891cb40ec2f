#include "conversation/highlightrules.h"

namespace {

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool occursAsWord(const QString& text, const QStringMatcher& matcher) {
    const QString& word = matcher.pattern();
    for (qsizetype at = matcher.indexIn(text, 0); at >= 0; at = matcher.indexIn(text, at + 1)) {
        const qsizetype end = at + word.size();
        const bool startsWord =
            at == 0 || !isWordCharacter(text.at(at - 1)) || !isWordCharacter(word.front());
        const bool endsWord =
            end >= text.size() || !isWordCharacter(text.at(end)) || !isWordCharacter(word.back());
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

}  // namespace

void HighlightRules::setWords(const QStringList& words) {
    words_.clear();
    matchers_.clear();
    for (const QString& word : words) {
        const QString trimmed = word.trimmed();
        if (!trimmed.isEmpty() && !words_.contains(trimmed, Qt::CaseInsensitive)) {
            words_ << trimmed;
            matchers_.emplace_back(trimmed, Qt::CaseInsensitive);
        }
    }
}

bool HighlightRules::matches(const QString& text) const {
    for (const QStringMatcher& matcher : matchers_) {
        if (occursAsWord(text, matcher)) {
            return true;
        }
    }
    return false;
}

QStringList HighlightRules::parse(const QString& text, const QString& ownNick) {
    QStringList words;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.compare(QLatin1String("%me%"), Qt::CaseInsensitive) == 0) {
            line = ownNick;
        }
        if (!line.isEmpty()) {
            words << line;
        }
    }
    return words;
}
