#include "conversation/rtfwriter.h"

#include "conversation/linestore.h"
#include "platform/cp1252.h"
#include "platform/systemprobes.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <iterator>

namespace rtf {
namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr qsizetype kPieceBytes = 256 * 1024;

void appendHexByte(QByteArray& out, unsigned byte) {
    out += "\\'";
    out += kHex[(byte >> 4) & 0xF];
    out += kHex[byte & 0xF];
}

void appendUnicode(QByteArray& out, char16_t unit) {
    // RTF wants the code unit as a signed 16-bit number; "?" is what readers without Unicode
    // support show instead (one fallback character, as announced by \uc1).
    out += "\\u";
    out += QByteArray::number(static_cast<int>(static_cast<qint16>(unit)));
    out += '?';
}

// Windows-1252 byte for a character above ASCII, or -1 when it needs \uN. The five bytes that
// Windows-1252 leaves undefined are not real characters there, so they go out as \uN too.
int ansiByte(char16_t c) {
    const int b = cp1252::fromUnicode(QChar(c));
    if (b < 0x80) {
        return -1;
    }
    if (b <= 0x9F && cp1252::toUnicode(static_cast<unsigned char>(b)).unicode() == b) {
        return -1;
    }
    return b;
}

void appendChar(QByteArray& out, char16_t c) {
    if (c == '\\' || c == '{' || c == '}') {
        out += '\\';
        out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
        out += static_cast<char>(c);
    } else if (c == '\t') {
        out += "\\tab ";
    } else if (c < 0x80) {
        appendHexByte(out, c);
    } else if (c == QChar::LineSeparator) {
        out += "\\line ";
    } else {
        const int b = ansiByte(c);
        if (b >= 0) {
            appendHexByte(out, static_cast<unsigned>(b));
        } else {
            appendUnicode(out, c);
        }
    }
}

// What each code-page byte becomes, worked out once from its character (at most six bytes:
// "\u129?" for an undefined one). Each text is kept in eight so that it can be copied whole, in
// one move, whatever its own length.
struct ByteEscapes {
    static constexpr int kLongest = 8;
    ByteEscapes() {
        for (int b = 0; b < 256; ++b) {
            QByteArray escaped;
            appendChar(escaped, cp1252::toUnicode(static_cast<unsigned char>(b)).unicode());
            Q_ASSERT(escaped.size() <= kLongest);
            sizes[b] = static_cast<quint8>(escaped.size());
            std::copy(escaped.begin(), escaped.end(), texts[b].begin());
        }
    }
    std::array<quint8, 256> sizes{};
    std::array<std::array<char, kLongest>, 256> texts{};
};

void appendNumber(QByteArray& out, int value) {
    char digits[16];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, result.ptr - digits);
}

}  // namespace

void AppendEscaped(QByteArray& out, QStringView text) {
    for (const QChar c : text) {
        appendChar(out, c.unicode());
    }
}

// The escaped length is counted first and the room made for exactly that (and one whole copy
// more): making room for the longest outcome put the array's terminator on a cold cache line
// far past the text, one miss per run.
void AppendEscapedBytes(QByteArray& out, QByteArrayView bytes) {
    static const ByteEscapes table;
    qsizetype escaped = 0;
    for (const char c : bytes) {
        escaped += table.sizes[static_cast<unsigned char>(c)];
    }
    const qsizetype start = out.size();
    out.resize(start + escaped + ByteEscapes::kLongest);
    char* w = out.data() + start;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Copied whole (the room is there); only its own bytes count.
        std::memcpy(w, table.texts[b].data(), ByteEscapes::kLongest);
        w += table.sizes[b];
    }
    out.resize(start + escaped);
}

// Font 0 is announced in the header, so the body starts in Tahoma 9 until told otherwise.
AppendingWriter::AppendingWriter() {
    fontIndex(QStringLiteral("Tahoma"));
}

// The last block written may have grown since; it is written again from its start, with the
// style that was in force there. Earlier blocks never change.
int AppendingWriter::restartPoint(int blockCount) {
    if (lastBlock_ >= 0 && lastBlock_ < blockCount) {
        body_.truncate(lastBlockStart_ - bodyStart_ - doneSize_);
        state_ = lastBlockState_;
        return lastBlock_;
    }
    *this = AppendingWriter();
    return 0;
}

void AppendingWriter::update(const LineStore& lines) {
    for (int number = restartPoint(lines.lineCount()); number < lines.lineCount(); ++number) {
        writeLine(lines, number);
    }
}

bool AppendingWriter::appendLine(const LineStore& lines, int line) {
    if (line < 0 || line >= lines.lineCount() || line != lastBlock_ + 1) {
        return false;
    }
    writeLine(lines, line);
    return true;
}

