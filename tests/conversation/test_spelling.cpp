/*
 * Tests spell checking from finding the words up to drawing the underline. MisspelledWords and
 * WordAt are checked on plain strings with a small word list as the checker, HunspellChecker with
 * a real dictionary where one is installed. The last test types into a visible TalkLine, reads the
 * underlines out of its rendered picture and corrects a word through the context menu.
 */
#include "conversation/spelling.h"
#include "platform/hunspellchecker.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Knows a handful of words; everything else is wrong.
class WordListChecker : public ISpellChecker {
public:
    // The word is lowered before the lookup, so entries in the list must be lower case or they can
    // never match.
    bool isCorrect(const QString& word) override { return known.contains(word.toLower()); }
    // The answer does not depend on the word, which lets the menu test know the first suggestion
    // beforehand.
    QStringList suggestions(const QString&) override { return {QStringLiteral("Hallo")}; }
    QSet<QString> known = {"hallo", "wie", "geht", "es", "dir", "grüße", "ich", "bin's"};
};

struct SpellCase {
    const char* name;
    QString text;
    // Start and length of each word to be underlined, in text order. Empty means nothing is
    // marked.
    QList<WordRange> expected;
};

class MisspelledWordsTest : public ::testing::TestWithParam<SpellCase> {};

TEST_P(MisspelledWordsTest, UnderlinesOnlyWordsOfLetters) {
    WordListChecker checker;
    // The nickname is passed as "Lumen" but typed as "lumen" in its row, so names have to match
    // regardless of case.
    EXPECT_EQ(MisspelledWords(GetParam().text, checker, {QStringLiteral("Lumen")}),
              GetParam().expected);
}

