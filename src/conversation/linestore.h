#pragma once

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringView>

#include <deque>
#include <vector>

// The character style of a piece of transcript text. Font and size are the same for all.
struct TextStyle {
    bool bold = true;
    bool italic = false;
    bool underline = false;
    QRgb colour = 0xFF000000;

    bool operator==(const TextStyle& other) const {
        return bold == other.bold && italic == other.italic && underline == other.underline &&
               colour == other.colour;
    }
};

// The lines of a transcript in compact form: the text of all lines in a few large buffers and,
// per line, its place and its styled runs. A rich-text document keeps several hundred bytes of
// bookkeeping per line; this keeps about thirty, so a long-running room stays small.
//
// Positions count as in a text document: every line's characters, then one for its break, so
// the line after a line of n characters starts n + 1 further on.
class LineStore {
public:
    struct Run {
        int start = 0;  // in the line
        int length = 0;
        int style = 0;
    };

    int lineCount() const { return static_cast<int>(lines_.size()); }
    bool isEmpty() const { return lines_.empty(); }
    // All characters and breaks, plus one for the end, as a text document counts them.
    int characterCount() const;

    QStringView text(int line) const;
    int position(int line) const { return lines_[static_cast<size_t>(line)].position; }
    int length(int line) const {
        return static_cast<int>(lines_[static_cast<size_t>(line)].length);
    }
    // The line that holds a position (a line's break belongs to it), clamped to the lines.
    int lineAt(int position) const;

    QList<Run> runs(int line) const;
    // The style of the character at an offset of the line, or the line's lead style past its
    // text.
    const TextStyle& styleAt(int line, int offset) const;
    // The style the line was begun with (its break carries it, as in a text document).
    const TextStyle& leadStyle(int line) const { return style(lines_[index(line)].lead); }
    const TextStyle& style(int id) const { return styles_[static_cast<size_t>(id)]; }

    bool isMarked(int line) const { return lines_[index(line)].marked; }
    void markLastLine();

    // Starts a line; text then goes to it piece by piece.
    void beginLine(const TextStyle& lead);
    void append(QStringView text, const TextStyle& style);

    // The word (or the run of blanks or punctuation) around a position, within its line, as
    // positions [start, end); empty at a line's end.
    struct Range {
        int start = 0;
        int end = 0;
    };
    Range wordAt(int position) const;

    // Plain text between two positions, lines joined by "\n".
    QString plainText(int from, int to) const;
    QString plainText() const { return plainText(0, characterCount() - 1); }

private:
    struct Line {
        int position = 0;
        quint32 buffer = 0;
        quint32 offset = 0;
        quint32 length = 0;
        quint32 firstRun = 0;
        quint16 runCount = 0;
        quint8 lead = 0;
        bool marked = false;
    };

    static size_t index(int line) { return static_cast<size_t>(line); }
    int styleId(const TextStyle& style);
    void makeRoom(Line& line, size_t extra);
    void appendRun(Line& line, quint32 length, int style);

    std::vector<std::vector<char16_t>> buffers_;
    std::deque<Line> lines_;
    // Per run: length in the low 24 bits, style id in the high 8.
    std::deque<quint32> runs_;
    std::vector<TextStyle> styles_;
};