// Remembers where a block starts (it is written again while it may still grow).
void AppendingWriter::beginBlock(int number) {
    lastBlock_ = number;
    if (body_.size() >= kPieceBytes) {
        done_.append(body_);
        doneSize_ += body_.size();
        body_ = QByteArray();
        body_.reserve(kPieceBytes + kPieceBytes / 4);
        PrepareForWriting(body_.data(), body_.capacity());
    }
    lastBlockStart_ = bodySize();
    lastBlockState_ = state_;
    if (number > 0) {
        body_ += "\\par\r\n";
    }
}

void AppendingWriter::writeLine(const LineStore& lines, int number) {
    beginBlock(number);
    const bool narrow = lines.isNarrow(number);
    const QByteArrayView bytes = lines.bytes(number);
    const QString text = narrow ? QString() : lines.text(number);
    for (const LineStore::Run& run : lines.runs(number)) {
        auto it = styleStates_.constFind(run.style);
        if (it == styleStates_.constEnd()) {
            const TextStyle& style = lines.style(run.style);
            CharState state;
            state.bold = style.bold;
            state.italic = style.italic;
            state.underline = style.underline;
            state.colour = colourIndex(style.colour);
            it = styleStates_.insert(run.style, state);
        }
        switchTo(it.value());
        if (narrow) {
            AppendEscapedBytes(body_, bytes.sliced(run.start, run.length));
        } else {
            AppendEscaped(body_, QStringView(text).mid(run.start, run.length));
        }
    }
}

QByteArrayList AppendingWriter::body() const {
    QByteArrayList pieces = done_;
    pieces.append(body_);
    return pieces;
}

QByteArray AppendingWriter::header() const {
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl";
    for (int i = 0; i < fonts_.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
        QByteArray name;
        AppendEscaped(name, fonts_.at(i));
        out += name.replace(';', "\\'3b") + ";}";
    }
    out += "}\r\n{\\colortbl ;";
    for (const QRgb rgb : colours_) {
        out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" +
               QByteArray::number(qGreen(rgb)) + "\\blue" + QByteArray::number(qBlue(rgb)) + ';';
    }
    out += "}\r\n\\viewkind4\\uc1\\pard\\f0\\fs18 ";
    return out;
}

QByteArray AppendingWriter::trailer() {
    return QByteArrayLiteral("}\r\n");
}

void AppendingWriter::dropWrittenBody() {
    // A fresh array with the last block only: the written part may still be shared with a
    // write in progress, and is let go of whole.
    const qsizetype offset = lastBlockStart_ - bodyStart_ - doneSize_;
    QByteArray last;
    last.reserve(qMax(body_.size() - offset, kPieceBytes / 4));
    last.append(body_.constData() + offset, body_.size() - offset);
    body_ = last;
    done_.clear();
    doneSize_ = 0;
    bodyStart_ = lastBlockStart_;
}

int AppendingWriter::fontIndex(const QString& family) {
    const auto it = fontIds_.constFind(family);
    if (it != fontIds_.constEnd()) {
        return it.value();
    }
    fonts_.append(family);
    fontIds_.insert(family, static_cast<int>(fonts_.size() - 1));
    return static_cast<int>(fonts_.size() - 1);
}

// Index 0 of the table is the reader's automatic colour; ours start at 1.
int AppendingWriter::colourIndex(QRgb rgb) {
    rgb = qRgb(qRed(rgb), qGreen(rgb), qBlue(rgb));
    const auto it = colourIds_.constFind(rgb);
    if (it != colourIds_.constEnd()) {
        return it.value();
    }
    colours_.append(rgb);
    colourIds_.insert(rgb, static_cast<int>(colours_.size()));
    return static_cast<int>(colours_.size());
}

void AppendingWriter::switchTo(const CharState& next) {
    const qsizetype before = body_.size();
    if (next.font != state_.font) {
        body_ += "\\f";
        appendNumber(body_, next.font);
    }
    if (next.halfPoints != state_.halfPoints) {
        body_ += "\\fs";
        appendNumber(body_, next.halfPoints);
    }
    if (next.bold != state_.bold) {
        body_ += next.bold ? "\\b" : "\\b0";
    }
    if (next.italic != state_.italic) {
        body_ += next.italic ? "\\i" : "\\i0";
    }
    if (next.underline != state_.underline) {
        body_ += next.underline ? "\\ul" : "\\ulnone";
    }
    if (next.colour != state_.colour) {
        body_ += "\\cf";
        appendNumber(body_, next.colour);
    }
    if (body_.size() != before) {
        body_ += ' ';
    }
    state_ = next;
}

}  // namespace rtf
