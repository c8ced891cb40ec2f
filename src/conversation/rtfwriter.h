#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QList>
#include <QRgb>
#include <QStringList>
#include <QByteArrayView>
#include <QStringView>

class LineStore;

// Our own RTF writer for transcripts. The output is plain 7-bit RTF: a font table and a colour
// table built from the lines, then every styled run with its bold, italic, underline and
// colour, in Tahoma 9. Text is data: "\", "{", "}" and every non-ASCII character are escaped
// ("\'xx" in Windows-1252, "\uN?" for characters outside it), so no chat line can start an RTF
// control word or group.
namespace rtf {

// Writes lines that only grow at their end: each update() writes only the lines added since
// the last one (and that last line again, in case it grew), so saving a long transcript again
// costs what was added, not its whole length. The file is header() + body() + trailer(), byte
// for byte what a fresh writer gives for the same lines.
class AppendingWriter {
public:
    AppendingWriter();

    void update(const LineStore& lines);
    // Writes one complete line, when it is the one after the last written (false otherwise:
    // the next update() catches up). Lets growing lines be written one by one.
    bool appendLine(const LineStore& lines, int line);

    // The font and colour tables: they only grow, so they are built at each save.
    QByteArray header() const;
    // The body from bodyStart() on, in pieces; before it, what dropWrittenBody() let go. A
    // growing body goes into pieces of its own rather than one array moved on every growth.
    QByteArrayList body() const;
    qsizetype bodyStart() const { return bodyStart_; }
    qsizetype bodySize() const { return bodyStart_ + doneSize_ + body_.size(); }
    // Lets go of the body before the last block, once it is in a file that the next save can
    // copy it from: a long transcript then keeps no second copy of itself in memory.
    void dropWrittenBody();
    static QByteArray trailer();

private:
    struct CharState {
        int font = 0;
        int halfPoints = 18;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        int colour = 0;
    };

    void beginBlock(int number);
    void writeLine(const LineStore& lines, int number);
    // Where the next update starts: the last line written, again, or the beginning.
    int restartPoint(int blockCount);
    int fontIndex(const QString& family);
    int colourIndex(QRgb rgb);
    void switchTo(const CharState& next);

    // The current piece, where new blocks go; the full ones before it.
    QByteArray body_;
    QByteArrayList done_;
    qsizetype doneSize_ = 0;
    qsizetype bodyStart_ = 0;
    CharState state_;
    QStringList fonts_;
    QHash<QString, int> fontIds_;
    QList<QRgb> colours_;
    QHash<QRgb, int> colourIds_;
    // The RTF state of each of the line store's styles, by style id.
    QHash<int, CharState> styleStates_;
    // Where the last line written starts in the whole body, and the style in force there.
    int lastBlock_ = -1;
    qsizetype lastBlockStart_ = 0;
    CharState lastBlockState_;
};

// Appends text as escaped RTF data.
void AppendEscaped(QByteArray& out, QStringView text);
// The same for text in Windows-1252 bytes, as the line store keeps it.
void AppendEscapedBytes(QByteArray& out, QByteArrayView bytes);

}  // namespace rtf
