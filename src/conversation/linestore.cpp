/*
 * Keeps a transcript that grows only at its end. beginLine completes the previous line and opens a
 * new one, and append adds styled text to that open line. Its text always ends at used_ in the
 * last buffer unless it has become a string, while its length and runs wait in lastLength_ and
 * openRuns_; completing it packs the runs behind the text. Readers therefore treat the last line
 * apart from the others, whose length follows from the next line's position and whose runs are
 * decoded from the buffer or taken from the wide entry.
 */
#include "conversation/linestore.h"

#include "platform/cp1252.h"
#include "platform/systemprobes.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Text buffers of 64 KiB: large enough that their number stays small, small enough that the
// last one's unused room does not matter. An offset in one fits 16 bits.
constexpr size_t kBufferBytes = size_t{1} << 16;
// The buffer number has the high 16 bits of Line::place, which allows 65536 buffers.
constexpr size_t kMaxBuffers = size_t{1} << 16;
// A run shares 32 bits with its style id, which leaves 24 for the length.
constexpr quint32 kMaxRunLength = (1u << 24) - 1;
// Ids must fit one byte: in Line::lead, in the top of an open run and in a packed run.
constexpr int kMaxStyles = 256;

}  // namespace

int LineStore::characterCount() const {
    if (lines_.empty()) {
        return 1;
    }
    return lines_.back().position + static_cast<int>(lastLength_) + 1;
}

// The stored positions give the length: lines starting at 0 and 6 mean five characters and a
// break, 6 - 0 - 1 = 5. The last line has no successor, hence lastLength_.
int LineStore::length(int line) const {
    if (index(line) + 1 == lines_.size()) {
        return static_cast<int>(lastLength_);
    }
    return lines_[index(line) + 1].position - lines_[index(line)].position - 1;
}

// A place of 0x00020010 is offset 16 in buffer 2. Only meaningful for narrow lines.
const char* LineStore::lineBytes(const Line& line) const {
    return buffers_[line.place >> 16].get() + (line.place & 0xFFFF);
}

// The line must be flagged kWide: the binary search then lands on its entry, and the result is not
// checked for a miss.
const LineStore::WideLine& LineStore::wideLine(int line) const {
    const auto it = std::lower_bound(wide_.begin(), wide_.end(), line,
                                     [](const WideLine& entry, int l) { return entry.line < l; });
    return *it;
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
        into = wideLine(line).text;
        return;
    }
    const int size = length(line);
    into.resize(size);
    cp1252::decodeInto(QByteArrayView(lineBytes(l), size),
                       reinterpret_cast<char16_t*>(into.data()));
}

// Counts whole buffers and reserved capacity, not just the bytes in use; the style table is left
// out.
size_t LineStore::memoryUse() const {
    size_t wide = 0;
    for (const WideLine& entry : wide_) {
        wide += sizeof entry + static_cast<size_t>(entry.text.capacity()) * sizeof(QChar) +
                entry.runs.capacity() * sizeof(quint32);
    }
    return buffers_.size() * kBufferBytes + lines_.size() * sizeof(Line) +
           openRuns_.capacity() * sizeof(quint32) + wide;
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

// A complete narrow line's runs follow its text: a style byte, then the length in groups of
// seven bits, lowest first, the high bit set on all but the last. Every run has a length, so
// they end where the lengths reach the line's.
template <typename Visit>
void LineStore::forEachRun(int line, Visit visit) const {
    const Line& l = lines_[index(line)];
    const std::vector<quint32>* packed = nullptr;
    // Tested before kWide, because a wide line's runs also stay in openRuns_ until the next line
    // begins.
    if (index(line) + 1 == lines_.size()) {
        packed = &openRuns_;
    } else if (l.flags & kWide) {
        packed = &wideLine(line).runs;
    }
    if (packed) {
        for (const quint32 run : *packed) {
            if (!visit(static_cast<int>(run & kMaxRunLength), static_cast<int>(run >> 24))) {
                return;
            }
        }
        return;
    }
    const int total = length(line);
    const auto* p = reinterpret_cast<const unsigned char*>(lineBytes(l)) + total;
    for (int seen = 0; seen < total;) {
        const int style = *p++;
        int runLength = 0;
        // A length of 300 is stored as 0xAC 0x02: 0x2C is 44 with the high bit saying more
        // follows, then 2 << 7 adds 256.
        for (int shift = 0;; shift += 7) {
            runLength |= (*p & 0x7F) << shift;
            if (!(*p++ & 0x80)) {
                break;
            }
        }
        seen += runLength;
        if (!visit(runLength, style)) {
            return;
        }
    }
}

QList<LineStore::Run> LineStore::runs(int line) const {
    QList<Run> out;
    int start = 0;
    forEachRun(line, [&](int length, int style) {
        out.append(Run{start, length, style});
        start += length;
        return true;
    });
    return out;
}

const TextStyle& LineStore::styleAt(int line, int offset) const {
    // Stays the answer when no run reaches past the offset, as at the line's break or in an empty
    // line.
    int found = lines_[index(line)].lead;
    int end = 0;
    forEachRun(line, [&](int length, int style) {
        end += length;
        if (offset < end) {
            found = style;
            return false;
        }
        return true;
    });
    return this->style(found);
}

void LineStore::markLastLine() {
    if (!lines_.empty()) {
        lines_.back().flags |= kMarked;
    }
}

// Styles are only added, never removed or reordered, so ids already stored in runs and lines stay
// valid.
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
    // Must come first: it packs the old line's runs at used_, which moves used_ or even opens a
    // new buffer, and it needs the old lastLength_. The new position depends on that length too,
    // so lastLength_ is reset last.
    closeLastLine();
    Line line;
    // characterCount() already includes the previous line's break, so it is the next start; an
    // empty store reports 1, but its first line starts at 0.
    line.position = characterCount() - (lines_.empty() ? 1 : 0);
    line.lead = static_cast<quint8>(styleId(lead));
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
    // The line's text moves along, so both it and the extra bytes must fit a fresh buffer. With
    // used_ at 65530, a 20-byte line needing 10 more is copied to a new buffer and used_ becomes
    // 20; the old copy stays behind unused.
    if (lastLength_ + extra > kBufferBytes || buffers_.size() >= kMaxBuffers) {
        return false;
    }
    auto next = std::unique_ptr<char[]>(new char[kBufferBytes]);
    // A store that filled a buffer is busy and fills the next one too; a window's first lines
    // touch only the pages they need.
    if (!buffers_.empty()) {
        PrepareForWriting(next.get(), kBufferBytes);
    }
    // Reads through the old place, so line.place may change only after this copy.
    std::copy_n(lineBytes(line), lastLength_, next.get());
    buffers_.push_back(std::move(next));
    used_ = lastLength_;
    line.place = static_cast<quint32>((buffers_.size() - 1) << 16);
    return true;
}

