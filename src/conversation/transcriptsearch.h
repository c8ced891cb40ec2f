#pragma once

#include <QList>
#include <QString>
#include <QTextCursor>

class QTextDocument;

// Finds a text in a transcript, without regard to letter case: how often it occurs, the next
// occurrence from a position (wrapping around the ends), and the occurrences within a range of
// the document, which is what a view highlights (only what is on screen, so that a transcript
// of a million lines costs no more than one of a hundred).
class TranscriptSearch {
public:
    explicit TranscriptSearch(const QTextDocument* document) : document_(document) {}

    void setNeedle(const QString& needle) { needle_ = needle; }
    const QString& needle() const { return needle_; }

    int count() const;
    // The next match after `position` (or before it, backward), wrapping; null when none.
    QTextCursor find(int position, bool backward) const;
    // Matches that start within [from, to).
    QList<QTextCursor> matchesBetween(int from, int to) const;

private:
    const QTextDocument* document_;
    QString needle_;
};

class LineStore;

// The same search over a transcript's line store, as the view uses it: matches as ranges of
// positions.
class LineSearch {
public:
    struct Match {
        int start = -1;
        int end = -1;
        bool isNull() const { return start < 0; }
    };

    explicit LineSearch(const LineStore* lines) : lines_(lines) {}

    void setNeedle(const QString& needle) { needle_ = needle; }
    const QString& needle() const { return needle_; }

    int count() const;
    // The next match starting at or after `position` (backward: the last one starting before
    // it), wrapping around the ends; null when none.
    Match find(int position, bool backward) const;
    QList<Match> matchesBetween(int from, int to) const;

private:
    Match findFrom(int position, bool backward) const;

    const LineStore* lines_;
    QString needle_;
};
