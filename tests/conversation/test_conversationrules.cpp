/*
 * Checks the rules behind the conversation windows as plain functions, without a window or a
 * connection: reading room user lists, turning user menu entries into commands, dialog captions
 * and the layout on resizing. The first two are tables of named cases. The layout tests compare
 * pixels with values worked out in twips, 15 to the pixel, where the outer size is the inner one
 * plus a fixed frame.
 */
#include "protocol/serverlists.h"
#include "conversation/conversationrules.h"

#include <gtest/gtest.h>

namespace {

// ---- Room user lists ----

struct DecodeCase {
    const char* name;
    int count;
    QString list;
    // False when the whole list is refused; the users given in such a case are not looked at.
    bool ok;
    QList<QPair<QString, int>> users;
};

// Test names and failure messages show the case's name, not its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class DecodeUserList : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeUserList, ReadsEntriesOrRefusesTheList) {
    const DecodeCase& c = GetParam();
    const auto users = DecodeChannelUserList(static_cast<qint16>(c.count), c.list);
    // Stops here if acceptance differs from what is expected, so after this line an empty result
    // can only be a refusal that was wanted.
    ASSERT_EQ(users.has_value(), c.ok);
    if (!users) {
        return;
    }
    QList<QPair<QString, int>> got;
    for (const ChannelUser& user : *users) {
        got.append({user.nickName, user.level});
    }
    EXPECT_EQ(got, c.users);
}

// An empty part ends the table, so "0xalice##5xcarl" yields alice alone. The parts behind it still
// count, though: "0xalice##2xbob" is too long for a count of 1 and is refused. Entries without a
// name are dropped one by one, whereas a bad level refuses everything. U+0663 is a digit in
// Unicode but not an ASCII one, so it is a bad level as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeUserList,
    ::testing::Values(
        DecodeCase{
            "TrailingEmptyPartAddsNothing", 2, "0xalice#2xbob#", true, {{"alice", 0}, {"bob", 2}}},
        DecodeCase{"FlagCharacterIgnored", 1, "9@root", true, {{"root", 9}}},
        DecodeCase{"EmptyPartEndsTheTable", 3, "0xalice##5xcarl", true, {{"alice", 0}}},
        DecodeCase{"FewerPartsThanCount", 3, "0xalice", true, {{"alice", 0}}},
        DecodeCase{"EmptyNicknameDropped", 2, "0x#1xbob", true, {{"bob", 1}}},
        DecodeCase{"DigitOnlyPartDropped", 2, "4#1xbob", true, {{"bob", 1}}},
        DecodeCase{"ZeroCountEmptyList", 0, "", true, {}},
        DecodeCase{"NegativeCountEmptyList", -3, "", true, {}},
        DecodeCase{"MorePartsThanCount", 1, "0xalice#2xbob", false, {}},
        DecodeCase{"ZeroCountWithAUser", 0, "0xalice", false, {}},
        DecodeCase{"PartsAfterTheEndStillCounted", 1, "0xalice##2xbob", false, {}},
        DecodeCase{"LevelNotADigit", 2, "0xalice#Xxbob", false, {}},
        DecodeCase{"LevelNotAnAsciiDigit", 1, QString::fromUtf8("\u0663xbob"), false, {}}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- User menu ----

struct MenuCase {
    const char* name;
    QString action;
    QString param;
    int serverLevel;
    // The kind says which way the text takes: through the talk line's interpreter, as a bare
    // nickname for a query or kick, or as a finished protocol line.
    UserMenuCommand::Kind kind;
    QString text;
};

void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.name;
}

class UserMenu : public ::testing::TestWithParam<MenuCase> {};

// The selected user is carl throughout, so the name in the expected text shows where the rule puts
// it.
TEST_P(UserMenu, ActionForSelectedUser) {
    const MenuCase& c = GetParam();
    const UserMenuCommand command = UserMenuAction(c.action, QStringLiteral("carl"), c.param,
                                                   static_cast<qint16>(c.serverLevel));
    EXPECT_EQ(command.kind, c.kind);
    EXPECT_EQ(command.text, c.text);
}

using K = UserMenuCommand::Kind;
// The server level matters only for the two server kicks, tested on both sides of their limits: 0
// and 1, 8 and 9. "Kick" with a capital is unknown, as action names are compared exactly.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserMenu,
    ::testing::Values(MenuCase{"Dialog", "dia", "", 0, K::TalkLine, "/msg carl"},
                      MenuCase{"Profile", "profil", "", 0, K::Whois, "carl"},
                      MenuCase{"Level", "level", "8", 0, K::TalkLine, "/level carl 8"},
                      MenuCase{"Kick", "kick", "", 0, K::TalkLine, "/kick carl"},
                      MenuCase{"Ban", "ban", "", 0, K::TalkLine, "/ban carl"},
                      MenuCase{"Kickban", "kickban", "", 0, K::TalkLine, "/kickban carl"},
                      MenuCase{"Mute", "mute", "", 0, K::TalkLine, "/mute carl"},
                      MenuCase{"Demute", "demute", "", 0, K::TalkLine, "/demute carl"},
                      MenuCase{"SrvKickNormalUser", "srvkick", "", 0, K::None, ""},
                      MenuCase{"SrvKickTemporaryOperator", "srvkick", "", 1, K::ServerKick, "carl"},
                      MenuCase{"BrutalSrvKickOperator", "brutalsrvkick", "", 8, K::None, ""},
                      MenuCase{"BrutalSrvKickAdministrator", "brutalsrvkick", "", 9, K::RawLine,
                               "~hcarl"},
                      MenuCase{"UnknownAction", "Kick", "", 9, K::None, ""}),
    [](const auto& row) { return std::string(row.param.name); });