void LineStore::widenLastLine(Line& line) {
    WideLine wide;
    wide.line = lineCount() - 1;
    // Must run before kWide is set, since readText would otherwise look for an entry in wide_ that
    // is not there yet.
    readText(wide.line, wide.text);
    // The last line's text ends at used_, so its bytes can be given back for the next line.
    used_ -= lastLength_;
    line.flags |= kWide;
    wide_.push_back(std::move(wide));
}

void LineStore::closeLastLine() {
    if (lines_.empty()) {
        return;
    }
    Line& line = lines_.back();
    unsigned char encoded[16];
    std::vector<unsigned char> runs;
    runs.reserve(openRuns_.size() * 3);
    for (const quint32 run : openRuns_) {
        int size = 0;
        encoded[size++] = static_cast<unsigned char>(run >> 24);
        // Writes the groups that forEachRun reads. A 24-bit length takes at most four, so a run
        // needs five bytes at most.
        for (quint32 left = run & kMaxRunLength;; left >>= 7) {
            encoded[size++] = static_cast<unsigned char>((left & 0x7F) | (left > 0x7F ? 0x80 : 0));
            if (left <= 0x7F) {
                break;
            }
        }
        runs.insert(runs.end(), encoded, encoded + size);
    }
    // The runs must directly follow the text, so a lack of room for them moves or widens the line
    // even though its text did fit.
    if (!(line.flags & kWide) && !makeRoom(line, runs.size())) {
        widenLastLine(line);
    }
    if (line.flags & kWide) {
        // Only the last line is ever widened, so the newest entry is this line's.
        wide_.back().runs = std::move(openRuns_);
    } else {
        std::copy(runs.begin(), runs.end(), buffers_.back().get() + used_);
        used_ += runs.size();
    }
    openRuns_.clear();
}

// Joins neighbouring runs of one style, so text arriving in small pieces does not cost a run each.
// The sum is checked first, as a carry out of the low 24 bits would change the style id.
void LineStore::appendRun(quint32 length, int style) {
    if (!openRuns_.empty()) {
        quint32& last = openRuns_.back();
        if (static_cast<int>(last >> 24) == style &&
            (last & kMaxRunLength) + length <= kMaxRunLength) {
            last += length;
            return;
        }
    }
    openRuns_.push_back(length | (static_cast<quint32>(style) << 24));
}

void LineStore::append(QStringView text, const TextStyle& style) {
    if (text.isEmpty() || lines_.empty()) {
        return;
    }
    Line& line = lines_.back();
    const auto size = static_cast<size_t>(text.size());
    if (!(line.flags & kWide)) {
        char* at = makeRoom(line, size) ? buffers_.back().get() + used_ : nullptr;
        // The new bytes count only once used_ moves past them; if a character has no code-page
        // byte, the line is widened with its earlier text and the whole piece is added to the
        // string below.
        if (at && cp1252::encodeInto(text, at)) {
            used_ += size;
        } else {
            widenLastLine(line);
        }
    }
    if (line.flags & kWide) {
        wide_.back().text += text;
    }
    const int id = styleId(style);
    for (qsizetype left = text.size(); left > 0;) {
        const quint32 piece = static_cast<quint32>(std::min<qsizetype>(left, kMaxRunLength));
        appendRun(piece, id);
        left -= piece;
    }
    // Updated last, because makeRoom and widenLastLine need the length without the new piece. One
    // byte per narrow character makes the count the same in both forms.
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
    // In "hello world", offset 7 gives 6 to 11. An offset already on a boundary starts the range
    // itself, so 5 gives just the blank.
    const qsizetype before = words.isAtBoundary() ? at : words.toPreviousBoundary();
    // The search backwards may have moved the finder, so it is put back first.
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
    // For lines "ab" and "cd", plainText(1, 4) takes "b" from the first, a break since 4 lies past
    // its end at 2, then "c" from the second, which starts at 3.
    for (int line = lineAt(from); line < lineCount() && position(line) <= to; ++line) {
        const int start = position(line);
        const int begin = std::max(from - start, 0);
        const int end = std::min(to - start, length(line));
        if (begin < end) {
            readText(line, scratch);
            out += QStringView(scratch).mid(begin, end - begin);
        }
        // The last line has no break to add, although characterCount() counts one position for the
        // end.
        if (to > start + length(line) && line + 1 < lineCount()) {
            out += QLatin1Char('\n');
        }
    }
    return out;
}
