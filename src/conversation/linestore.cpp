#include "conversation/linestore.h"

#include "platform/cp1252.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Text buffers of 64 KiB: large enough that their number stays small, small enough that the
// last one's unused room does not matter. An offset in one fits 16 bits.
constexpr size_t kBufferBytes = size_t{1} << 16;
constexpr size_t kMaxBuffers = size_t{1} << 16;
constexpr quint32 kMaxRunLength = (1u << 24) - 1;
constexpr quint16 kMaxRunCount = 0xFFFF;
constexpr int kMaxStyles = 256;

}  // namespace

int LineStore::characterCount() const {
    if (lines_.empty()) {
        return 1;
    }
    return lines_.back().position + static_cast<int>(lastLength_) + 1;
}

int LineStore::length(int line) const {
    if (index(line) + 1 == lines_.size()) {
        return static_cast<int>(lastLength_);
    }
    return lines_[index(line) + 1].position - lines_[index(line)].position - 1;
}

const char* LineStore::lineBytes(const Line& line) const {
    return buffers_[line.place >> 16].get() + (line.place & 0xFFFF);
}

const QString& LineStore::wideText(int line) const {
    const auto it = std::lower_bound(wide_.begin(), wide_.end(), line,
                                     [](const auto& entry, int l) { return entry.first < l; });
    return it->second;
}

QByteArrayView LineStore::bytes(int line) const {
    const Line& l = lines_[index(line)];
    if (l.flags & kWide) {
        return {};
    }
    return QByteArrayView(lineBytes(l), length(line));
}

void LineStore::readText(int line, QString& into) const {
    const Line& l = lines_[index(line)];
    if (l.flags & kWide) {
        into = wideText(line);
        return;
    }
    const int size = length(line);
    into.resize(size);
    cp1252::decodeInto(QByteArrayView(lineBytes(l), size),
                       reinterpret_cast<char16_t*>(into.data()));
}

size_t LineStore::memoryUse() const {
    size_t wide = 0;
    for (const auto& entry : wide_) {
        wide += sizeof entry + static_cast<size_t>(entry.second.capacity()) * sizeof(QChar);
    }
    return buffers_.size() * kBufferBytes + lines_.size() * sizeof(Line) +
           runs_.size() * sizeof(quint32) + wide;
}

QString LineStore::text(int line) const {
    QString out;
    readText(line, out);
    return out;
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
        lines_.back().flags |= kMarked;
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
    line.position = characterCount() - (lines_.empty() ? 1 : 0);
    line.lead = static_cast<quint8>(styleId(lead));
    line.firstRun = static_cast<quint32>(runs_.size());
    if (buffers_.empty()) {
        buffers_.push_back(std::unique_ptr<char[]>(new char[kBufferBytes]));
        used_ = 0;
    }
    line.place = static_cast<quint32>(((buffers_.size() - 1) << 16) | used_);
    lines_.push_back(line);
    lastLength_ = 0;
}

// A line's bytes stay in one buffer; when the current one is full the line moves on to a new
// one. A line longer than a buffer (or, after 4 GiB of text, every new one) is kept as a
// string instead.
bool LineStore::makeRoom(Line& line, size_t extra) {
    if (used_ + extra <= kBufferBytes) {
        return true;
    }
    if (lastLength_ + extra > kBufferBytes || buffers_.size() >= kMaxBuffers) {
        return false;
    }
    auto next = std::unique_ptr<char[]>(new char[kBufferBytes]);
    std::copy_n(lineBytes(line), lastLength_, next.get());
    buffers_.push_back(std::move(next));
    used_ = lastLength_;
    line.place = static_cast<quint32>((buffers_.size() - 1) << 16);
    return true;
}

void LineStore::widenLastLine(Line& line) {
    QString text;
    readText(lineCount() - 1, text);
    used_ -= lastLength_;
    line.flags |= kWide;
    wide_.emplace_back(lineCount() - 1, std::move(text));
}

void LineStore::appendRun(Line& line, quint32 length, int style) {
    if (line.runCount > 0) {
        quint32& last = runs_.back();
        // A line of more runs than the count holds gives the rest the last run's style.
        if ((static_cast<int>(last >> 24) == style || line.runCount == kMaxRunCount) &&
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
    const auto size = static_cast<size_t>(text.size());
    if (!(line.flags & kWide)) {
        char* at = makeRoom(line, size) ? buffers_.back().get() + used_ : nullptr;
        if (at && cp1252::encodeInto(text, at)) {
            used_ += size;
        } else {
            widenLastLine(line);
        }
    }
    if (line.flags & kWide) {
        wide_.back().second += text;
    }
    const int id = styleId(style);
    for (qsizetype left = text.size(); left > 0;) {
        const quint32 piece = static_cast<quint32>(std::min<qsizetype>(left, kMaxRunLength));
        appendRun(line, piece, id);
        left -= piece;
    }
    lastLength_ += static_cast<quint32>(size);
}

LineStore::Range LineStore::wordAt(int position) const {
    if (lines_.empty()) {
        return {};
    }
    const int line = lineAt(position);
    const int start = this->position(line);
    const int at = qBound(0, position - start, length(line));
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text(line));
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
    QString scratch;
    for (int line = lineAt(from); line < lineCount() && position(line) <= to; ++line) {
        const int start = position(line);
        const int begin = std::max(from - start, 0);
        const int end = std::min(to - start, length(line));
        if (begin < end) {
            readText(line, scratch);
            out += QStringView(scratch).mid(begin, end - begin);
        }
        if (to > start + length(line) && line + 1 < lineCount()) {
            out += QLatin1Char('\n');
        }
    }
    return out;
}
