/*
 * Feeds messages to a Transcript and checks what comes out at three levels: the styled pieces of
 * its lines, the plain text with its caret positions, and the view that shows it. The table tests
 * compare whole lines of pieces, so wording, colour and the cuts between pieces are all fixed
 * here. The caret tests and the view tests share one way of counting, in which a position is an
 * offset into the plain text. The view tests need an exposed window, because they turn such
 * positions into points to click.
 */
#include "conversation/documentpieces.h"
#include "conversation/rtfreader.h"
#include "conversation/savedrtf.h"
#include "conversation/transcript.h"
#include "conversation/transcriptview.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

const QColor kTeal(0, 128, 128);
const QColor kBlack(0, 0, 0);
const QColor kGrey(64, 64, 64);
const QColor kDarkRed(123, 0, 0);
const QColor kRed240(240, 0, 0);
const QColor kLinkBlue(23, 11, 174);
const QColor kRed(255, 0, 0);
const QColor kJoin(58, 110, 165);
const QColor kNavy(0, 0, 128);
const QColor kKick(192, 0, 0);
const QColor kGreen(0, 128, 0);

// The three flags of a Piece are bold, italic and link, in that order; the helpers exist so that
// the table below need not spell them out.
Piece bold(const char* text, const QColor& colour) {
    return Piece{QString::fromUtf8(text), true, false, false, colour};
}
Piece plain(const char* text, const QColor& colour) {
    return Piece{QString::fromUtf8(text), false, false, false, colour};
}
// A link keeps its own blue whatever the line's colour is, but takes over bold and italic from the
// text around it, as the "Important" row shows.
Piece link(const char* text, bool isBold = false, bool isItalic = false) {
    return Piece{QString::fromUtf8(text), isBold, isItalic, true, kLinkBlue};
}
Piece boldItalic(const char* text, const QColor& colour) {
    return Piece{QString::fromUtf8(text), true, true, false, colour};
}

// One row of the table: append fills an empty transcript, and lines is what it must then hold,
// piece by piece.
struct LineCase {
    const char* name;
    std::function<void(Transcript&)> append;
    QList<Line> lines;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name for a failing
// parameter instead of its raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class LineKinds : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineKinds, TextAndStylesOfEveryPiece) {
    Transcript transcript;
    GetParam().append(transcript);
    // Neighbouring text of one style has to come back as a single piece; a needless cut fails the
    // comparison even when the text is right.
    EXPECT_EQ(StoreLines(transcript.lines()), GetParam().lines);
}

const QString kBob = QStringLiteral("bob");

