/*
 * Checks the functions that turn chat events into finished wording, without a transcript or a
 * view. They take plain strings and levels and return text, in the case of level changes together
 * with a colour. The tables fix how odd input is treated: levels below zero, ban lists with empty
 * or broken entries, and words that merely resemble links.
 */
#include "conversation/transcriptlines.h"

#include <gtest/gtest.h>

using namespace transcript;

namespace {

// One level change and the line expected for it; the user is "bob" and the one who changes the
// level is "op" in each row.
struct LevelCase {
    int oldLevel;
    int newLevel;
    const char* text;  // nullptr: nothing appended
    QColor colour;
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.oldLevel << " to " << c.newLevel;
}

class LevelChangeWording : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelChangeWording, TextAndColour) {
    const LevelCase& c = GetParam();
    const auto line =
        LevelChangeLine(QStringLiteral("bob"), QStringLiteral("op"), c.oldLevel, c.newLevel);
    // A row without text expects an empty optional; the return keeps the checks below from
    // dereferencing it.
    if (c.text == nullptr) {
        EXPECT_FALSE(line.has_value());
        return;
    }
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->text, QString::fromUtf8(c.text));
    EXPECT_EQ(line->colour, c.colour);
}

const QColor kGreen(0, 128, 0);
const QColor kOrange(192, 64, 0);
const QColor kBlack(0, 0, 0);

// The new level picks the wording: 1 is temporary, 8 and 9 are admin, 0 or less is a loss, and the
// other levels are named by number. From 2 up the colour is green even when the level falls, as in
// 9 to 2. Level 1 is green coming from 0 but orange from 5. With 0 to -1 the new level counts as
// 0, so nothing changes and the line is black.
INSTANTIATE_TEST_SUITE_P(
    AllRows, LevelChangeWording,
    ::testing::Values(LevelCase{0, 1, "[bob erhält temporäre Oprechte durch op]", kGreen},
                      LevelCase{0, 8, "[bob bekommt Adminrechte durch op]", kGreen},
                      LevelCase{3, 9, "[bob bekommt Adminrechte durch op]", kGreen},
                      LevelCase{3, 5, "[bob erhält Oprechte (Stufe 5) durch op]", kGreen},
                      LevelCase{9, 2, "[bob erhält Oprechte (Stufe 2) durch op]", kGreen},
                      LevelCase{0, 12, "[bob erhält Oprechte (Stufe 12) durch op]", kGreen},
                      LevelCase{4, 0, "[bob verliert Oprechte durch op]", kOrange},
                      LevelCase{1, 0, "[bob verliert Oprechte durch op]", kOrange},
                      LevelCase{1, -3, "[bob verliert Oprechte durch op]", kOrange},
                      LevelCase{5, 1, "[bob erhält temporäre Oprechte durch op]", kOrange},
                      LevelCase{0, 0, "[bob Level durch op von 0 in 0 geändert]", kBlack},
                      LevelCase{0, -1, "[bob Level durch op von 0 in 0 geändert]", kBlack},
                      LevelCase{1, 1, "[bob Level durch op von 1 in 1 geändert]", kBlack},
                      LevelCase{-1, 5, nullptr, QColor()}));

TEST(BanlistLines, EmptyListHasItsOwnLine) {
    EXPECT_EQ(BanlistLines(QString()),
              QList<QString>{QStringLiteral("[In diesem Raum sind keine Benutzer gebannt]")});
}

TEST(BanlistLines, EntriesKeepLeadingZerosAndSkipEmptyParts) {
    // The leading and the doubled "\v" produce empty parts, which are skipped. The fourth field
    // "x" of the last entry is ignored.
    const QString list =
        QStringLiteral("\vtroll#admin#20021105134502\v\vspam#op2#19990101000000#x");
    EXPECT_EQ(BanlistLines(list),
              (QList<QString>{
                  QStringLiteral("Banlist:"),
                  QStringLiteral("troll (gebannt von admin am 05.11.2002 um 13:45:02 Uhr)"),
                  QStringLiteral("spam (gebannt von op2 am 01.01.1999 um 00:00:00 Uhr)"),
              }));
}

TEST(BanlistLines, ShortStampLeavesPartsEmpty) {
    // The stamp is cut by position: "200211" fills year and month, while day and time stay empty
    // and leave their separators behind.
    EXPECT_EQ(BanlistLines(QStringLiteral("a#b#200211")),
              (QList<QString>{QStringLiteral("Banlist:"),
                              QStringLiteral("a (gebannt von b am .11.2002 um :: Uhr)")}));
}

TEST(BanlistLines, EntryWithTooFewFieldsEndsTheList) {
    // "broken#x" has two fields instead of three. Entries before it stay, but the well-formed one
    // after it is dropped as well.
    EXPECT_EQ(BanlistLines(QStringLiteral("a#b#20021105134502\vbroken#x\vc#d#20021105134502")),
              (QList<QString>{QStringLiteral("Banlist:"),
                              QStringLiteral("a (gebannt von b am 05.11.2002 um 13:45:02 Uhr)")}));
}

TEST(LinkWords, SchemesAtTheStartOnlyAnyCase) {
    const struct {
        const char* word;
        bool link;
    } cases[] = {
        {"http://a.de/p,", true},
        {"HTTP://A.DE", true},
        {"https://x", true},
        {"ftp://x", true},
        {"file://c:/x", true},
        {"kestrano://room", true},
        {"Telnet://host", true},
        {"ed2k://|file|", true},
        {"xhttp://a", false},
        {"(http://a)", false},
        {"http:/a", false},
        {"www.example.de", false},
        {"", false},
        {"mailto:a@b.de", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsLinkWord(QString::fromUtf8(c.word)), c.link) << c.word;
    }
}

TEST(FixedWordings, JoinLeaveKickWarning) {
    // These functions return the text alone; the colours belonging to it are checked in the
    // LineKinds table.
    EXPECT_EQ(JoinText(QStringLiteral("bob"), QStringLiteral("Lobby")),
              QStringLiteral("[bob betritt Lobby]"));
    EXPECT_EQ(LeaveText(QStringLiteral("bob"), QStringLiteral("Lobby")),
              QStringLiteral("[bob verlässt Lobby]"));
    EXPECT_EQ(KickText(QStringLiteral("bob"), QStringLiteral("op")),
              QStringLiteral("[bob wurde von op gekickt]"));
    EXPECT_EQ(WarningText(QStringLiteral("Flood")), QStringLiteral("[Flood]"));
}

}  // namespace
