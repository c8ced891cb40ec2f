/*
 * Checks the plain functions behind the whois window: escaping text for an address, naming a
 * server level, splitting the room field and building the profile address. No window or socket is
 * involved; each test passes values in and compares the result. The table-driven suites share one
 * pattern, a case struct, a parameterised test and a name function that turns each row into a test
 * of its own. The later address tests rely on the escaping that the first suite pins down.
 */
#include "protocol/serverlists.h"
#include "qtprinters.h"
#include "buildsettings.h"
#include "web/whoisrules.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Shared by two suites: expected is the output of URLEncode() in the first and the raw value of
// the user key in the second. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores and must be unique within its suite.
struct TextCase {
    const char* name;
    QString input;
    QString expected;
};

class UrlEncodeTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(UrlEncodeTest, EncodesAsTheServicePagesExpect) {
    EXPECT_EQ(URLEncode(GetParam().input), GetParam().expected);
}

// Escapes are single Windows-1252 bytes, not UTF-8: "ö" is the byte F6 and gives %F6, where UTF-8
// would give %C3%B6, and the euro sign is the byte 80. The hyphen is escaped too, although address
// rules would allow it plain. A character without a Windows-1252 byte passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlEncodeTest,
    ::testing::Values(
        TextCase{"Empty", QString(), QString()},
        TextCase{"LonePercent", QStringLiteral("%"), QStringLiteral("%25")},
        TextCase{"BlankPlusPercent", QStringLiteral("a b+c%"), QStringLiteral("a%20b%2Bc%25")},
        TextCase{"Hyphen", QStringLiteral("-"), QStringLiteral("%2D")},
        TextCase{"LettersAndDigits", QStringLiteral("Zorro42"), QStringLiteral("Zorro42")},
        TextCase{"UmlautInWindows1252", QStringLiteral("Jörg"), QStringLiteral("J%F6rg")},
        TextCase{"EuroSignByte", QStringLiteral("€"), QStringLiteral("%80")},
        TextCase{"ControlCharacterGetsTwoDigits", QStringLiteral("\x01"), QStringLiteral("%01")},
        TextCase{"QueryAndPathCharacters", QStringLiteral("a&b=c?d#e/f"),
                 QStringLiteral("a%26b%3Dc%3Fd%23e%2Ff")},
        TextCase{"OutsideWindows1252KeptAsItIs", QStringLiteral("a\u4E2Db"),
                 QStringLiteral("a\u4E2Db")}),
    [](const auto& row) { return std::string(row.param.name); });

// Two digits are a minimum and not a limit: 10 is padded from "A" to "0A", while 4096 keeps all
// four digits.
TEST(DoubleHexTest, TwoUpperCaseDigitsAtLeast) {
    EXPECT_EQ(DoubleHex(0), "00");
    EXPECT_EQ(DoubleHex(10), "0A");
    EXPECT_EQ(DoubleHex(255), "FF");
    EXPECT_EQ(DoubleHex(4096), "1000");
}

struct LevelCase {
    qint16 level;
    const char* caption;
};

class ServerLevelCaptionTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(ServerLevelCaptionTest, NamesTheLevel) {
    EXPECT_EQ(ServerLevelCaption(GetParam().level), QString::fromUtf8(GetParam().caption));
}

// The rows sit on the borders between captions: 0 and 1 have their own, 2 to 8 share one, and 9
// and above share the next. A negative level has no caption and is shown as the bare number.
INSTANTIATE_TEST_SUITE_P(
    Levels, ServerLevelCaptionTest,
    ::testing::Values(LevelCase{0, "Normal (0)"}, LevelCase{1, "Temporärer Serveroperator (1)"},
                      LevelCase{2, "Serveroperator (2)"}, LevelCase{5, "Serveroperator (5)"},
                      LevelCase{8, "Serveroperator (8)"}, LevelCase{9, "Serveradministrator (9)"},
                      LevelCase{12, "Serveradministrator (12)"}, LevelCase{-1, "-1"},
                      LevelCase{-300, "-300"}),
    [](const auto& row) {
        // A test name cannot contain a minus sign, so -300 becomes "Minus300" and 5 becomes
        // "Level5".
        const int n = row.param.level;
        return (n < 0 ? std::string("Minus") : std::string("Level")) +
               std::to_string(n < 0 ? -n : n);
    });