INSTANTIATE_TEST_SUITE_P(
    Table, LineKinds,
    ::testing::Values(
        LineCase{"Talk",
                 [](Transcript& doc) { doc.AddUserMessage(kBob, QStringLiteral("hallo welt")); },
                 {{bold("bob", kTeal), plain(": hallo welt", kBlack)}}},
        LineCase{"Action",
                 [](Transcript& doc) { doc.AddUserMessage(kBob, QStringLiteral("/me waves")); },
                 {{bold("bob", kTeal), plain(" waves", kGrey)}}},
        LineCase{"MeWithoutBlankIsNoAction",
                 [](Transcript& doc) { doc.AddUserMessage(kBob, QStringLiteral("/me")); },
                 {{bold("bob", kTeal), plain(": /me", kBlack)}}},
        LineCase{"UpperCaseMeIsNoAction",
                 [](Transcript& doc) { doc.AddUserMessage(kBob, QStringLiteral("/ME waves")); },
                 {{bold("bob", kTeal), plain(": /ME waves", kBlack)}}},
        LineCase{"BlanksKept",
                 [](Transcript& doc) { doc.AddUserMessage(kBob, QStringLiteral(" a  b ")); },
                 {{bold("bob", kTeal), plain(":  a  b ", kBlack)}}},
        LineCase{"LinkWithComma",
                 [](Transcript& doc) {
                     // Words end at blanks, so the comma stays in the link and the blank after it
                     // opens the next plain piece.
                     doc.AddUserMessage(kBob, QStringLiteral("see http://x.de/p, ok"));
                 },
                 {{bold("bob", kTeal), plain(": see ", kBlack), link("http://x.de/p,"),
                   plain(" ok", kBlack)}}},
        LineCase{"UpperCaseSchemeAndInnerScheme",
                 [](Transcript& doc) {
                     doc.AddUserMessage(kBob, QStringLiteral("HTTP://A.DE xhttp://b"));
                 },
                 {{bold("bob", kTeal), plain(": ", kBlack), link("HTTP://A.DE"),
                   plain(" xhttp://b", kBlack)}}},
        LineCase{"MarksOutsideLinks",
                 [](Transcript& doc) {
                     // "://" alone makes no link; a known scheme must come before it. The second
                     // "://" in the last word does not split that word.
                     doc.AddUserMessage(kBob, QStringLiteral("a://b ://x longerprefix://y "
                                                             "http://ok://twice"));
                 },
                 {{bold("bob", kTeal), plain(": a://b ://x longerprefix://y ", kBlack),
                   link("http://ok://twice")}}},
        LineCase{"LinksInActionLine",
                 [](Transcript& doc) {
                     // An action drops "/me" and keeps the rest with its blank, so the first piece
                     // after the name is a single blank. The two blanks between the links survive
                     // as a grey piece of their own.
                     doc.AddUserMessage(kBob, QStringLiteral("/me ftp://a  kestrano://r"));
                 },
                 {{bold("bob", kTeal), plain(" ", kGrey), link("ftp://a"), plain("  ", kGrey),
                   link("kestrano://r")}}},
        LineCase{"Important",
                 [](Transcript& doc) {
                     doc.AddImportantMessage(QStringLiteral("Admin"),
                                           QStringLiteral("Achtung https://a.b jetzt"));
                 },
                 {{bold("Admin", kDarkRed), bold(": ", kRed240), boldItalic("Achtung ", kRed240),
                   link("https://a.b", true, true), boldItalic(" jetzt", kRed240)}}},
        LineCase{"ImportantAction",
                 [](Transcript& doc) {
                     // The blank after the name is bold but not italic, unlike the text, so it
                     // forms a separate piece.
                     doc.AddImportantMessage(QStringLiteral("Admin"), QStringLiteral("/me geht"));
                 },
                 {{bold("Admin", kDarkRed), bold(" ", kRed240), boldItalic("geht", kRed240)}}},
        LineCase{"Warning", [](Transcript& doc) { doc.AddWarningMessage(QStringLiteral("Flood")); },
                 {{bold("[Flood]", kRed)}}},
        LineCase{"Join",
                 [](Transcript& doc) { doc.AddJoinMessage(kBob, QStringLiteral("Lobby")); },
                 {{bold("[bob betritt Lobby]", kJoin)}}},
        LineCase{"Leave",
                 [](Transcript& doc) { doc.AddLeaveMessage(kBob, QStringLiteral("Lobby")); },
                 {{bold("[bob verlässt Lobby]", kNavy)}}},
        LineCase{"Kick",
                 [](Transcript& doc) { doc.AddKickMessage(kBob, QStringLiteral("op")); },
                 {{bold("[bob wurde von op gekickt]", kKick)}}},
        LineCase{"LevelChange",
                 [](Transcript& doc) {
                     // The return value tells whether a line was appended; it is checked here
                     // because the table itself sees just the lines.
                     EXPECT_TRUE(doc.AddLevelChangeMessage(kBob, QStringLiteral("op"), 0, 1));
                 },
                 {{bold("[bob erhält temporäre Oprechte durch op]", kGreen)}}},
        LineCase{"LevelChangeOfUnlistedUser",
                 [](Transcript& doc) {
                     // An old level of -1 appends nothing. The expected value is a list holding
                     // one empty line, which is how StoreLines gives a transcript without text.
                     EXPECT_FALSE(doc.AddLevelChangeMessage(kBob, QStringLiteral("op"), -1, 1));
                 },
                 {{}}},
        LineCase{"BanlistEmpty", [](Transcript& doc) { doc.ShowBanlist(QString()); },
                 {{bold("[In diesem Raum sind keine Benutzer gebannt]", kRed)}}},
        LineCase{"Banlist",
                 [](Transcript& doc) {
                     // Fields are parted by "#": the name, who banned, and a stamp of year, month,
                     // day, hour, minute and second. 20021105134502 thus reads 05.11.2002,
                     // 13:45:02.
                     doc.ShowBanlist(QStringLiteral("troll#admin#20021105134502"));
                 },
                 {{bold("Banlist:", kRed)},
                  {bold("troll (gebannt von admin am 05.11.2002 um 13:45:02 Uhr)", kRed)}}},
        LineCase{"FirstLineWithoutBreakLaterLinesWithOne",
                 [](Transcript& doc) {
                     // Two appends give exactly two lines: the first must not leave an empty line
                     // ahead of itself.
                     doc.AddWarningMessage(QStringLiteral("a"));
                     doc.AddUserMessage(kBob, QStringLiteral("b"));
                 },
                 {{bold("[a]", kRed)}, {bold("bob", kTeal), plain(": b", kBlack)}}}),
    [](const auto& row) { return std::string(row.param.name); });

