#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1252 text as it crosses the wire and sits in our files: one byte is one QChar.
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to
// the code points of the same value, so every byte sequence survives a round trip.
namespace cp1252 {

QChar toUnicode(unsigned char byte);
// The byte for a character, or -1 when Windows-1252 cannot represent it.
int fromUnicode(QChar ch);

QString decode(QByteArrayView bytes);
// Widens bytes into room for bytes.size() characters.
void decodeInto(QByteArrayView bytes, char16_t* out);
// Narrows text into room for text.size() bytes; false (and `out` partly written) as soon as a
// character has no byte.
bool encodeInto(QStringView text, char* out);
// Characters without a Windows-1252 byte become '?'.
QByteArray encode(QStringView text);

}  // namespace cp1252