TEST(WhoisTextsTest, IdleInMillisecondsAndRoomsBetweenHashes) {
    EXPECT_EQ(IdleCaption(65000), "65000 Millisekunden");
    EXPECT_EQ(IdleCaption(0), "0 Millisekunden");
    // Splitting "#lobby##talk" at each hash gives empty, lobby, empty, talk; the empty parts are
    // dropped, so doubled, leading and trailing hashes make no difference.
    EXPECT_EQ(DecodeWhoisChannels(QStringLiteral("#lobby##talk")), (QStringList{"lobby", "talk"}));
    EXPECT_EQ(DecodeWhoisChannels(QStringLiteral("lobby#")), QStringList{"lobby"});
    EXPECT_TRUE(DecodeWhoisChannels(QString()).isEmpty());
    EXPECT_TRUE(DecodeWhoisChannels(QStringLiteral("###")).isEmpty());
}

TEST(WhoisProfileAddressTest, PageOfTheServiceWithNicknameAndSessionId) {
    const QUrl url = WhoisProfileAddress(QStringLiteral("alice"), QStringLiteral("S3ss10n"));
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              QStringLiteral("http://") + QString::fromLatin1(buildsettings::kWebHost) +
                  QStringLiteral("/info/index.php?show=whois&user=alice&SessionID=S3ss10n"));
}

// A nickname is chosen by another user: whatever it holds, the address keeps the service's
// host, path and the three query keys, and the user key reads back as the nickname.
class HostileNicknameTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(HostileNicknameTest, CannotChangeHostPathOrQuery) {
    const QString nick = GetParam().input;
    const QUrl url = WhoisProfileAddress(nick, QStringLiteral("abc123"));
    ASSERT_TRUE(url.isValid()) << url.errorString().toStdString();
    EXPECT_EQ(url.scheme(), "http");
    EXPECT_EQ(url.host(), QString::fromLatin1(buildsettings::kWebHost));
    EXPECT_EQ(url.path(), "/info/index.php");
    EXPECT_FALSE(url.hasFragment());
    EXPECT_TRUE(url.userInfo().isEmpty());
    const QUrlQuery query(url);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    // Has to stop on failure, since the lines below index items 0 to 2.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], qMakePair(QStringLiteral("show"), QStringLiteral("whois")));
    // Only the key is compared here. QUrlQuery decodes escapes as UTF-8, which does not fit
    // Windows-1252 bytes, so the value is checked in its encoded form below.
    EXPECT_EQ(items[1].first, "user");
    EXPECT_EQ(items[2], qMakePair(QStringLiteral("SessionID"), QStringLiteral("abc123")));
    // Percent-escapes are Windows-1252 bytes; read back the same way.
    const QString userRaw = query.queryItemValue(QStringLiteral("user"), QUrl::FullyEncoded);
    EXPECT_EQ(userRaw, GetParam().expected);
}

// Each nickname holds characters that would end the value if they went out plain: "&" starts
// another key, "#" starts a fragment. Escaped, "x&SessionID=evil" stays one value,
// "x%26SessionID%3Devil".
INSTANTIATE_TEST_SUITE_P(
    Nicknames, HostileNicknameTest,
    ::testing::Values(
        TextCase{"ExtraQueryKey", QStringLiteral("x&SessionID=evil"),
                 QStringLiteral("x%26SessionID%3Devil")},
        TextCase{"Fragment", QStringLiteral("x#frag"), QStringLiteral("x%23frag")},
        // Dots are unreserved: the address carries them plain, the slashes stay escaped.
        TextCase{"PathSteps", QStringLiteral("../../admin/?a=b"),
                 QStringLiteral("..%2F..%2Fadmin%2F%3Fa%3Db")},
        TextCase{"BlanksAndPlus", QStringLiteral("a b+c"), QStringLiteral("a%20b%2Bc")},
        TextCase{"LineBreak", QStringLiteral("a\r\nHost: evil"),
                 QStringLiteral("a%0D%0AHost%3A%20evil")},
        TextCase{"Backslash", QStringLiteral("a\\b"), QStringLiteral("a%5Cb")}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WhoisProfileAddressTest, SessionIdCannotAddQueryKeysEither) {
    const QUrl url = WhoisProfileAddress(QStringLiteral("bob"), QStringLiteral("a&user=eve#x"));
    const QUrlQuery query(url);
    // Unescaped, the session id would add a second user key and a fragment. queryItemValue()
    // returns the first match only, so the count of three is what rules out a second user key.
    EXPECT_EQ(query.queryItems().size(), 3);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("user")), "bob");
    EXPECT_FALSE(url.hasFragment());
}

}  // namespace