// The server marks the breaks of an important message; each part is a line of its own.
TEST(TranscriptText, ImportantMessageBreaksStartNewLines) {
    Transcript transcript;
    // The name and colon stand on the first line alone; the part after the break keeps the bold
    // italic style.
    transcript.AddImportantMessage(QStringLiteral("Admin"), QStringLiteral("eins\r\nzwei"));
    EXPECT_EQ(
        StoreLines(transcript.lines()),
        (QList<Line>{{bold("Admin", kDarkRed), bold(": ", kRed240), boldItalic("eins", kRed240)},
                     {boldItalic("zwei", kRed240)}}));
    // Every further break starts a further line.
    Transcript three;
    three.AddImportantMessage(QStringLiteral("Admin"), QStringLiteral("a\r\nb\r\nc"));
    EXPECT_EQ(three.lines().plainText(), QStringLiteral("Admin: a\nb\nc"));
}

TEST(TranscriptText, PlainTextJoinsLinesWithOneBreak) {
    Transcript t;
    t.AddWarningMessage(QStringLiteral("x"));
    t.AddJoinMessage(kBob, QStringLiteral("R"));
    // The break stands between lines and not after the last one, so a line starts at the previous
    // line's start plus its length plus 1.
    EXPECT_EQ(t.lines().plainText(), QStringLiteral("[x]\n[bob betritt R]"));
}

TEST(TranscriptText, EveryPieceIsTahomaNine) {
    Transcript t;
    // Together the two messages give name, plain, link and bold italic pieces, so the font is
    // checked on each of these styles.
    t.AddUserMessage(kBob, QStringLiteral("a http://b c"));
    t.AddImportantMessage(kBob, QStringLiteral("x"));
    // The font is the saved log's: on screen every line is laid out in the view's one font.
    const RtfReadResult read = ReadRtf(SavedRtf(t.lines()));
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    for (const Line& line : read.lines) {
        for (const Piece& p : line) {
            EXPECT_EQ(p.font, QStringLiteral("Tahoma"));
            EXPECT_EQ(p.points, 9.0);
        }
    }
}

TEST(TranscriptText, AppendedSignalOncePerLine) {
    Transcript t;
    QSignalSpy spy(&t, &Transcript::lineAppended);
    // This message has four pieces but counts as one line. The ban list adds its heading and two
    // entries, parted by "\v", which makes 1 + 3 = 4 signals.
    t.AddUserMessage(kBob, QStringLiteral("a http://b c"));
    t.ShowBanlist(QStringLiteral("a#b#20021105134502\vc#d#20021105134502"));
    EXPECT_EQ(spy.count(), 4);
}

