/*
 * Runs ReadIniString and WriteIniString against real files in the folder that the
 * ProgramFolderTest fixture supplies. Most tests put known bytes on disk with writeBytes, make a
 * call, and then check either the value read back or the raw bytes, so line ends, encoding and
 * untouched entries count as much as the values. Both functions take the file path with each call,
 * and the tests share no open file or parser state. The last tests withdraw permissions to pin
 * down what a failed write leaves behind.
 */
#include "app/settings.h"
#include "core/filehelpers.h"
#include "core/permissionguard.h"
#include "core/qtprinters.h"
#include "support/programfolder.h"

#include <gtest/gtest.h>

namespace {

class IniFileTest : public ProgramFolderTest {
protected:
    QString ini() const { return path(QStringLiteral("VelmoraQX.ini")); }
};

const QByteArray kSample =
    "; VelmoraQX\r\n"
    "[Info]\r\n"
    "LastUsed=01.01.2002\r\n"
    "\r\n"
    "[Debug]\r\n"
    "; asked once at the first start\r\n"
    "AskOS=True\r\n"
    "ShowOSBox=True\r\n"
    "\r\n"
    "[Other]\r\n"
    "askos=keep\r\n";

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesTheDefault) {
    const QString missing = path(QStringLiteral("Missing.ini"));
    EXPECT_EQ(ReadIniString(missing, QStringLiteral("Debug"), QStringLiteral("AskOS"),
                            QStringLiteral("True")),
              QStringLiteral("True"));
    // A missing file is an ordinary case for a read: the default comes back and nothing appears on
    // disk.
    EXPECT_FALSE(QFile::exists(missing)) << "reading must not create the file";

    ASSERT_TRUE(writeBytes(ini(), kSample));
    struct Case {
        const char* section;
        const char* key;
    };
    // Each row must miss for its own reason, so the fallback text is one that does not occur in
    // the sample.
    const Case cases[] = {
        {"Login", "AskOS"},                          // no such section
        {"Debug", "Nickname"},                       // no such key
        {"Info", "AskOS"},                           // the key lives in another section
        {"Debug", "asked once at the first start"},  // a comment is no key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << "/" << c.key);
        EXPECT_EQ(ReadIniString(ini(), QLatin1String(c.section), QLatin1String(c.key),
                                QStringLiteral("Vorgabe")),
                  QStringLiteral("Vorgabe"));
    }
    // Lookups that end in the default must not add the missing section or key to the file either.
    EXPECT_EQ(readBytes(ini()), kSample);
}

TEST_F(IniFileTest, SectionAndKeyNamesMatchWithoutRegardToCase) {
    ASSERT_TRUE(writeBytes(ini(), kSample));
    const char* const spellings[][2] = {
        {"Debug", "AskOS"}, {"debug", "askos"}, {"DEBUG", "ASKOS"}, {"dEbUg", "aSkOs"}};
    for (const auto& s : spellings) {
        SCOPED_TRACE(testing::Message() << s[0] << "/" << s[1]);
        EXPECT_EQ(ReadIniString(ini(), QLatin1String(s[0]), QLatin1String(s[1]), QString()),
                  QStringLiteral("True"));
    }
    // The section is matched first and the key only within it: "AskOS" finds "askos=keep" here,
    // not the True from [Debug].
    EXPECT_EQ(ReadIniString(ini(), QStringLiteral("other"), QStringLiteral("AskOS"), QString()),
              QStringLiteral("keep"));
}

TEST_F(IniFileTest, BlanksAroundNamesAndValuesAreNotPartOfThemAndTheFirstEqualsSignSplits) {
    ASSERT_TRUE(writeBytes(ini(), "[ Debug ]\r\n  AskOS =  False  \r\nUrl = http://h/?a=b \r\n"));
    EXPECT_EQ(ReadIniString(ini(), QStringLiteral("Debug"), QStringLiteral("AskOS"), QString()),
              QStringLiteral("False"));
    EXPECT_EQ(ReadIniString(ini(), QStringLiteral("Debug"), QStringLiteral("Url"), QString()),
              QStringLiteral("http://h/?a=b"));
}

