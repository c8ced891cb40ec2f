#pragma once

#include <QList>
#include <QString>

class LineStore;

// Finds a text in a transcript's lines, without regard to letter case: how often it occurs, the
// next occurrence from a position (wrapping around the ends), and the occurrences within a range
// of positions, which is what a view highlights (only what is on screen, so that a transcript of
// a million lines costs no more than one of a hundred). Matches are ranges of positions.
class LineSearch {
public:
    struct Match {
        int start = -1;
        int end = -1;
        bool isNull() const { return start < 0; }
    };

    explicit LineSearch(const LineStore* lines) : lines_(lines) {}

    void setNeedle(const QString& needle) { needle_ = needle; }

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
