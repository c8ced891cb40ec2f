/*
 * Checks the RTF that a transcript is saved as, by reading it back and by looking at its raw
 * bytes. Most tests pass the line store of a Transcript to SavedRtf, parse the bytes with ReadRtf
 * and compare the lines with what StoreLines gives for the same store. The byte checks add what a
 * round trip cannot show, such as which escape form was chosen. The SaveLog tests write real
 * files, each in its own temporary folder.
 */
#include "conversation/documentpieces.h"
#include "conversation/rtfreader.h"
#include "conversation/linestore.h"
#include "conversation/savedrtf.h"
#include "conversation/transcript.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The colours a plain user message is expected to put into the colour table, in this order.
const QColor kTeal(0, 128, 128);
const QColor kBlack(0, 0, 0);

// A transcript with every kind of character that needs escaping and every style.
void fillHostileTranscript(Transcript& t) {
    t.AddUserMessage(QStringLiteral("Jürgen"), QStringLiteral("Grüße aus Köln, Maß €5 – „ok“"));
    // Both name and text hold RTF syntax. Written without escapes, the first closing brace would
    // end the enclosing group and the rest would be read as formatting.
    t.AddUserMessage(QStringLiteral("{evil}"),
                     QStringLiteral("}{\\rtf1\\b\\fs99 boom {\\*\\x} \\'41 \\u65?"));
    t.AddUserMessage(QStringLiteral("pfad"), QStringLiteral("C:\\Temp\\ http://a.de/ä?x={1} ende"));
    t.AddImportantMessage(QStringLiteral("Admin"), QStringLiteral("Ω ✓ 😀 tab\there"));
    t.AddUserMessage(QStringLiteral("bob"), QStringLiteral("/me winkt"));
    t.AddWarningMessage(QStringLiteral("Flood"));
    t.AddJoinMessage(QStringLiteral("bob"), QStringLiteral("Lobby"));
    t.AddLevelChangeMessage(QStringLiteral("bob"), QStringLiteral("op"), 3, 0);
    t.ShowBanlist(QStringLiteral("troll#admin#20021105134502"));
}

TEST(RtfWriter, IndependentReaderSeesTheSameTextAndStyles) {
    Transcript t;
    fillHostileTranscript(t);
    const RtfReadResult read = ReadRtf(SavedRtf(t.lines()));
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(read.lines, StoreLines(t.lines()));
    EXPECT_EQ(read.fonts, QList<QString>{QStringLiteral("Tahoma")});
}

TEST(RtfWriter, OutputIsSevenBitAndEscapesData) {
    Transcript t;
    fillHostileTranscript(t);
    const QByteArray rtf = SavedRtf(t.lines());
    for (const char c : rtf) {
        // Where char is signed, a byte such as 0xFC would be negative and pass the comparison
        // without the cast.
        ASSERT_LT(static_cast<unsigned char>(c), 0x80u);
    }
    EXPECT_TRUE(rtf.contains("J\\'fcrgen"));  // ü in Windows-1252
    // The euro sign is byte 0x80 in Windows-1252. The 5 after it belongs to the text, since an RTF
    // hex escape takes exactly two digits.
    EXPECT_TRUE(
        rtf.contains("\\'80"
                     "5"));                       // €
    EXPECT_TRUE(rtf.contains("\\u937?"));         // Ω is not in Windows-1252
    // RTF writes these units as signed 16-bit numbers: the first surrogate is 0xD83D, or 55357,
    // and 55357 - 65536 = -10179.
    EXPECT_TRUE(rtf.contains("\\u-10179?"));      // first half of the emoji's surrogate pair
    EXPECT_TRUE(rtf.contains("\\}\\{\\\\rtf1"));  // the injected group is plain text
    EXPECT_TRUE(rtf.contains("C:\\\\Temp\\\\"));
    EXPECT_TRUE(rtf.contains("\\\\rtf1\\\\b\\\\fs99 boom"));
}

TEST(RtfWriter, HeaderHasFontAndColourTables) {
    Transcript t;
    t.AddUserMessage(QStringLiteral("bob"), QStringLiteral("hi"));
    const QByteArray rtf = SavedRtf(t.lines());
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
    EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}}"));
    const RtfReadResult read = ReadRtf(rtf);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    // The invalid QColor in front stands for the automatic colour, so the real colours start at
    // index 1.
    EXPECT_EQ(read.colours, (QList<QColor>{QColor(), kTeal, kBlack}));
}

TEST(RtfWriter, EmptyTranscriptIsAValidDocument) {
    Transcript t;
    const RtfReadResult read = ReadRtf(SavedRtf(t.lines()));
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    // A document without text reads back as one empty line, not as an empty list.
    EXPECT_EQ(read.lines, QList<Line>{Line{}});
}

TEST(RtfWriter, ControlCharactersStayData) {
    LineStore lines;
    const TextStyle style{false, false, false, qRgb(1, 2, 3)};
    lines.beginLine(style);
    // The zero character is added separately because fromUtf16 without a length stops at the first
    // zero.
    lines.append(QString::fromUtf16(u"a\u0001b\u007f\u0081c") + QChar(0) + QStringLiteral("d"),
                 style);
    const RtfReadResult read = ReadRtf(SavedRtf(lines));
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(read.lines, StoreLines(lines));
}

TEST(SaveLog, WritesTheRtfAndReplacesTheLastSave) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("5.3.2002-9.7.3.rtf"));
    Transcript t;
    t.AddUserMessage(QStringLiteral("bob"), QStringLiteral("eins"));
    ASSERT_TRUE(t.saveLog(path));
    t.AddUserMessage(QStringLiteral("bob"), QStringLiteral("zwei"));
    ASSERT_TRUE(t.saveLog(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), SavedRtf(t.lines()));
    // The target must be the sole file left, so a temporary or backup file remaining after the
    // second save fails here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"5.3.2002-9.7.3.rtf"});
}

TEST(SaveLog, MissingFolderFailsAndWritesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Transcript t;
    t.AddUserMessage(QStringLiteral("bob"), QStringLiteral("eins"));
    EXPECT_FALSE(t.saveLog(dir.filePath(QStringLiteral("missing/x.rtf"))));
    // AllEntries lists folders as well, so a save that created the missing folder would be
    // noticed.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

}  // namespace
