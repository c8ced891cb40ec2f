#include "app/misc.h"
#include "conversation/documentpieces.h"
#include "conversation/linestore.h"
#include "conversation/rtfreader.h"
#include "conversation/savedrtf.h"
#include "conversation/transcript.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const TextStyle kPlain{false, false, false, qRgb(0, 0, 0)};
const TextStyle kBold{true, false, false, qRgb(0, 0, 0)};
const TextStyle kLink{false, false, true, qRgb(23, 11, 174)};

LineStore storeOf(const QStringList& lines) {
    LineStore store;
    for (const QString& line : lines) {
        store.beginLine(kBold);
        store.append(line, kPlain);
    }
    return store;
}

// Positions count every character and one break per line, as a text document does.
TEST(LineStore, PositionsLinesAndPlainTextRanges) {
    const LineStore store = storeOf({"ab", "", "cde"});
    EXPECT_EQ(store.characterCount(), 8);
    EXPECT_EQ(store.position(1), 3);
    EXPECT_EQ(store.position(2), 4);
    const struct {
        int position;
        int line;
    } at[] = {{-5, 0}, {0, 0}, {2, 0}, {3, 1}, {4, 2}, {7, 2}, {100, 2}};
    for (const auto& c : at) {
        EXPECT_EQ(store.lineAt(c.position), c.line) << c.position;
    }
    EXPECT_EQ(store.plainText(), QStringLiteral("ab\n\ncde"));
    EXPECT_EQ(store.plainText(1, 5), QStringLiteral("b\n\nc"));
    EXPECT_EQ(store.plainText(2, 3), QStringLiteral("\n"));
    EXPECT_EQ(store.plainText(5, 5), QString());
    EXPECT_EQ(store.plainText(6, 99), QStringLiteral("e"));
    EXPECT_EQ(LineStore().characterCount(), 1);
    EXPECT_EQ(LineStore().lineAt(0), -1);
}

TEST(LineStore, RunsMergeEqualStylesAndKeepTheLineStyle) {
    LineStore store;
    store.beginLine(kBold);
    store.append(QStringLiteral("bob"), kBold);
    store.append(QStringLiteral(": "), kPlain);
    store.append(QString(), kLink);
    store.append(QStringLiteral("see "), kPlain);
    store.append(QStringLiteral("http://x"), kLink);
    const QList<LineStore::Run> runs = store.runs(0);
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs.at(1).start, 3);
    EXPECT_EQ(runs.at(1).length, 6);
    EXPECT_EQ(store.style(runs.at(2).style), kLink);
    EXPECT_EQ(store.styleAt(0, 9), kLink);
    EXPECT_EQ(store.styleAt(0, 99), kBold) << "past the text: the style the line began with";
    EXPECT_EQ(store.leadStyle(0), kBold);
}

// A line's runs are kept after its text once the next line begins: runs of every length (one,
// two and three bytes of length) read back the same before and after, and so do the styles
// of each character.
TEST(LineStore, RunsReadBackTheSameOnceTheLineIsComplete) {
    LineStore store;
    store.beginLine(kLink);
    const int lengths[] = {1, 127, 128, 300, 16383, 16384, 20000, 5};
    for (int i = 0; i < 8; ++i) {
        store.append(QString(lengths[i], QLatin1Char('a' + i)), i % 2 ? kPlain : kBold);
    }
    const QList<LineStore::Run> open = store.runs(0);
    QList<TextStyle> openStyles;
    for (int offset = 0; offset <= store.length(0); offset += 97) {
        openStyles << store.styleAt(0, offset);
    }
    store.beginLine(kPlain);
    store.append(QStringLiteral("x"), kPlain);
    const QList<LineStore::Run> closed = store.runs(0);
    ASSERT_EQ(closed.size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(closed.at(i).length, lengths[i]);
        EXPECT_EQ(closed.at(i).start, open.at(i).start);
        EXPECT_EQ(closed.at(i).style, open.at(i).style);
    }
    QList<TextStyle> closedStyles;
    for (int offset = 0; offset <= store.length(0); offset += 97) {
        closedStyles << store.styleAt(0, offset);
    }
    EXPECT_EQ(closedStyles, openStyles);
    EXPECT_EQ(store.styleAt(0, store.length(0)), kLink) << "past the text: the lead style";
    EXPECT_EQ(store.text(1), QStringLiteral("x"));
}

