/*
 * Checks small text helpers, the timestamp format, the debug log and the calls passed on to the
 * platform services. The text functions depend only on their arguments and run through tables of
 * inputs and expected results. The log tests need the ProgramFolderTest fixture, because
 * WriteDebugLog finds its file through App().ProgramFolder, which one test redirects. Traces and
 * opened documents end up in the fixture's services object, which records them for comparison.
 */
#include "app/misc.h"
#include "core/filehelpers.h"
#include "core/qtprinters.h"
#include "support/programfolder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(StartsWith, IsAnExactCaseSensitivePrefixTest) {
    const struct {
        const char* text;
        const char* prefix;
        bool starts;
        // What StripPrefix returns: the rest after a matching prefix, or the whole text unchanged
        // when the prefix does not match. An empty prefix matches every text and removes nothing.
        const char* stripped;
    } cases[] = {
        {"/join lobby", "/join", true, " lobby"},
        {"/join lobby", "/JOIN", false, "/join lobby"},
        {"/JOIN lobby", "/join", false, "/JOIN lobby"},
        {"/msg Anna hallo", "/msg ", true, "Anna hallo"},
        {"abc", "", true, "abc"},
        {"", "", true, ""},
        {"", "a", false, ""},
        {"ab", "abc", false, "ab"},
        {"abc", "abc", true, ""},
        {" abc", "abc", false, " abc"},
        {"äbc", "Äb", false, "äbc"},
        {"äbc", "äb", true, "c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" / \"" << c.prefix << '"');
        // Decoding as UTF-8 turns "ä" into one character, so removing "äb" from "äbc" leaves "c".
        const QString text = QString::fromUtf8(c.text);
        const QString prefix = QString::fromUtf8(c.prefix);
        EXPECT_EQ(StartsWith(text, prefix), c.starts);
        EXPECT_EQ(StripPrefix(text, prefix), QString::fromUtf8(c.stripped));
    }
}

// The caret is given by a marker "|" in the text, which is removed before the call.
TEST(GetWordAtCaret, FindsTheRunBetweenBlanksAndLineBreaks) {
    // The rows fix the edge rules. A caret directly behind a word still belongs to it, and one
    // directly before a word finds that word, except at position 0, which gives an empty result.
    // Carriage return and line feed separate words as a blank does, and a caret between the two
    // finds the first word of the next line. A tab is no separator, so "ja,\tnein!" is one word.
    const struct {
        const char* text;
        const char* word;
    } cases[] = {
        {"siehe http://www.quor|vix.invalid/forum?id=5&x=1 jetzt",
         "http://www.quorvix.invalid/forum?id=5&x=1"},
        {"siehe h|ttp://x.invalid/ jetzt", "http://x.invalid/"},
        {"siehe http://x.invalid/| jetzt", "http://x.invalid/"},
        {"erste Zeile\n|zweite Zeile", "zweite"},
        {"erste Zeile\r\n|zweite Zeile", "zweite"},
        {"erste Zeile\r|\nzweite Zeile", "zweite"},
        {"erste Zeile\r|zweite Zeile", "zweite"},
        {"erste Zeile|\r\nzweite", "Zeile"},
        {"eins zwei\ndr|ei vier", "drei"},
        {"hallo |welt da", "welt"},
        {"hallo welt| da", "welt"},
        {"|hallo welt", ""},
        {"h|allo welt", "hallo"},
        {"hal|lo\nwelt", "hallo"},
        {"hallo wel|t", "welt"},
        {"hallo welt|", "welt"},
        {"ja,\tnein! gu|t", "gut"},
        {"ja,\tn|ein! gut", "ja,\tnein!"},
        {"hallo   |", ""},
        {" |x", "x"},
        {"zeile\n|", ""},
        {"|", ""},
    };
    for (const auto& c : cases) {
        QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(testing::Message() << '"' << text.toStdString() << '"');
        // The marker's index is also the caret position once the marker is gone: "h|allo welt"
        // gives caret 1 in "hallo welt".
        const qsizetype caret = text.indexOf(QLatin1Char('|'));
        ASSERT_GE(caret, 0);
        text.remove(caret, 1);
        EXPECT_EQ(GetWordAtCaret(text, caret), QString::fromUtf8(c.word));
    }
}

// The result is put together by character position, with no check for digits, as the row of
// letters shows: "YYYYMMDDhhmmss" becomes "DD.MM.YYYY hh:mm:ss". Fewer than 14 characters give an
// empty text even when only the date is wanted, and characters after the 14th are ignored.
TEST(FormatTimestamp, GivesTheGermanDateWithTheRequestedDetail) {
    const struct {
        const char* stamp;
        // Zero and all negative values give the date alone, 1 adds hours and minutes, and 2 or
        // more adds the seconds. The rows reach both ends of the qint16 range.
        qint16 detail;
        const char* text;
    } cases[] = {
        {"20021105143007", 0, "05.11.2002"},
        {"20021105143007", 1, "05.11.2002 14:30"},
        {"20021105143007", 2, "05.11.2002 14:30:07"},
        {"20021105143007", 3, "05.11.2002 14:30:07"},
        {"20021105143007", 32767, "05.11.2002 14:30:07"},
        {"20021105143007", -1, "05.11.2002"},
        {"20021105143007", -32768, "05.11.2002"},
        {"2002110514300", 2, ""},
        {"2002110514300", 0, ""},
        {"", 0, ""},
        {"20021105143007123", 2, "05.11.2002 14:30:07"},
        {"YYYYMMDDhhmmss", 2, "DD.MM.YYYY hh:mm:ss"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stamp << " detail " << c.detail);
        EXPECT_EQ(FormatTimestamp(QLatin1String(c.stamp), c.detail), QLatin1String(c.text));
    }
}