TEST_F(IniFileTest, ValuesAreCutAt1023Characters) {
    QString longValue;
    for (int i = 0; i < 2000; ++i) {
        // The repeating alphabet makes neighbouring characters differ, so a value that is shifted
        // or has lost a character inside does not pass as the right one.
        longValue += QChar(u'a' + i % 26);
    }
    // The lengths surround the limit: 1022 and 1023 come back whole, 1024 loses its last character
    // and 2000 keeps the first 1023. Every round writes the same key again, so a long value also
    // has to replace a shorter one.
    for (int length : {1022, 1023, 1024, 2000}) {
        SCOPED_TRACE(length);
        const QString value = longValue.left(length);
        // The write reports success even when the value is longer than a read can return.
        ASSERT_TRUE(WriteIniString(ini(), QStringLiteral("Long"), QStringLiteral("Value"), value));
        EXPECT_EQ(ReadIniString(ini(), QStringLiteral("Long"), QStringLiteral("Value"), QString()),
                  value.left(1023));
    }
}

TEST_F(IniFileTest, WriteCreatesTheFileAndSection) {
    ASSERT_FALSE(QFile::exists(ini()));
    EXPECT_TRUE(WriteIniString(ini(), QStringLiteral("Info"), QStringLiteral("LastUsed"),
                               QStringLiteral("05.11.2002")));
    // A new file starts directly with the section header, and every line, the last one included,
    // ends in CRLF.
    EXPECT_EQ(readBytes(ini()), QByteArray("[Info]\r\nLastUsed=05.11.2002\r\n"));

    EXPECT_TRUE(WriteIniString(ini(), QStringLiteral("Debug"), QStringLiteral("AskOS"),
                               QStringLiteral("False")));
    // A new section goes to the end of the file, with no blank line put before it.
    EXPECT_EQ(readBytes(ini()),
              QByteArray("[Info]\r\nLastUsed=05.11.2002\r\n[Debug]\r\nAskOS=False\r\n"));
}

TEST_F(IniFileTest, WriteReplacesAnExistingKeyInPlaceAndKeepsEverythingElse) {
    ASSERT_TRUE(writeBytes(ini(), kSample));
    EXPECT_TRUE(WriteIniString(ini(), QStringLiteral("debug"), QStringLiteral("AskOS"),
                               QStringLiteral("False")));
    QByteArray expected = kSample;
    // This replace is case-sensitive and "AskOS=True" occurs once in the sample, so the expected
    // bytes differ from it in that single line.
    expected.replace("AskOS=True", "AskOS=False");
    EXPECT_EQ(readBytes(ini()), expected);

    // Another spelling of the key still names the same entry.
    EXPECT_TRUE(WriteIniString(ini(), QStringLiteral("DEBUG"), QStringLiteral("askOS"),
                               QStringLiteral("True")));
    // Splitting at the line feed leaves the carriage return on each piece, which is why the
    // expected line ends in "\r".
    const QList<QByteArray> lines = readBytes(ini()).split('\n');
    // An equal line count shows that the entry was replaced rather than added a second time.
    EXPECT_EQ(lines.size(), expected.split('\n').size());
    // The written line takes the key spelling of the latest call, so "AskOS" on disk becomes
    // "askOS".
    EXPECT_EQ(lines.at(6), QByteArray("askOS=True\r"));
    EXPECT_EQ(ReadIniString(ini(), QStringLiteral("Other"), QStringLiteral("askos"), QString()),
              QStringLiteral("keep"));
}

TEST_F(IniFileTest, WriteAddsANewKeyToItsOwnSection) {
    ASSERT_TRUE(writeBytes(ini(), kSample));
    EXPECT_TRUE(WriteIniString(ini(), QStringLiteral("Info"), QStringLiteral("Version"),
                               QStringLiteral("0.5.0a")));
    EXPECT_TRUE(
        WriteIniString(ini(), QStringLiteral("Neu"), QStringLiteral("Wert"), QStringLiteral("1")));
    const QByteArray text = readBytes(ini());
    const qsizetype version = text.indexOf("Version=0.5.0a\r\n");
    // Stops here if the entry is missing, because indexOf would then give -1, which would satisfy
    // the "before [Debug]" check below.
    ASSERT_GE(version, 0);
    EXPECT_GT(version, text.indexOf("[Info]"));
    EXPECT_LT(version, text.indexOf("[Debug]"));
    // Together with the position checks this places the new key after LastUsed, the existing entry
    // of [Info]. Its place relative to the blank line before [Debug] is left open.
    EXPECT_TRUE(text.startsWith("; VelmoraQX\r\n[Info]\r\nLastUsed=01.01.2002\r\n"));
    EXPECT_TRUE(
        text.contains("[Debug]\r\n; asked once at the first start\r\nAskOS=True\r\n"
                      "ShowOSBox=True\r\n"));
    EXPECT_TRUE(text.endsWith("[Neu]\r\nWert=1\r\n"));
    EXPECT_EQ(ReadIniString(ini(), QStringLiteral("Info"), QStringLiteral("Version"), QString()),
              QStringLiteral("0.5.0a"));
    EXPECT_EQ(ReadIniString(ini(), QStringLiteral("Other"), QStringLiteral("askos"), QString()),
              QStringLiteral("keep"));
}

