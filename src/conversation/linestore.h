#pragma once

#include <QByteArrayView>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringView>

#include <deque>
#include <memory>
#include <utility>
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
// bookkeeping per line; this keeps twelve, and its runs in two or three bytes each after its
// text, so a long-running room stays small.
//
// Chat text is Windows-1252 on the wire and in the files, so a line is kept as one byte per
// character of that code page and widened to UTF-16 only when it is laid out, searched or read.
// The rare line with a character outside the code page (typed by the user, say) or longer than
// a buffer is kept as a string of its own.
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

    QString text(int line) const;
    // The same into a string kept by the caller, whose room is used again.
    void readText(int line, QString& into) const;
    // Whether the line is kept as code-page bytes, and those bytes (empty for other lines).
    bool isNarrow(int line) const { return !(lines_[index(line)].flags & kWide); }
    QByteArrayView bytes(int line) const;
    int position(int line) const { return lines_[index(line)].position; }
    int length(int line) const;
    // The line that holds a position (a line's break belongs to it), clamped to the lines.
    int lineAt(int position) const;

    QList<Run> runs(int line) const;
    // The style of the character at an offset of the line, or the line's lead style past its
    // text.
    const TextStyle& styleAt(int line, int offset) const;
    // The style the line was begun with (its break carries it, as in a text document).
    const TextStyle& leadStyle(int line) const { return style(lines_[index(line)].lead); }
    const TextStyle& style(int id) const { return styles_[static_cast<size_t>(id)]; }

    bool isMarked(int line) const { return lines_[index(line)].flags & kMarked; }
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

    // The bytes the store holds for its lines (buffers, line records, runs, wide lines).
    size_t memoryUse() const;

    // Plain text between two positions, lines joined by "\n".
    QString plainText(int from, int to) const;
    QString plainText() const { return plainText(0, characterCount() - 1); }

private:
    enum Flag : quint8 { kMarked = 1, kWide = 2 };
    struct Line {
        int position = 0;
        // Narrow lines: buffer number in the high 16 bits, offset in it in the low 16. The
        // text is there, and after it (once the next line begins) the runs.
        quint32 place = 0;
        quint8 lead = 0;
        quint8 flags = 0;
    };
    // A line kept as a string, with its runs.
    struct WideLine {
        int line = 0;
        QString text;
        std::vector<quint32> runs;
    };

    static size_t index(int line) { return static_cast<size_t>(line); }
    int styleId(const TextStyle& style);
    const char* lineBytes(const Line& line) const;
    const WideLine& wideLine(int line) const;
    // Calls visit(length, style) for each run of the line until it returns false.
    template <typename Visit>
    void forEachRun(int line, Visit visit) const;
    // Room for `extra` more bytes of the last line, which may move to a new buffer.
    bool makeRoom(Line& line, size_t extra);
    void widenLastLine(Line& line);
    void appendRun(quint32 length, int style);
    // Puts the last line's runs after its text, as it is complete.
    void closeLastLine();

    std::vector<std::unique_ptr<char[]>> buffers_;
    size_t used_ = 0;  // of the last buffer
    std::deque<Line> lines_;
    // The last line's length; the others' follow from the next line's position.
    quint32 lastLength_ = 0;
    // The last line's runs until it is complete. Per run: length in the low 24 bits, style id
    // in the high 8.
    std::vector<quint32> openRuns_;
    // The lines kept as strings, by line number (ascending: only the last line ever joins).
    std::vector<WideLine> wide_;
    std::vector<TextStyle> styles_;
};
