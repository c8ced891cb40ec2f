/*
 * Converts between Windows-1252 bytes and UTF-16 units, one for one, so a buffer of the input's
 * length is enough in either direction. Only 0x80 to 0x9F need the table. decode() and encode()
 * allocate uninitialised buffers and leave the filling to decodeInto() and encodeInto(); encode()
 * adds a fallback for characters that have no byte.
 */
#include "platform/cp1252.h"

#include <array>

namespace cp1252 {
namespace {

// 0x80..0x9F; the rest of the byte range is identical to Latin-1.
constexpr std::array<char16_t, 32> kHighControl = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

bool isHighControl(char16_t c) {
    return c >= 0x80 && c <= 0x9F;
}

}  // namespace

QChar toUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        return QChar(kHighControl[byte - 0x80]);
    }
    return QChar(byte);
}

int fromUnicode(QChar ch) {
    const char16_t c = ch.unicode();
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return c;
    }
    // U+20AC is found at index 0 and gives 0x80. U+0081 finds itself at index 1, while U+0080 is
    // not in the table and gives -1.
    for (int i = 0; i < 32; ++i) {
        if (kHighControl[i] == c) {
            return 0x80 + i;
        }
    }
    return -1;
}

void decodeInto(QByteArrayView bytes, char16_t* out) {
    // Plain char may be signed, and bytes from 0x80 up would then turn negative and miss the
    // table.
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char b = src[i];
        out[i] = isHighControl(b) ? kHighControl[b - 0x80] : char16_t(b);
    }
}

// Most text is ASCII and Latin-1, where the byte is the character: that is tried first in a
// loop without branches, the table only for what it could not take.
bool encodeInto(QStringView text, char* out) {
    const char16_t* src = text.utf16();
    char16_t outside = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = src[i];
        out[i] = static_cast<char>(c);
        // Leaves a bit set for a unit above 0xFF or within 0x80 to 0x9F: 0x85 & 0xE0 is 0x80, but
        // 0xA5 & 0xE0 is 0xA0.
        outside |= static_cast<char16_t>((c & 0xFF00) | ((c & 0xE0) == 0x80 ? 1 : 0));
    }
    if (outside == 0) {
        return true;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = fromUnicode(QChar(src[i]));
        if (b < 0) {
            return false;
        }
        out[i] = static_cast<char>(b);
    }
    return true;
}

QString decode(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    decodeInto(bytes, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

QByteArray encode(QStringView text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    if (encodeInto(text, out.data())) {
        return out;
    }
    char* dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = fromUnicode(text[i]);
        dst[i] = static_cast<char>(b < 0 ? '?' : b);
    }
    return out;
}

}  // namespace cp1252