// Positions count characters, not UTF-8 bytes: in "Grüße und Grüsse" the word "und" starts at 6
// and "Grüsse" at 10, although each umlaut takes two bytes. "und" is marked simply because the
// word list lacks it.
INSTANTIATE_TEST_SUITE_P(
    Lines, MisspelledWordsTest,
    ::testing::Values(
        SpellCase{"AllKnown", "Hallo, wie geht es dir?", {}},
        SpellCase{"OneWrong", "Hallo wie gehtt es", {{10, 5}}},
        SpellCase{"Umlauts", "Grüße und Grüsse", {{6, 3}, {10, 6}}},
        SpellCase{"Apostrophe", "ich bin's", {}},
        SpellCase{"NicknamesOfTheRoomAreKnown", "lumen: hallo", {}},
        SpellCase{"CommandAtTheStartIsSkipped", "/msg bob hallo", {{5, 3}}},
        SpellCase{"LinksAndAddressesAreSkipped", "http://x.de/foo www.abc.de a@b.de hallo", {}},
        SpellCase{"WordsWithDigitsAreSkipped", "abc123 hallo", {}},
        SpellCase{"AbbreviationsAreSkipped", "LOL hallo", {}},
        SpellCase{"SingleLettersAreSkipped", "x hallo", {}},
        SpellCase{"PunctuationAroundWords", "(hallo) \"blub\"", {{9, 4}}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WordAtTest, FindsTheWordAroundOrBeforeThePosition) {
    const QString text = QStringLiteral("ein Wortt hier");
    // "Wortt" covers positions 4 to 8. Position 9 is the blank behind it and still finds it, as a
    // caret at the end of a word would.
    EXPECT_EQ(WordAt(text, 6), (WordRange{4, 5}));
    EXPECT_EQ(WordAt(text, 9), (WordRange{4, 5}));
    EXPECT_EQ(WordAt(text, 3), (WordRange{0, 3}));
    // The position lies beyond the end of the text, which has to give length 0 and not an access
    // out of range.
    EXPECT_EQ(WordAt(QString(), 5).length, 0);
}

TEST(HunspellCheckerTest, GermanDictionaryWhereInstalled) {
    auto checker = HunspellChecker::open(QStringLiteral("de_DE"));
    if (!checker) {
        GTEST_SKIP() << "no German dictionary installed";
    }
    EXPECT_TRUE(checker->isCorrect(QStringLiteral("Grüße")));
    EXPECT_FALSE(checker->isCorrect(QStringLiteral("Häusser")));
    EXPECT_TRUE(checker->suggestions(QStringLiteral("Häusser")).contains(QStringLiteral("Häuser")));
}

TEST(HunspellCheckerTest, UnknownOrHostileLanguageNamesOpenNothing) {
    // A name must be refused as a whole: "de_DE/.." starts with a real language and still may open
    // nothing.
    for (const char* name : {"xx_YY", "../../etc/passwd", "", "de_DE/..", "de DE"}) {
        EXPECT_EQ(HunspellChecker::open(QString::fromUtf8(name)), nullptr) << name;
    }
}

}  // namespace

#include "conversation/talkline.h"

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

// The words the talk line marks, read from what it draws: each run of columns with the red
// wavy underline, turned back into text positions the way the line edit maps points.
QList<WordRange> underlinedWords(TalkLine& line) {
    QLineEdit* edit = line.lineEdit();
    const QImage picture = edit->grab().toImage();
    const auto marked = [&picture](int x) {
        for (int y = 0; y < picture.height(); ++y) {
            const QColor c = picture.pixelColor(x, y);
            // White fails on green and blue and black fails on red, so neither background nor
            // ordinary text counts as underline.
            if (c.red() > 160 && c.green() < 100 && c.blue() < 100) {
                return true;
            }
        }
        return false;
    };
    QList<WordRange> words;
    const int middle = edit->height() / 2;
    int runStart = -1;
    // Goes one column past the picture, where red is forced to false, so that an underline
    // reaching the right edge is closed too.
    for (int x = 0; x <= picture.width(); ++x) {
        const bool red = x < picture.width() && marked(x);
        if (red && runStart < 0) {
            runStart = x;
        } else if (!red && runStart >= 0) {
            // A run becomes one word, so the underline needs a red pixel in each of its columns; a
            // gap would split the word in two.
            const int from = edit->cursorPositionAt(QPoint(runStart, middle));
            const int to = edit->cursorPositionAt(QPoint(x, middle));
            words.append(WordRange{from, to - from});
            runStart = -1;
        }
    }
    return words;
}

TEST(TalkLineSpelling, UnderlinesWhileTypingAndCorrectsFromTheMenu) {
    // Declared before the line, which is given its address, and therefore destroyed after it.
    WordListChecker checker;
    TalkLine line;
    line.resize(300, 24);
    line.show();
    line.setSpellChecker(&checker);
    QTest::keyClicks(&line, QStringLiteral("hallo wlet"));
    QTRY_COMPARE(underlinedWords(line), (QList<WordRange>{{6, 4}}));

    // A point over the misspelt word, found the way the line edit itself maps points.
    QLineEdit* edit = line.lineEdit();
    QPoint over;
    for (int x = 0; x < edit->width(); ++x) {
        // "wlet" spans positions 6 to 10, so 8 is well inside the word.
        if (edit->cursorPositionAt(QPoint(x, edit->height() / 2)) == 8) {
            over = QPoint(x, edit->height() / 2);
            break;
        }
    }
    // A default QPoint is null. A point that was found has half the height as its y and so is not.
    ASSERT_FALSE(over.isNull());
    std::unique_ptr<QMenu> menu = line.contextMenuAt(over);
    ASSERT_FALSE(menu->actions().isEmpty());
    QAction* correction = menu->actions().first();
    EXPECT_EQ(correction->text(), QStringLiteral("Hallo"));
    correction->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("hallo Hallo"));
    QTRY_VERIFY(underlinedWords(line).isEmpty());

    line.setSpellChecker(nullptr);
    // The word list lacks "xyzzy", so it would be marked if the old checker were still asked.
    QTest::keyClicks(&line, QStringLiteral(" xyzzy"));
    // There is no change to wait for when nothing should appear, so this gives a wrong underline
    // time to be drawn.
    QTest::qWait(10);
    EXPECT_TRUE(underlinedWords(line).isEmpty());
}

}  // namespace
