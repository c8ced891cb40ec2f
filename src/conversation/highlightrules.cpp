/*
 * Decides whether a room line contains one of the user's words. parse() turns the option text into
 * words, and setWords() stores each one trimmed, case-folded and as a matcher, at the same index
 * in three lists. matches() folds the line once and searches it for the folded words; a line that
 * cannot be folded goes through the matchers instead. Either way a hit counts only if
 * isWholeWord() accepts its surroundings.
 */
#include "conversation/highlightrules.h"

#include <array>

namespace {

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Whether the word found at `at` in text stands on its own there.
bool isWholeWord(const QString& text, const QString& word, qsizetype at) {
    const qsizetype end = at + word.size();
    // A side needs a boundary only where the word itself has a letter, digit or underscore. "bob"
    // at 0 in "bobby" fails, as end is 3 and another "b" stands there; "#qt" is found in "x#qt".
    // The word must not be empty, which setWords() ensures.
    const bool startsWord =
        at == 0 || !isWordCharacter(text.at(at - 1)) || !isWordCharacter(word.front());
    const bool endsWord =
        end >= text.size() || !isWordCharacter(text.at(end)) || !isWordCharacter(word.back());
    return startsWord && endsWord;
}

bool occursAsWord(const QString& text, const QStringMatcher& matcher) {
    const QString& word = matcher.pattern();
    // The search goes on one character further, as hits may overlap: "a-a" in "xa-a-a" fails at 1
    // because of the "x", but stands alone at 3.
    for (qsizetype at = matcher.indexIn(text, 0); at >= 0; at = matcher.indexIn(text, at + 1)) {
        if (isWholeWord(text, word, at)) {
            return true;
        }
    }
    return false;
}

// Each unit folded on its own, as a case-blind comparison does; false (and `into` unusable) for
// text with a surrogate, whose folding needs the pair.
bool foldUnits(QStringView text, QString& into) {
    static const auto latin1 = [] {
        std::array<char16_t, 256> table{};
        for (int c = 0; c < 256; ++c) {
            table[c] = static_cast<char16_t>(QChar::toCaseFolded(static_cast<char32_t>(c)));
        }
        return table;
    }();
    // One unit in gives one unit out, so a position in the folded text is also valid in the
    // original.
    into.resize(text.size());
    char16_t* out = reinterpret_cast<char16_t*>(into.data());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 256) {
            *out++ = latin1[u];
        } else if (QChar::isSurrogate(u)) {
            return false;
        } else {
            *out++ = static_cast<char16_t>(QChar::toCaseFolded(static_cast<char32_t>(u)));
        }
    }
    return true;
}

}  // namespace

void HighlightRules::setWords(const QStringList& words) {
    words_.clear();
    folded_.clear();
    matchers_.clear();
    for (const QString& word : words) {
        const QString trimmed = word.trimmed();
        if (!trimmed.isEmpty() && !words_.contains(trimmed, Qt::CaseInsensitive)) {
            words_ << trimmed;
            matchers_.emplace_back(trimmed, Qt::CaseInsensitive);
            QString folded;
            // An empty entry marks a word that could not be folded and keeps the indexes in step.
            folded_ << (foldUnits(trimmed, folded) ? folded : QString());
        }
    }
}

bool HighlightRules::matches(const QString& text) const {
    if (matchers_.empty()) {
        return false;
    }
    // matchesFolded() reads foldedLine_, so it may only run after this call has succeeded.
    if (foldUnits(text, foldedLine_)) {
        return matchesFolded(text);
    }
    for (const QStringMatcher& matcher : matchers_) {
        if (occursAsWord(text, matcher)) {
            return true;
        }
    }
    return false;
}

bool HighlightRules::matchesFolded(const QString& text) const {
    for (size_t i = 0; i < matchers_.size(); ++i) {
        const QString& folded = folded_.at(static_cast<qsizetype>(i));
        if (folded.isEmpty()) {
            if (occursAsWord(text, matchers_[i])) {
                return true;
            }
            continue;
        }
        for (qsizetype at = foldedLine_.indexOf(folded); at >= 0;
             at = foldedLine_.indexOf(folded, at + 1)) {
            // The position comes from the folded line, but the neighbouring characters are read
            // from the original.
            if (isWholeWord(text, folded, at)) {
                return true;
            }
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
        // Drops blank lines, and "%me%" when the nickname is empty. With the nickname "Anna", the
        // lines "%me%", " Hilfe " and "" give "Anna" and "Hilfe".
        if (!line.isEmpty()) {
            words << line;
        }
    }
    return words;
}
