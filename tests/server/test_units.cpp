// Pure functions of the server: challenge, name rules, line fields, escaping, record writer,
// credentials.
#include "qxwireader.h"

#include "challenge.h"
#include "credentials.h"
#include "html.h"
#include "names.h"
#include "qxwi.h"
#include "search.h"
#include "wirefields.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// The first four members are passed to expectedAnswer in this order. `expected` is the whole
// answer, which repeats k before the computed number.
struct ChallengeCase {
    qint32 number;
    int nickLength;
    int k;
    int m;
    const char* expected;
};

TEST(ServerChallenge, AnswersFollowTheDefinition) {
    // The rows fix the rule: the absolute number is divided by nickLength * k, the fraction is cut
    // off, and the result is combined with m by exclusive or. In the last row 9999 / 1000 is cut
    // to 9, and 9 xor 1 = 8; rounding to 10 would give 11.
    const ChallengeCase cases[] = {
        // 1000 / (2 * 4711) = 0.106 -> 0, 0 xor 23130
        {1000, 2, 4711, 23130, ">4711#23130"},
        // 1000000 / (5 * 1000) = 200 exactly
        {1000000, 5, 1000, 0, ">1000#200"},
        // the sign of the number does not matter
        {-1000000, 5, 1000, 0, ">1000#200"},
        // the largest number: 2147483647 / 29997 = 71589.3 -> 71589, xor 65535 = 125018
        {2147483647, 3, 9999, 65535, ">9999#125018"},
        // just below an exact multiple stays below
        {9999, 1, 1000, 1, ">1000#8"},
    };
    for (const ChallengeCase& c : cases) {
        const QString answer = challenge::expectedAnswer(c.number, c.nickLength, c.k, c.m);
        EXPECT_EQ(answer.toStdString(), c.expected) << c.number;
    }
    // A name length of 0 would make the divisor 0, so the function has to answer with an empty
    // string instead of dividing.
    EXPECT_TRUE(challenge::expectedAnswer(5, 0, 4711, 1).isEmpty());
}

// Pins both ends of the length range: 2 characters are too few, 3 and 20 are accepted, 21 are too
// many. "qxdebug" and "Server" consist of permitted characters and have a permitted length, so
// they are refused as reserved names.
TEST(ServerNames, NicknameVerdicts) {
    const struct {
        const char* nick;
        names::NickVerdict verdict;
    } cases[] = {
        {"", names::NickVerdict::TooShort},
        {"ab", names::NickVerdict::TooShort},
        {"abc", names::NickVerdict::Ok},
        {"Anna_B-2[x]", names::NickVerdict::Ok},
        {"abcdefghijklmnopqrst", names::NickVerdict::Ok},
        {"abcdefghijklmnopqrstu", names::NickVerdict::TooLong},
        {"an na", names::NickVerdict::Forbidden},
        {"an#na", names::NickVerdict::Forbidden},
        {"an\tna", names::NickVerdict::Forbidden},
        {"qxdebug", names::NickVerdict::Forbidden},
        {"Server", names::NickVerdict::Forbidden},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names::checkNickname(QString::fromLatin1(c.nick)), c.verdict) << c.nick;
    }
    // Letters outside ASCII are accepted, but not every character is: the emoji name is short
    // enough and is still refused.
    EXPECT_EQ(names::checkNickname(QStringLiteral("J\u00fcrgen")), names::NickVerdict::Ok);
    EXPECT_EQ(names::checkNickname(QStringLiteral("Emoji\U0001F600")),
              names::NickVerdict::Forbidden);
}

TEST(ServerNames, RoomNames) {
    EXPECT_TRUE(names::isValidRoomName(QStringLiteral("Lobby")));
    EXPECT_TRUE(names::isValidRoomName(QStringLiteral("Caf\u00e9 am Eck")));
    // The list holds an empty name, a leading space, a control character, a reserved name and a
    // name of 31 characters. The control character's literal is split because a hex escape takes
    // in all hex digits that follow: "\x0bb" would be one character and not two.
    for (const QString& bad : {QString(), QStringLiteral(" Lobby"),
                               QStringLiteral("a\x0b"
                                              "b"),
                               QStringLiteral("QXDebug"), QString(31, QLatin1Char('r'))}) {
        EXPECT_FALSE(names::isValidRoomName(bad)) << bad.toStdString();
    }
}

// The number counts the separators to skip. With 2, "Lobby#G#a#b" gives "a#b", so a "#" typed by a
// user survives. An empty text after the second separator is a value; a missing second separator
// is none, and callers must keep these two apart.
TEST(ServerWireFields, TextAfterKeepsSeparatorsAndRefusesShortLines) {
    EXPECT_EQ(wire::textAfter(QStringLiteral("Lobby#G#a#b"), 2).value(), QStringLiteral("a#b"));
    EXPECT_EQ(wire::textAfter(QStringLiteral("Lobby#G#"), 2).value(), QString());
    EXPECT_FALSE(wire::textAfter(QStringLiteral("Lobby#G"), 2).has_value());
    // The explicit length 4 is needed because fromLatin1 would otherwise stop at the zero
    // character. Both that character and the carriage return have to be gone from the result.
    EXPECT_EQ(wire::cleanLine(QString::fromLatin1("a\0b\r", 4)), QStringLiteral("ab"));
}

