#include "conversation/linestore.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Text buffers of 64 Ki characters: large enough that their number stays small, small enough
// that the last one's unused room does not matter.
constexpr size_t kBufferChars = size_t{1} << 16;
constexpr quint32 kMaxRunLength = (1u << 24) - 1;
constexpr int kMaxStyles = 256;

}  // namespace

int LineStore::characterCount() const {
    if (lines_.empty()) {
        return 1;
    }
    const Line& last = lines_.back();
    return last.position + static_cast<int>(last.length) + 1;
}

QStringView LineStore::text(int line) const {
    const Line& l = lines_[index(line)];
    const std::vector<char16_t>& buffer = buffers_[l.buffer];
    return QStringView(buffer.data() + l.offset, static_cast<qsizetype>(l.length));
}

int LineStore::lineAt(int position) const {
    if (lines_.empty()) {
        return -1;
    }
    const auto it = std::upper_bound(lines_.begin(), lines_.end(), position,
                                     [](int p, const Line& l) { return p < l.position; });
    return it == lines_.begin() ? 0 : static_cast<int>(it - lines_.begin()) - 1;
}

QList<LineStore::Run> LineStore::runs(int line) const {
    const Line& l = lines_[index(line)];
    QList<Run> out;
    out.reserve(l.runCount);
    int start = 0;
    for (quint32 i = 0; i < l.runCount; ++i) {
        const quint32 packed = runs_[l.firstRun + i];
        const int length = static_cast<int>(packed & kMaxRunLength);
        out.append(Run{start, length, static_cast<int>(packed >> 24)});
        start += length;
    }
    return out;
}

const TextStyle& LineStore::styleAt(int line, int offset) const {
    const Line& l = lines_[index(line)];
    int start = 0;
    for (quint32 i = 0; i < l.runCount; ++i) {
        const quint32 packed = runs_[l.firstRun + i];
        start += static_cast<int>(packed & kMaxRunLength);
        if (offset < start) {
            return style(static_cast<int>(packed >> 24));
        }
    }
    return style(l.lead);
}

void LineStore::markLastLine() {
    if (!lines_.empty()) {
        lines_.back().marked = true;
    }
}

int LineStore::styleId(const TextStyle& style) {
    const auto it = std::find(styles_.begin(), styles_.end(), style);
    if (it != styles_.end()) {
        return static_cast<int>(it - styles_.begin());
    }
    // The transcript knows a handful of styles; should a caller ever invent more, the last
    // one stands in rather than the table growing without bound.
    if (static_cast<int>(styles_.size()) >= kMaxStyles) {
        return kMaxStyles - 1;
    }
    styles_.push_back(style);
    return static_cast<int>(styles_.size()) - 1;
}

void LineStore::beginLine(const TextStyle& lead) {
    Line line;
    line.position = lines_.empty() ? 0 : characterCount();
    line.lead = static_cast<quint8>(styleId(lead));
    line.firstRun = static_cast<quint32>(runs_.size());
    if (buffers_.empty()) {
        buffers_.emplace_back().reserve(kBufferChars);
    }
    line.buffer = static_cast<quint32>(buffers_.size() - 1);
    line.offset = static_cast<quint32>(buffers_.back().size());
    lines_.push_back(line);
}

// A line's text stays in one buffer; when the current one is full the line moves on to a new
// one (a line longer than a buffer gets one of its own size).
void LineStore::makeRoom(Line& line, size_t extra) {
    std::vector<char16_t>& current = buffers_.back();
    if (current.size() + extra <= current.capacity()) {
        return;
    }
    std::vector<char16_t> next;
    next.reserve(std::max(kBufferChars, line.length + extra));
    next.insert(next.end(), current.begin() + line.offset, current.end());
    current.resize(line.offset);
    buffers_.push_back(std::move(next));
    line.buffer = static_cast<quint32>(buffers_.size() - 1);
    line.offset = 0;
}

void LineStore::appendRun(Line& line, quint32 length, int style) {
    if (line.runCount > 0) {
        quint32& last = runs_.back();
        if (static_cast<int>(last >> 24) == style &&
            (last & kMaxRunLength) + length <= kMaxRunLength) {
            last += length;
            return;
        }
    }
    runs_.push_back(length | (static_cast<quint32>(style) << 24));
    ++line.runCount;
}

void LineStore::append(QStringView text, const TextStyle& style) {
    if (text.isEmpty() || lines_.empty()) {
        return;
    }
    Line& line = lines_.back();
    makeRoom(line, static_cast<size_t>(text.size()));
    std::vector<char16_t>& buffer = buffers_.back();
    buffer.insert(buffer.end(), text.utf16(), text.utf16() + text.size());
    const int id = styleId(style);
    for (qsizetype left = text.size(); left > 0;) {
        const quint32 piece = static_cast<quint32>(std::min<qsizetype>(left, kMaxRunLength));
        appendRun(line, piece, id);
        left -= piece;
    }
    line.length += static_cast<quint32>(text.size());
}

LineStore::Range LineStore::wordAt(int position) const {
    if (lines_.empty()) {
        return {};
    }
    const int line = lineAt(position);
    const int start = this->position(line);
    const int at = qBound(0, position - start, length(line));
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text(line).toString());
    words.setPosition(at);
    const qsizetype before = words.isAtBoundary() ? at : words.toPreviousBoundary();
    words.setPosition(at);
    const qsizetype after = words.toNextBoundary();
    return {start + static_cast<int>(qMax<qsizetype>(before, 0)),
            start + static_cast<int>(after < 0 ? length(line) : after)};
}

QString LineStore::plainText(int from, int to) const {
    QString out;
    if (lines_.empty() || to <= from) {
        return out;
    }
    from = std::max(from, 0);
    to = std::min(to, characterCount() - 1);
    for (int line = lineAt(from); line < lineCount() && position(line) <= to; ++line) {
        const int start = position(line);
        const int begin = std::max(from - start, 0);
        const int end = std::min(to - start, length(line));
        if (begin < end) {
            out += text(line).mid(begin, end - begin);
        }
        if (to > start + length(line) && line + 1 < lineCount()) {
            out += QLatin1Char('\n');
        }
    }
    return out;
}
