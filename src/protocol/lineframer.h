#pragma once

#include <QString>

// Splits a stream of decoded text into lines ended by a line feed. Text after the last line
// feed waits for the next append. A line longer than maxLineLength is dropped whole, and so is
// the unfinished rest of one, so a peer that never sends a line feed cannot grow the buffer
// beyond that bound.
class LineFramer {
public:
    static constexpr qsizetype kDefaultMaxLineLength = 1024 * 1024;

    explicit LineFramer(qsizetype maxLineLength = kDefaultMaxLineLength);

    void append(QStringView text);
    // Takes the next complete line (without its line feed) out of the buffer.
    bool next(QString& line);

    qsizetype pendingLength() const { return buffer_.size() - pos_; }
    qsizetype droppedLines() const { return dropped_; }
    // Characters of room the buffer holds now.
    qsizetype heldRoom() const { return buffer_.capacity(); }
    void clear();

private:
    void dropOverlongRest();

    QString buffer_;
    qsizetype pos_ = 0;
    qsizetype maxLineLength_;
    qsizetype dropped_ = 0;
    bool skippingToLineFeed_ = false;
};