TEST_F(IniFileTest, TextIsWindows1252OnDisk) {
    EXPECT_TRUE(WriteIniString(ini(), QStringLiteral("Grüße"), QStringLiteral("Schlüssel"),
                               QStringLiteral("Köln § 5 €")));
    // The literal is broken after \xDF because a hex escape takes in all hex digits that follow,
    // and the "e" of the section name is one. The euro sign is byte 0x80 in Windows-1252 but has
    // no place in Latin-1, so it tells the two encodings apart.
    EXPECT_EQ(readBytes(ini()), QByteArray("[Gr\xFC\xDF"
                                           "e]\r\nSchl\xFC"
                                           "ssel=K\xF6ln \xA7 5 \x80\r\n"));

    ASSERT_TRUE(writeBytes(ini(), "[Login]\r\nNickname=J\xF6rg\x80\r\n"));
    EXPECT_EQ(ReadIniString(ini(), QStringLiteral("Login"), QStringLiteral("Nickname"), QString()),
              QStringLiteral("Jörg€"));
}

TEST_F(IniFileTest, WriteLeavesOnlyTheCompleteFile) {
    ASSERT_TRUE(writeBytes(ini(), kSample));
    // 900 characters stay below the 1023 limit on reads, so each value can be compared whole.
    const QString value(900, QLatin1Char('x'));
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(
            WriteIniString(ini(), QStringLiteral("Many"), QStringLiteral("Key%1").arg(i), value));
    }
    // Each of the 20 writes had to carry over the entries made before it; reading them all
    // afterwards would reveal a lost one.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(
            ReadIniString(ini(), QStringLiteral("Many"), QStringLiteral("Key%1").arg(i), QString()),
            value);
    }
    EXPECT_TRUE(readBytes(ini()).endsWith("Key19=" + value.toLatin1() + "\r\n"));
    EXPECT_EQ(folderEntries(App().ProgramFolder), QStringList{QStringLiteral("VelmoraQX.ini")})
        << "no temporary file may stay behind";
}

TEST_F(IniFileTest, WriteIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
    ASSERT_TRUE(writeBytes(ini(), kSample));
    {
        // Mode 0555 stops new entries in the folder but leaves the mode of the INI file alone.
        // Overwriting that file in place would still work, so the expected failure means that a
        // write has to create something in the folder first.
        PermissionGuard readOnly(App().ProgramFolder, 0555);
        // A privileged process is not bound by the mode bits, and the failures expected below
        // would not occur.
        if (PermissionGuard::canCreateIn(App().ProgramFolder)) {
            GTEST_SKIP() << "this process can write into read-only folders";
        }
        EXPECT_FALSE(WriteIniString(ini(), QStringLiteral("Debug"), QStringLiteral("AskOS"),
                                    QStringLiteral("False")));
        EXPECT_FALSE(WriteIniString(path(QStringLiteral("New.ini")), QStringLiteral("A"),
                                    QStringLiteral("B"), QStringLiteral("C")));
    }
    EXPECT_EQ(readBytes(ini()), kSample);
    EXPECT_EQ(folderEntries(App().ProgramFolder), QStringList{QStringLiteral("VelmoraQX.ini")});
}

TEST_F(IniFileTest, WriteDoesNotReplaceAFileItCannotRead) {
    ASSERT_TRUE(writeBytes(ini(), kSample));
    {
        // Only the owner's write permission remains, and the folder still accepts new files. The
        // write has to fail because the old contents cannot be read: going on without them would
        // lose every other entry. The block ends the guard's life before the file is read back.
        PermissionGuard writeOnly(ini(), 0200);
        if (QFile(ini()).open(QIODevice::ReadOnly)) {
            GTEST_SKIP() << "this process can read unreadable files";
        }
        EXPECT_FALSE(WriteIniString(ini(), QStringLiteral("Debug"), QStringLiteral("AskOS"),
                                    QStringLiteral("False")));
    }
    EXPECT_EQ(readBytes(ini()), kSample);
}

}  // namespace
