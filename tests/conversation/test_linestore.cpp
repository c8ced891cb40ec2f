#include "app/misc.h"
#include "conversation/documentpieces.h"
#include "conversation/linestore.h"
#include "conversation/rtfwriter.h"
#include "conversation/transcript.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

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

QList<bool> markedBlocks(const QTextDocument& document) {
    QList<bool> marked;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        marked << (b.blockFormat().background().style() != Qt::NoBrush);
    }
    return marked;
}

// The store, the RTF written from it and the rich-text document built from it on demand all
// say the same, whether the document was asked for before the lines came or after.
TEST(LineStore, StoreRtfAndDocumentAgree) {
    Transcript early;
    early.document();
    fillEveryKind(early);
    Transcript late;
    fillEveryKind(late);

    EXPECT_EQ(late.toRtf(), rtf::WriteDocument(*late.document()));
    EXPECT_EQ(DocumentLines(*late.document()), DocumentLines(*early.document()));
    EXPECT_EQ(markedBlocks(*late.document()), markedBlocks(*early.document()));
    EXPECT_EQ(late.document()->toPlainText(), late.plainText());
    EXPECT_EQ(late.characterCount(), late.document()->characterCount());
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
    const QString text = t.plainText();
    const QTextDocument& document = *t.document();
    for (int caret = -1; caret <= text.size() + 2; ++caret) {
        EXPECT_EQ(t.wordAtCaret(caret), GetWordAtCaret(text, caret)) << caret;
        bool underlined = false;
        if (caret > 0 && caret < document.characterCount()) {
            QTextCursor at(const_cast<QTextDocument*>(&document));
            at.setPosition(caret);
            underlined = at.charFormat().fontUnderline() && text.at(caret - 1) != QLatin1Char('\n');
        }
        EXPECT_EQ(t.isLinkAtCaret(caret), underlined) << caret;
    }
}

}  // namespace