// A line that outgrows its buffer moves to a new one, whole; a line longer than any buffer
// gets its own. Every earlier line keeps its text.
TEST(LineStore, LinesSurviveTheirBufferFillingUp) {
    LineStore store;
    QStringList expected;
    for (int i = 0; i < 3000; ++i) {
        store.beginLine(kBold);
        QString line;
        for (int piece = 0; piece < 3; ++piece) {
            const QString text = QStringLiteral("%1-%2 ").arg(i).arg(piece).repeated(1 + i % 9);
            store.append(text, piece % 2 ? kPlain : kLink);
            line += text;
        }
        expected << line;
        if (i == 1500) {
            const QString huge(200000, QLatin1Char('x'));
            store.beginLine(kBold);
            store.append(huge.left(70000), kPlain);
            store.append(huge.mid(70000), kPlain);
            expected << huge;
        }
    }
    ASSERT_EQ(store.lineCount(), expected.size());
    for (int i = 0; i < store.lineCount(); ++i) {
        ASSERT_EQ(store.text(i), expected.at(i)) << i;
    }
    EXPECT_EQ(store.plainText(), expected.join(QLatin1Char('\n')));
}

// Text of the code page is kept as its bytes; a piece with any other character turns its line
// into a string of its own, from that piece on or from the start. Either way every line reads
// back as it went in, with its runs, and the lines around it are untouched.
TEST(LineStore, LinesOutsideTheCodePageReadBackUnchanged) {
    const struct {
        QStringList pieces;
        bool narrow;
    } cases[] = {
        {{QStringLiteral("Grüße €5 ‚x‛"), QStringLiteral(" Œœ Šš Žž Ÿ ƒ ˆ ˜ ™ – —")}, false},
        {{QStringLiteral("Grüße €5 „x“ "), QStringLiteral("Œœ Šš Žž Ÿ ƒ ˆ ˜ ™ – — …")}, true},
        {{QString(QChar(0x81)) + QChar(0x8D) + QChar(0x9D), QStringLiteral("ÿ")}, true},
        {{QStringLiteral("abc "), QStringLiteral("😀"), QStringLiteral(" def")}, false},
        {{QStringLiteral("Zeile") + QChar(QChar::LineSeparator) + QStringLiteral("zwei")}, false},
        {{QStringLiteral("Ωmega"), QStringLiteral(" danach")}, false},
        {{QStringLiteral("wieder schmal")}, true},
    };
    LineStore store;
    QStringList expected;
    for (const auto& c : cases) {
        store.beginLine(kBold);
        for (qsizetype i = 0; i < c.pieces.size(); ++i) {
            store.append(c.pieces.at(i), i % 2 ? kLink : kPlain);
        }
        expected << c.pieces.join(QString());
    }
    for (int i = 0; i < store.lineCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store.text(i), expected.at(i));
        EXPECT_EQ(store.length(i), expected.at(i).size());
        EXPECT_EQ(store.isNarrow(i), cases[i].narrow);
        EXPECT_EQ(store.bytes(i).size(), cases[i].narrow ? expected.at(i).size() : 0);
        const QList<LineStore::Run> runs = store.runs(i);
        ASSERT_EQ(runs.size(), cases[i].pieces.size());
        for (qsizetype r = 0; r < runs.size(); ++r) {
            EXPECT_EQ(store.text(i).mid(runs.at(r).start, runs.at(r).length),
                      cases[i].pieces.at(r));
        }
    }
    EXPECT_EQ(store.plainText(), expected.join(QLatin1Char('\n')));
    EXPECT_EQ(store.characterCount(), store.plainText().size() + 1);
    EXPECT_EQ(store.bytes(1), QByteArrayView("Gr\xfc\xdf"
                                             "e \x80"
                                             "5 \x84x\x93 \x8c\x9c \x8a\x9a "
                                             "\x8e\x9e \x9f \x83 \x88 \x98 \x99 \x96 \x97 \x85"));
}

