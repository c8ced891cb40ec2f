/*
 * Checks, by tables, how decimal text becomes 16-bit and 32-bit integers and how the reply to a
 * login challenge is computed. Both report failure as an empty optional, so a refused input cannot
 * be mistaken for zero.
 */
#include "protocol/challenge.h"
#include "protocol/numbers.h"

#include <gtest/gtest.h>

#include <optional>

TEST(WireNumbers, AcceptOnlyPlainDecimalWithinTheWidth) {
    struct Case {
        const char* text;
        std::optional<qint16> as16;
        std::optional<qint32> as32;
    };
    // One text is read at both widths: 32768 is one too many for 16 bits but fits 32. Leading
    // zeros stay decimal, while a plus sign, blanks, hex and exponent forms are refused outright
    // rather than read up to the odd character.
    const Case cases[] = {
        {"0", 0, 0},
        {"-1", -1, -1},
        {"42", 42, 42},
        {"007", 7, 7},
        {"32767", 32767, 32767},
        {"-32768", -32768, -32768},
        {"32768", std::nullopt, 32768},
        {"-32769", std::nullopt, -32769},
        {"2147483647", std::nullopt, 2147483647},
        {"-2147483648", std::nullopt, std::numeric_limits<qint32>::min()},
        {"2147483648", std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"+5", std::nullopt, std::nullopt},
        {" 5", std::nullopt, std::nullopt},
        {"5 ", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, std::nullopt},
        {"\xd9\xa3", std::nullopt, std::nullopt},  // a non-ASCII digit
    };
    for (const Case& c : cases) {
        // Decoding as UTF-8 turns the two bytes of the last case into one digit character, which
        // must still be refused.
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(wirenum::toInt16(text), c.as16) << c.text;
        EXPECT_EQ(wirenum::toInt32(text), c.as32) << c.text;
    }
}

// The line is ">k#r", where r is |n| / (nickLength * k), cut to an integer and xored with m. For n
// = 1000000, length 2, k = 1000 and m = 0 that is 500.
TEST(Challenge, AnswerIsTheMaskedIntegerPartOfTheQuotient) {
    struct Case {
        qint32 n;
        int nickLength;
        int k;
        int m;
        const char* line;
    };
    const Case cases[] = {
        // 1000 / (2 * 1000) = 0.5 -> 0, xor 0 -> 0
        {1000, 2, 1000, 0, ">1000#0"},
        // 1000 / (2 * 4711) = 0.106... -> 0, masked
        {1000, 2, 4711, 23130, ">4711#23130"},
        // the sign of the challenge does not matter
        {-1000000, 2, 1000, 0, ">1000#500"},
        {1000000, 2, 1000, 0, ">1000#500"},
        // 999999 / (3 * 1111) = 300.0 exactly-ish: 999999 / 3333 = 300.03 -> 300
        {999999, 3, 1111, 0xFFFF, ">1111#65235"},  // 300 xor 65535
        // the most negative challenge has no positive 32-bit twin; doubles carry it
        {std::numeric_limits<qint32>::min(), 1, 1000, 0, ">1000#2147483"},
        // tiny quotients print in exponent form and count as zero
        {1, 30, 9999, 5, ">9999#5"},
    };
    for (const Case& c : cases) {
        const auto answer = challengeAnswer(c.n, c.nickLength, c.k, c.m);
        ASSERT_TRUE(answer.has_value()) << c.n;
        EXPECT_EQ(*answer, QString::fromLatin1(c.line)) << c.n << " " << c.nickLength;
    }
    // An empty nick would make the divisor zero, so there is no answer.
    EXPECT_FALSE(challengeAnswer(1000, 0, 1000, 0).has_value());
}
