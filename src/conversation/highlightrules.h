#pragma once

#include <QString>
#include <QStringList>
#include <QStringMatcher>

#include <vector>

// Which room lines concern the user: a line matches when one of the words occurs in it as a
// whole word (the characters around it are no letters or digits), without regard to letter
// case. The own nickname is one of the words unless the user removed it.
class HighlightRules {
public:
    void setWords(const QStringList& words);
    const QStringList& words() const { return words_; }

    bool matches(const QString& text) const;
    // Words, one per line, as the option page edits them; "%me%" stands for the own nickname.
    static QStringList parse(const QString& text, const QString& ownNick);
    static QString defaultText() { return QStringLiteral("%me%"); }

private:
    bool matchesFolded(const QString& text) const;

    QStringList words_;
    // Every room line is searched for each word. The line's letter case is folded once, and the
    // folded words are found in it as they stand: far cheaper than folding at every step of a
    // case-blind search. Text with surrogate pairs is searched case-blind, as the folding of a
    // pair cannot be done a unit at a time.
    QStringList folded_;
    std::vector<QStringMatcher> matchers_;
    mutable QString foldedLine_;
};