void fillEveryKind(Transcript& t) {
    t.AddUserMessage(QStringLiteral("Jürgen"), QStringLiteral("Grüße http://a.de/ä €5 😀"));
    t.AddUserMessage(QString(), QString());
    t.AddImportantMessage(QStringLiteral("Admin"), QStringLiteral("Wartung ftp://x ok"));
    t.MarkLastLine();
    t.AddUserMessage(QStringLiteral("bob"), QStringLiteral("/me winkt  https://k.de"));
    t.AddWarningMessage(QStringLiteral("{\\b Flood}"));
    t.AddJoinMessage(QStringLiteral("bob"), QStringLiteral("Lobby"));
    t.AddLevelChangeMessage(QStringLiteral("bob"), QStringLiteral("op"), 3, 0);
    t.ShowBanlist(QStringLiteral("troll#admin#20021105134502\vx#y#2002"));
}

QList<bool> markedLines(const LineStore& lines) {
    QList<bool> marked;
    for (int i = 0; i < lines.lineCount(); ++i) {
        marked << lines.isMarked(i);
    }
    return marked;
}

QByteArray savedBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The store and the RTF written from it say the same, whether the log was saved line by line
// as the lines came or once after them; positions count as in a text document.
TEST(LineStore, StoreRtfAndSavedLogAgree) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Transcript early;
    const QString earlyPath = dir.filePath(QStringLiteral("early.rtf"));
    ASSERT_TRUE(early.saveLog(earlyPath));
    QObject::connect(&early, &Transcript::lineAppended, [&] { early.saveLog(earlyPath); });
    fillEveryKind(early);
    ASSERT_TRUE(early.saveLog(earlyPath));
    Transcript late;
    fillEveryKind(late);
    const QString latePath = dir.filePath(QStringLiteral("late.rtf"));
    ASSERT_TRUE(late.saveLog(latePath));

    EXPECT_EQ(savedBytes(latePath), SavedRtf(late.lines()));
    const RtfReadResult read = ReadRtf(savedBytes(earlyPath));
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(read.lines, StoreLines(late.lines()));
    EXPECT_EQ(savedBytes(earlyPath), savedBytes(latePath));
    EXPECT_EQ(markedLines(late.lines()), markedLines(early.lines()));
    QList<bool> onlyTheImportantLine(late.lineCount(), false);
    onlyTheImportantLine[2] = true;
    EXPECT_EQ(markedLines(late.lines()), onlyTheImportantLine);
    QStringList texts;
    for (int i = 0; i < late.lineCount(); ++i) {
        texts << late.lines().text(i);
    }
    EXPECT_EQ(texts.join(QLatin1Char('\n')), late.lines().plainText());
    EXPECT_EQ(late.characterCount(), late.lines().plainText().size() + 1);
}

// The word and the link at a caret are worked out from the caret's line and the next, yet give
// what the whole text gives, for every caret.
TEST(LineStore, WordAndLinkAtEveryCaretMatchTheWholeText) {
    Transcript t;
    t.AddWarningMessage(QStringLiteral("x"));
    t.AddUserMessage(QStringLiteral("a"), QStringLiteral("  lead  and trail  "));
    t.AddUserMessage(QStringLiteral("b"), QStringLiteral("cr\rinside http://x.de/p, ok "));
    t.AddUserMessage(QStringLiteral("c"), QStringLiteral(" "));
    t.AddUserMessage(QStringLiteral("d"), QStringLiteral("http://end"));
    const QString text = t.lines().plainText();
    // Which characters are underlined, as the saved log has them: one flag per character and
    // line break of the plain text.
    const RtfReadResult read = ReadRtf(SavedRtf(t.lines()));
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    QList<bool> underlinedAt;
    for (const Line& line : read.lines) {
        for (const Piece& piece : line) {
            underlinedAt.append(QList<bool>(piece.text.size(), piece.underline));
        }
        underlinedAt.append(false);
    }
    ASSERT_EQ(underlinedAt.size(), t.characterCount());
    for (int caret = -1; caret <= text.size() + 2; ++caret) {
        EXPECT_EQ(t.wordAtCaret(caret), GetWordAtCaret(text, caret)) << caret;
        bool underlined = false;
        if (caret > 0 && caret < t.characterCount()) {
            underlined = underlinedAt.at(caret - 1) && text.at(caret - 1) != QLatin1Char('\n');
        }
        EXPECT_EQ(!t.linkAtCaret(caret).isEmpty(), underlined) << caret;
    }
}

}  // namespace