// The rule does not check for a missing selection; the command then ends in a space with no name
// behind it.
TEST(UserMenuAction, NobodySelectedGoesOutWithAnEmptyNickname) {
    EXPECT_EQ(UserMenuAction(QStringLiteral("kick"), QString(), QString(), 0),
              (UserMenuCommand{K::TalkLine, QStringLiteral("/kick ")}));
}

// ---- Dialog caption ----

TEST(DialogCaption, OfflineBeforeAway) {
    // With both flags set only "(Offline)" is shown; the two are never combined.
    const QString bob = QStringLiteral("bob");
    EXPECT_EQ(DialogCaption(bob, false, false), "bob");
    EXPECT_EQ(DialogCaption(bob, false, true), "bob (Away)");
    EXPECT_EQ(DialogCaption(bob, true, false), "bob (Offline)");
    EXPECT_EQ(DialogCaption(bob, true, true), "bob (Offline)");
}

// ---- Resize rules ----

TEST(ChannelLayoutRules, OpenSizeKeepsTheDesignPlaces) {
    // Resizing to the opening size should change nothing, so the controls do not jump when the
    // window first appears. The bar is the one exception.
    const ChannelLayout design = ChannelDesignLayout();
    const ChannelLayout opened = ResizeChannel(design, ChannelOpenSize());
    EXPECT_EQ(ChannelOpenSize(), QSize(546, 354));
    EXPECT_EQ(opened.userList, design.userList);
    EXPECT_EQ(opened.transcript, design.transcript);
    EXPECT_EQ(opened.talkLine, design.talkLine);
    // The bar's rule puts it 30 twips above its design place, 2 pixels.
    EXPECT_EQ(opened.quickButtons, design.quickButtons.translated(0, -2));
}

TEST(ChannelLayoutRules, LargerWindowGrowsTranscriptTalkLineAndBar) {
    // Outer size 900 * 15 + 120 = 13620 by 600 * 15 + 480 = 9480 twips.
    const ChannelLayout layout = ResizeChannel(ChannelDesignLayout(), QSize(900, 600));
    // Twips are divided by 15 and rounded: the height 8165 / 15 = 544.33 becomes 544, and the
    // bar's top 8510 / 15 = 567.33 becomes 567.
    EXPECT_EQ(layout.transcript, QRect(137, 0, 763, 544));   // 11445 x 8165
    EXPECT_EQ(layout.talkLine, QRect(137, 546, 762, 21));    // top 8190, width 11430
    EXPECT_EQ(layout.userList, QRect(0, 0, 137, 567));       // height 8505
    EXPECT_EQ(layout.quickButtons, QRect(3, 567, 894, 26));  // top 8510, width 13410
}

TEST(ChannelLayoutRules, TinyWindowSkipsNegativeSizesOnly) {
    const ChannelLayout design = ChannelDesignLayout();
    // Outer size 870 by 930 twips: every width and height but the bar's would be negative.
    const ChannelLayout layout = ResizeChannel(design, QSize(50, 30));
    // A control whose new width or height would be negative keeps the old one. The transcript
    // would be 870 - 2175 = -1305 twips wide and 930 - 1315 = -385 high.
    EXPECT_EQ(layout.transcript, design.transcript);
    EXPECT_EQ(layout.userList, design.userList);
    // Positions are not held back: the top becomes 930 - 1290 = -360 twips, or -24 pixels, while
    // the width stays.
    EXPECT_EQ(layout.talkLine, QRect(design.talkLine.left(), -24, design.talkLine.width(),
                                     design.talkLine.height()));
    // The top is 930 - 970 = -40 twips, -2.67 pixels, rounded to -3 and not cut to -2. The width,
    // 870 - 210 = 660 twips, is still positive and gives 44.
    EXPECT_EQ(layout.quickButtons, QRect(3, -3, 44, design.quickButtons.height()));
}

TEST(DialogLayoutRules, OpenSizeKeepsTheDesignPlacesAndGrows) {
    const DialogLayout design = DialogDesignLayout();
    EXPECT_EQ(DialogOpenSize(), QSize(330, 262));
    const DialogLayout opened = ResizeDialog(design, DialogOpenSize());
    EXPECT_EQ(opened.transcript, design.transcript);
    EXPECT_EQ(opened.talkLine, design.talkLine);
    // Outer size 400 * 15 + 120 = 6120 by 300 * 15 + 510 = 5010 twips.
    const DialogLayout grown = ResizeDialog(design, QSize(400, 300));
    // The margins are 135 twips in width and 1185 in height: 6120 - 135 = 5985 gives 399 pixels,
    // 5010 - 1185 = 3825 gives 255.
    EXPECT_EQ(grown.transcript, QRect(0, 0, 399, 255));  // 5985 x 3825
    EXPECT_EQ(grown.talkLine, QRect(0, 254, 399, 21));   // top 3810
    // Outer size 120 by 810 twips: no width or height fits, the talk line still moves up.
    const DialogLayout tiny = ResizeDialog(design, QSize(0, 20));
    EXPECT_EQ(tiny.transcript, design.transcript);
    // The top is 810 - 1200 = -390 twips, or -26 pixels; subtracting the design top turns this
    // into the distance to move.
    EXPECT_EQ(tiny.talkLine, design.talkLine.translated(0, -26 - design.talkLine.top()));
}

}  // namespace
