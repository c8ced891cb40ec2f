/*
 * Checks the conversion between Windows-1252 bytes and Unicode text in both directions, for single
 * characters and for whole strings. One test runs through all 256 byte values, the tables pin down
 * individual mappings, and the last test covers characters that have no byte. The round trip alone
 * would not notice a consistently wrong table, which is why the fixed mappings are needed too.
 */
#include "core/qtprinters.h"
#include "platform/cp1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1252, EveryByteSurvivesDecodeAndEncode) {
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b) {
        all[b] = static_cast<char>(b);
    }
    const QString text = cp1252::decode(all);
    // Must hold before the loop below, which reads text.at(b) for every byte up to 255.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(cp1252::encode(text), all);
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(cp1252::toUnicode(static_cast<unsigned char>(b)), text.at(b)) << "byte " << b;
        EXPECT_EQ(cp1252::fromUnicode(text.at(b)), b) << "byte " << b;
    }
}

// A byte and the one UTF-16 unit it stands for, valid in both directions.
struct Mapping {
    unsigned char byte;
    char16_t unicode;
};

// The whole 0x80..0x9F block: 27 defined characters and the five undefined bytes, which keep
// their own value.
const Mapping kHighBlock[] = {
    {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026},
    {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039},
    {0x8C, 0x0152}, {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018},
    {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014},
    {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9D, 0x009D},
    {0x9E, 0x017E}, {0x9F, 0x0178},
};

// Outside 0x80..0x9F the code page is Latin-1; the characters German text needs most.
const Mapping kLatin1Samples[] = {
    {0x00, 0x0000}, {0x23, '#'},    {0x3F, '?'},    {0x7F, 0x007F}, {0xA0, 0x00A0},
    {0xA7, 0x00A7}, {0xC4, 0x00C4}, {0xD6, 0x00D6}, {0xDC, 0x00DC}, {0xDF, 0x00DF},
    {0xE4, 0x00E4}, {0xF6, 0x00F6}, {0xFC, 0x00FC}, {0xFF, 0x00FF},
};

TEST(Cp1252, MapsBytesToTheirCharactersBothWays) {
    auto check = [](const Mapping& m) {
        // Names the byte in every failure, since all table rows run through the same checks.
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int(m.byte));
        EXPECT_EQ(cp1252::toUnicode(m.byte).unicode(), m.unicode);
        EXPECT_EQ(cp1252::fromUnicode(QChar(m.unicode)), m.byte);
        const char raw = static_cast<char>(m.byte);
        // The explicit length of 1 matters for byte 0x00, which would otherwise end the string
        // before it began.
        EXPECT_EQ(cp1252::decode(QByteArrayView(&raw, 1)), QString(QChar(m.unicode)));
        EXPECT_EQ(cp1252::encode(QString(QChar(m.unicode))), QByteArray(1, raw));
    };
    for (const Mapping& m : kHighBlock) {
        check(m);
    }
    for (const Mapping& m : kLatin1Samples) {
        check(m);
    }
}

TEST(Cp1252, GermanTextRoundTripsByteForByte) {
    const QString text = QStringLiteral("Grüße aus Köln – § 3 kostet 5 € „gut“");
    // The literal is split after \xDF because a hex escape takes in every hex digit that follows,
    // and the "e" of "aus"'s neighbour would become part of it.
    const QByteArray bytes(
        "Gr\xFC\xDF"
        "e aus K\xF6ln \x96 \xA7 3 kostet 5 \x80 \x84gut\x93");
    EXPECT_EQ(cp1252::encode(text), bytes);
    EXPECT_EQ(cp1252::decode(bytes), text);
}

TEST(Cp1252, CharactersWithoutAByteBecomeQuestionMarks) {
    // The C1 controls other than the five undefined bytes have no byte: 0x80 is the euro sign.
    const char16_t unrepresentable[] = {0x0080, 0x0099, 0x009F, 0x0100, 0x0141,
                                        0x03A9, 0x20AD, 0x4E2D, 0xFFFD};
    for (char16_t c : unrepresentable) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << int(c));
        // The single-character call reports a missing byte as -1, which no real byte value from 0
        // to 255 can be mistaken for; encode turns the same case into "?".
        EXPECT_EQ(cp1252::fromUnicode(QChar(c)), -1);
        EXPECT_EQ(cp1252::encode(QString(QChar(c))), QByteArray("?"));
    }
    // Just the unmappable character is replaced: its neighbours and the euro sign (0x80) come
    // through. The split literal keeps "c" out of the hex escape.
    EXPECT_EQ(cp1252::encode(QStringLiteral("a\u0141b\u20ACc")), QByteArray("a?b\x80"
                                                                            "c"));
}

}  // namespace