TEST(ServerQxwi, WriterMatchesTheWorkedLayout) {
    QxwiTable table;
    table.addField(1, QxwiTable::Type::Long);
    table.addField(2, QxwiTable::Type::String);
    table.addField(5, QxwiTable::Type::Byte);
    table.beginRecord();
    table.addNumber(42);
    table.addText(QStringLiteral("abc"));
    table.addNumber(1);
    // The first row ends in pairs of field number and type code: 01 03 for the Long, 02 04 for the
    // String, 05 01 for the Byte. Then come the values in the order of the fields: 42 as four
    // bytes with the lowest first, the length 3 in two bytes before "abc", and a single byte 1.
    const QByteArray expected = QByteArray::fromHex(
        "515857490100010003010302040501"
        "2a000000"
        "0300616263"
        "01");
    // Compared as hex so that a failure prints readable text instead of raw bytes.
    EXPECT_EQ(table.toBytes().toHex(), expected.toHex());
}

TEST(ServerQxwi, StringsAreWindows1252AndRoundTrip) {
    QxwiTable table;
    table.addField(7, QxwiTable::Type::String);
    table.addField(8, QxwiTable::Type::ZString);
    table.addField(9, QxwiTable::Type::Short);
    table.beginRecord();
    table.addText(QStringLiteral("Gr\u00fc\u00dfe \u20ac"));
    // The length 9 carries the zero character into the table. It has to come back as a space, so
    // the text after it is kept.
    table.addText(QString::fromLatin1("null\0drin", 9));
    table.addNumber(70000);  // clamps to the type's range
    const QByteArray bytes = table.toBytes();
    // The euro sign is the single byte 80 in Windows-1252. The literal is split before the "e"
    // because that letter is a hex digit and would be taken into the escape "\xdf".
    EXPECT_TRUE(
        bytes.contains("Gr\xfc\xdf"
                       "e \x80"));
    // Reading the bytes back checks that writer and reader agree. Rows are counted from 1, and the
    // second argument is the field number given to addField, not the field's position.
    const QxwiDocument doc = readQxwi(bytes);
    ASSERT_TRUE(doc.ok) << doc.error.toStdString();
    EXPECT_FALSE(doc.trailingBytes);
    EXPECT_EQ(doc.text(1, 7), QStringLiteral("Gr\u00fc\u00dfe \u20ac"));
    EXPECT_EQ(doc.text(1, 8), QStringLiteral("null drin"));
    EXPECT_EQ(doc.number(1, 9), 32767);
}

// The two functions are not interchangeable: the search text writes a double quote as "&quote;"
// and an apostrophe as "&apos;", where HTML gets "&quot;" and "&#39;". In both, the "&" of a
// finished replacement must not be escaped again.
TEST(ServerEscaping, HtmlAndTagText) {
    EXPECT_EQ(html::escape(QStringLiteral("<a href=\"x\">'&'</a>")),
              QStringLiteral("&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;"));
    EXPECT_EQ(search::escapeEntities(QStringLiteral("a<b>&\"'")),
              QStringLiteral("a&lt;b&gt;&amp;&quote;&apos;"));
}

TEST(ServerEscaping, FormValuesInUtf8AndWindows1252) {
    // %C3%A4 is valid UTF-8 for one letter, while a lone %E4 is not and so is read as
    // Windows-1252. "+" becomes a space, the first of two values for "a" wins, and "c" counts as
    // present although it has no "=".
    const auto form = html::parseForm("a=%C3%A4+b&b=%E4&c&a=second");
    EXPECT_EQ(form.value(QStringLiteral("a")), QStringLiteral("\u00e4 b"));
    EXPECT_EQ(form.value(QStringLiteral("b")), QStringLiteral("\u00e4"));
    EXPECT_TRUE(form.contains(QStringLiteral("c")));
}

TEST(ServerCredentials, HashesVerifyAndNeverContainThePassword) {
    const QString hash =
        credentials::hashPassword(QStringLiteral("geheim123"), credentials::HashCost::Minimal);
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2")));
    EXPECT_FALSE(hash.contains(QStringLiteral("geheim123")));
    EXPECT_TRUE(credentials::verifyPassword(hash, QStringLiteral("geheim123")));
    EXPECT_FALSE(credentials::verifyPassword(hash, QStringLiteral("geheim124")));
    // An empty stored hash must match no password, not even the empty one.
    EXPECT_FALSE(credentials::verifyPassword(QString(), QString()));
    // Same password and same cost, yet the results have to differ, which they do when each hash
    // gets its own random salt.
    EXPECT_NE(hash, credentials::hashPassword(QStringLiteral("geheim123"),
                                              credentials::HashCost::Minimal));
}

TEST(ServerCredentials, SessionIdsAre128RandomBits) {
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = credentials::newSessionId();
        // 32 hex digits stand for 16 bytes, which is 128 bits.
        EXPECT_EQ(id.size(), 32);
        // fromHex skips characters that are not hex digits and toHex writes lower case, so the
        // round trip gives the same text only for pure lower-case hex.
        EXPECT_TRUE(QByteArray::fromHex(id.toLatin1()).toHex() == id.toLatin1());
        seen.insert(id);
    }
    // A repeated value would be stored once in the set and make it smaller than 200.
    EXPECT_EQ(seen.size(), 200);
}

}  // namespace
