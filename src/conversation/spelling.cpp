/*
 * Finds the words of a line that the spell checker rejects. MisspelledWords() splits the line at
 * white space, drops whole chunks that skipChunk() picks out and passes the rest to checkChunk(),
 * which appends each rejected word's position in the full text. WordAt() works on its own and
 * finds the letters around a position.
 */
#include "conversation/spelling.h"

namespace {

bool isWordLetter(QChar c) {
    return c.isLetter() || c == QLatin1Char('\'');
}

// A blank-separated chunk that is a link, an address, a command or holds digits is skipped
// whole.
bool skipChunk(QStringView chunk, bool firstChunk) {
    // Only the first chunk can be a command: "/msg" at the start is skipped, while "/oder" later
    // in the line is still checked.
    if (firstChunk && chunk.startsWith(QLatin1Char('/'))) {
        return true;
    }
    if (chunk.contains(QLatin1String("://")) || chunk.contains(QLatin1Char('@')) ||
        chunk.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) {
        return true;
    }
    for (const QChar c : chunk) {
        if (c.isDigit() || c == QLatin1Char('_')) {
            return true;
        }
    }
    return false;
}

// True as long as no character is lower case, so "USA" passes and "USAs" does not; apostrophes
// don't count against a word.
bool allCapitals(QStringView word) {
    for (const QChar c : word) {
        if (c.isLower()) {
            return false;
        }
    }
    return true;
}

void checkChunk(const QString& text, int from, int to, ISpellChecker& checker,
                const QStringList& knownNames, QList<WordRange>& found) {
    int i = from;
    while (i < to) {
        while (i < to && !text.at(i).isLetter()) {
            ++i;
        }
        int end = i;
        while (end < to && isWordLetter(text.at(end))) {
            ++end;
        }
        while (end > i && text.at(end - 1) == QLatin1Char('\'')) {
            --end;  // a closing quote is no part of the word
        }
        // For the chunk 'hallo' in single quotes at 0, i skips the opening quote to 1, end runs to
        // 7 and steps back to 6, which gives {1, 5}.
        const QString word = text.mid(i, end - i);
        if (word.size() >= 2 && !allCapitals(word) &&
            !knownNames.contains(word, Qt::CaseInsensitive) && !checker.isCorrect(word)) {
            found.append({i, end - i});
        }
        // Moves on by at least one character, even when no letter was left and end equals i.
        i = qMax(end, i + 1);
    }
}

}  // namespace

QList<WordRange> MisspelledWords(const QString& text, ISpellChecker& checker,
                                 const QStringList& knownNames) {
    QList<WordRange> found;
    const int size = static_cast<int>(text.size());
    bool first = true;
    for (int start = 0; start < size;) {
        while (start < size && text.at(start).isSpace()) {
            ++start;
        }
        int end = start;
        while (end < size && !text.at(end).isSpace()) {
            ++end;
        }
        if (end > start && !skipChunk(QStringView(text).mid(start, end - start), first)) {
            checkChunk(text, start, end, checker, knownNames, found);
        }
        first = false;
        start = end;
    }
    return found;
}

// In "hallo welt" position 5 gives {0, 5} although it is the blank's, because the scan to the left
// finds the word ending there. Positions outside the text are clamped to it.
WordRange WordAt(const QString& text, int position) {
    const int size = static_cast<int>(text.size());
    position = qBound(0, position, size);
    int start = position;
    while (start > 0 && text.at(start - 1).isLetter()) {
        --start;
    }
    int end = position;
    while (end < size && text.at(end).isLetter()) {
        ++end;
    }
    return {start, end - start};
}