TEST(DebugLog, LineFormat) {
    EXPECT_EQ(DebugLogLine(QDateTime(QDate(2002, 12, 13), QTime(23, 10, 11)),
                           QStringLiteral("Login gestartet")),
              QStringLiteral("[13.12.2002 23:10:11] Login gestartet\r\n"));
    // Day, month and hour have one digit here and must be padded with zeros, which keeps the stamp
    // at a fixed width.
    EXPECT_EQ(
        DebugLogLine(QDateTime(QDate(2003, 1, 5), QTime(9, 5, 7)), QStringLiteral("Login 1/5")),
        QStringLiteral("[05.01.2003 09:05:07] Login 1/5\r\n"));
    EXPECT_EQ(ShortDateText(QDate(2002, 11, 5)), QStringLiteral("05.11.2002"));
}

class DebugLogTest : public ProgramFolderTest {
protected:
    QString logFile() const { return path(QStringLiteral("DebugLog.txt")); }
};

TEST_F(DebugLogTest, AppendsTimestampedLinesAndKeepsTheEarlierOnes) {
    const QByteArray earlier = "[13.12.2002 23:10:11] Login gestartet\r\n";
    ASSERT_TRUE(writeBytes(logFile(), earlier));

    // The two clock readings enclose the writes, so the stamps in the log can be checked without
    // knowing the exact second.
    const QDateTime before = QDateTime::currentDateTime();
    WriteDebugLog(QStringLiteral("Login 1/5"));
    WriteDebugLog(QStringLiteral("Verbindungsfehler: Gerät nicht bereit"));
    const QDateTime after = QDateTime::currentDateTime();

    const QByteArray bytes = readBytes(logFile());
    ASSERT_TRUE(bytes.startsWith(earlier));
    // Latin-1 is enough for decoding here, since "ä" is byte 0xE4 in it as well as in
    // Windows-1252.
    const QString added = QString::fromLatin1(bytes.mid(earlier.size()));
    static const QRegularExpression line(
        QStringLiteral("^\\[(\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d)\\] (Login 1/5)\r\n"
                       "\\[(\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d)\\] (Verbindungsfehler: "
                       "Gerät nicht bereit)\r\n$"));
    const QRegularExpressionMatch m = line.match(added);
    ASSERT_TRUE(m.hasMatch()) << added.toStdString();
    // Groups 1 and 3 hold the stamps; 2 and 4 hold the messages.
    for (int group : {1, 3}) {
        const QDateTime stamp =
            QDateTime::fromString(m.captured(group), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        ASSERT_TRUE(stamp.isValid());
        // A stamp has whole seconds only. A line written at 10:00:05.800 reads 10:00:05, which
        // lies before a start time of 10:00:05.700, so the milliseconds are taken off first. The
        // upper bound needs no such step, because cutting off a fraction only makes a stamp
        // earlier.
        EXPECT_GE(stamp, before.addMSecs(-before.time().msec()));
        EXPECT_LE(stamp, after);
    }
    EXPECT_TRUE(bytes.contains("Ger\xE4t")) << "the log is Windows-1252 text";
}

TEST_F(DebugLogTest, CreatesTheFileWhenMissingAndIgnoresAnUnusableFolder) {
    WriteDebugLog(QStringLiteral("Login erfolgreich"));
    EXPECT_TRUE(readBytes(logFile()).endsWith("] Login erfolgreich\r\n"));

    // With the folder missing, the line is dropped, and logging must not create the folder.
    App().ProgramFolder = dir.path() + QStringLiteral("/gone");
    WriteDebugLog(QStringLiteral("Login erfolgreich"));
    EXPECT_FALSE(QFile::exists(App().ProgramFolder));
}

TEST_F(DebugLogTest, TraceAndDocumentsGoThroughTheServices) {
    DebugTrace(QStringLiteral("Loading users..."));
    EXPECT_EQ(services.traces, QStringList{QStringLiteral("Loading users...")});

    EXPECT_TRUE(OpenDocument(QStringLiteral("http://127.0.0.1/register.php"), true));
    EXPECT_TRUE(OpenDocument(QStringLiteral("Handbuch.txt"), false));
    // The recorder now reports failure. OpenDocument has to hand that result back, and the attempt
    // is still recorded.
    services.openResult = false;
    EXPECT_FALSE(OpenDocument(QStringLiteral("http://127.0.0.1/"), true));
    EXPECT_EQ(services.opened, (QStringList{QStringLiteral("http://127.0.0.1/register.php|browser"),
                                            QStringLiteral("Handbuch.txt|shell"),
                                            QStringLiteral("http://127.0.0.1/|browser")}));
    // A document that cannot be opened brings up no message box from OpenDocument; the caller
    // learns of it through the return value.
    EXPECT_TRUE(services.boxes.isEmpty());
}

}  // namespace