// Caret offsets count characters of the plain text; the link test looks at the character just
// before the caret.
TEST(LinkAtCaret, OnlyInsideLinkWords) {
    // "bob: x" has 6 characters and its break is the 7th, so the second line starts at 7. "bob:
    // see " takes 9 more, which puts linkStart at 16 and linkEnd at 30, after the 14 characters of
    // the link.
    Transcript t;
    t.AddUserMessage(kBob, QStringLiteral("x"));
    t.AddUserMessage(kBob, QStringLiteral("see http://x.de/p, ok"));
    const QString text = t.lines().plainText();
    const int linkStart = static_cast<int>(text.indexOf(QStringLiteral("http")));
    const int linkEnd = linkStart + 14;
    // At linkEnd the character before the caret is the link's comma, so the link still counts.
    // Caret 0 has no character before it, and a caret beyond the text must give an empty string
    // too.
    const struct {
        int caret;
        const char* expected;
    } cases[] = {
        {linkStart, ""},  // just before the word: the blank is before the caret
        {linkStart + 1, "http://x.de/p,"},
        {linkStart + 7, "http://x.de/p,"},
        {linkEnd, "http://x.de/p,"},
        {linkEnd + 2, ""},
        {2, ""},
        {0, ""},
        {static_cast<int>(text.size()) + 5, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.linkAtCaret(c.caret), QString::fromUtf8(c.expected)) << c.caret;
    }
    // wordAtCaret returns any word, link or not: caret 32 has the "o" of "ok" before it.
    EXPECT_EQ(t.wordAtCaret(linkEnd + 2), QStringLiteral("ok"));
}

class TranscriptViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(400, 200);
        view.show();
        // Positions are turned into points below, which needs a window that is really laid out on
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Centre of the character's rectangle in viewport coordinates, the ones the simulated mouse
    // clicks use.
    QPoint pointOf(int position) { return view.positionRect(position).center(); }

    // Must stay declared before view, which is given its address: members are destroyed in reverse
    // order, so the transcript outlives the view.
    Transcript transcript;
    TranscriptView view{&transcript};
};

TEST_F(TranscriptViewTest, LeftClickInLinkReportsTheWholeWord) {
    transcript.AddUserMessage(kBob, QStringLiteral("see http://x.de/p, ok"));
    QSignalSpy links(&view, &TranscriptView::linkClicked);
    const int linkStart =
        static_cast<int>(transcript.lines().plainText().indexOf(QStringLiteral("http")));

    // The click lands five characters into the word, yet the signal has to carry the word from its
    // start.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointOf(linkStart + 5));
    ASSERT_EQ(links.count(), 1);
    EXPECT_EQ(links.at(0).at(0).toString(), QStringLiteral("http://x.de/p,"));

    // Neither a left click on the name nor a right click on the link may add a signal, so the
    // count stays at 1.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointOf(2));
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, pointOf(linkStart + 5));
    EXPECT_EQ(links.count(), 1);
}

TEST_F(TranscriptViewTest, FollowsTheNewestLineAfterScrollingBack) {
    for (int i = 0; i < 200; ++i) {
        transcript.AddUserMessage(kBob, QStringLiteral("line %1").arg(i));
    }
    QScrollBar* bar = view.verticalScrollBar();
    // Without a range to scroll, value and maximum would both be 0 and the check at the end would
    // prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    transcript.AddWarningMessage(QStringLiteral("neu"));
    // The view follows once the burst of lines is done, with the next picture.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !view.followsSoon(); }));
    EXPECT_EQ(bar->value(), bar->maximum());
    // The caret goes along with the view to the end of the text.
    EXPECT_EQ(view.caretPosition(), transcript.characterCount() - 1);
}

TEST_F(TranscriptViewTest, IsReadOnly) {
    transcript.AddUserMessage(kBob, QStringLiteral("a"));
    const QString before = transcript.lines().plainText();
    view.setFocus();
    QTest::keyClicks(&view, QStringLiteral("xyz"));
    EXPECT_EQ(transcript.lines().plainText(), before);
}

}  // namespace
