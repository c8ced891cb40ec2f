#include "protocol/lineframer.h"

namespace {

// Above what the client hands over at a time, so that a steady stream keeps its room.
constexpr qsizetype kKeptRoom = 64 * 1024;

}  // namespace

LineFramer::LineFramer(qsizetype maxLineLength) : maxLineLength_(maxLineLength) {}

void LineFramer::append(QStringView text) {
    if (!skippingToLineFeed_) {
        buffer_.append(text);
    } else {
        const qsizetype lf = text.indexOf(QLatin1Char('\n'));
        if (lf < 0) {
            return;
        }
        skippingToLineFeed_ = false;
        buffer_.append(text.mid(lf + 1));
    }
    dropOverlongRest();
}

void LineFramer::dropOverlongRest() {
    // Only the unfinished tail can exceed the bound without a line feed in sight.
    const qsizetype lastLf = buffer_.lastIndexOf(QLatin1Char('\n'));
    const qsizetype tailStart = lastLf < 0 ? pos_ : lastLf + 1;
    if (buffer_.size() - tailStart > maxLineLength_) {
        buffer_.truncate(tailStart);
        skippingToLineFeed_ = true;
        ++dropped_;
    }
}

bool LineFramer::next(QString& line) {
    for (;;) {
        const qsizetype lf = buffer_.indexOf(QLatin1Char('\n'), pos_);
        if (lf < 0) {
            buffer_.remove(0, pos_);
            pos_ = 0;
            // A burst leaves room for all of it behind; the unfinished tail needs little of it.
            if (buffer_.capacity() > kKeptRoom && buffer_.capacity() > 4 * buffer_.size()) {
                buffer_.squeeze();
            }
            return false;
        }
        const qsizetype start = pos_;
        pos_ = lf + 1;
        if (lf - start > maxLineLength_) {
            ++dropped_;
            continue;
        }
        line = buffer_.mid(start, lf - start);
        return true;
    }
}

void LineFramer::clear() {
    buffer_.clear();
    pos_ = 0;
    skippingToLineFeed_ = false;
}
