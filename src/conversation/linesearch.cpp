/*
 * Scans a transcript one line at a time: each line is read into a reused string and searched
 * there, so a match never spans a line break, and an offset in the line becomes a position by
 * adding the line's start. Stepping through matches is a single pass in one direction, repeated
 * from the far end when it finds nothing.
 */
#include "conversation/linesearch.h"

#include "conversation/linestore.h"

int LineSearch::count() const {
    if (needle_.isEmpty()) {
        return 0;
    }
    int total = 0;
    QString text;
    for (int line = 0; line < lines_->lineCount(); ++line) {
        lines_->readText(line, text);
        total += static_cast<int>(text.count(needle_, Qt::CaseInsensitive));
    }
    return total;
}

LineSearch::Match LineSearch::findFrom(int position, bool backward) const {
    const qsizetype size = needle_.size();
    QString text;
    if (!backward) {
        for (int line = qMax(lines_->lineAt(position), 0); line < lines_->lineCount(); ++line) {
            const int start = lines_->position(line);
            lines_->readText(line, text);
            // On the lines after the first, position - start is negative and is clamped to 0;
            // indexOf would take a negative start as counted from the line's end.
            const qsizetype at =
                text.indexOf(needle_, qMax<qsizetype>(position - start, 0), Qt::CaseInsensitive);
            if (at >= 0) {
                return {start + static_cast<int>(at), start + static_cast<int>(at + size)};
            }
        }
        return {};
    }
    // A match must start before the position.
    const int last = position - 1;
    if (last < 0) {
        return {};
    }
    for (int line = lines_->lineAt(last); line >= 0; --line) {
        const int start = lines_->position(line);
        lines_->readText(line, text);
        // Earlier lines lie wholly before the position, so the offset is cut to their length and
        // they are searched from their end.
        const qsizetype from = qMin<qsizetype>(last - start, text.size());
        const qsizetype at = text.lastIndexOf(needle_, from, Qt::CaseInsensitive);
        if (at >= 0) {
            return {start + static_cast<int>(at), start + static_cast<int>(at + size)};
        }
    }
    return {};
}

LineSearch::Match LineSearch::find(int position, bool backward) const {
    if (needle_.isEmpty() || lines_->isEmpty()) {
        return {};
    }
    Match found = findFrom(position, backward);
    if (found.isNull()) {
        // The second pass covers the whole transcript, so a lone match is found again from its own
        // position.
        found = findFrom(backward ? lines_->characterCount() - 1 : 0, backward);
    }
    return found;
}

QList<LineSearch::Match> LineSearch::matchesBetween(int from, int to) const {
    QList<Match> matches;
    if (needle_.isEmpty() || lines_->isEmpty()) {
        return matches;
    }
    QString text;
    // Whole lines are searched, so matches on the edge lines may lie outside [from, to).
    for (int line = lines_->lineAt(from); line < lines_->lineCount() && lines_->position(line) < to;
         ++line) {
        const int start = lines_->position(line);
        lines_->readText(line, text);
        for (qsizetype at = text.indexOf(needle_, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(needle_, at + needle_.size(), Qt::CaseInsensitive)) {
            matches.append(
                {start + static_cast<int>(at), start + static_cast<int>(at + needle_.size())});
        }
    }
    return matches;
}
