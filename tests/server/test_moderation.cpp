// Room moderation and server kicks: who may do what, and what everybody sees.
#include "pump.h"
#include "serverfixture.h"

#include <QRegularExpression>

namespace {

// Anna, Bert and Carl share one room; each test sends raw commands and checks the lines that reach
// them, or the silence when a command has no effect. SetUp lets all three join and then empties
// their lines, so later checks see just what the test caused. Draining the sender first makes sure
// its commands have been handled before the others are read. Room levels come from the room
// itself, while server levels are set through applyServerLevel and are separate.
class Moderation : public ServerFixture {
protected:
    void SetUp() override {
        anna = loggedIn(QStringLiteral("Anna"));  // creates the room: level 9
        bert = loggedIn(QStringLiteral("Bert"));
        carl = loggedIn(QStringLiteral("Carl"));
        for (RawClient* c : all()) {
            join(*c, QStringLiteral("Treff"));
        }
        settle();
    }
    // Anna has to stay first: SetUp joins in this order, and whoever joins first creates the room
    // and gets level 9.
    std::vector<RawClient*> all() { return {anna.get(), bert.get(), carl.get()}; }
    // Reads everything that is on its way, so each check starts from a quiet line.
    void settle() {
        for (RawClient* c : all()) {
            c->drain(kWaitMs);
        }
    }
    // The one who gave the command must get the line too, not just the others.
    void expectEveryoneGets(const QString& line) {
        for (RawClient* c : all()) {
            EXPECT_TRUE(c->waitFor([&](const QString& l) { return l == line; }, kWaitMs))
                << "missing " << line.toStdString();
        }
    }
    bool carlsTalkArrives(const QString& text) {
        // Sent without a name; the server puts the sender in, so "*Treff#G#x" arrives as
        // "*Treff#G#Carl#x". Reading it drains Anna, so anything else waiting for her is gone
        // afterwards.
        carl->send(QStringLiteral("*Treff#G#") + text);
        carl->drain(kWaitMs);  // the server has handled the talk line before Anna's echo
        const QStringList seen = anna->drain(kWaitMs);
        return seen.contains(QStringLiteral("*Treff#G#Carl#") + text);
    }
    std::unique_ptr<RawClient> anna, bert, carl;
};

TEST_F(Moderation, WithoutRightsNothingHappens) {
    // Tries kick, mute, ban, levels for others, lifting a ban and, last, raising his own level.
    const QStringList attempts = {
        QStringLiteral("*Treff#B#Carl"),   QStringLiteral("*Treff#M#Carl"),
        QStringLiteral("*Treff#D#Carl"),   QStringLiteral("*Treff#o#Carl#5"),
        QStringLiteral("*Treff#o#Anna#0"), QStringLiteral("*Treff#d#127.0.0.1"),
        QStringLiteral("*Treff#o#Bert#1"),
    };
    for (const QString& line : attempts) {
        bert->send(line);
    }
    for (RawClient* c :
         {bert.get(), anna.get(), carl.get()}) {  // the sender first: then all is handled
        EXPECT_TRUE(c->drain(kWaitMs).isEmpty());
    }
    // Silence alone could hide a mute or kick that was carried out unannounced; Carl still being
    // heard rules that out.
    EXPECT_TRUE(carlsTalkArrives(QStringLiteral("ich bin noch da")));
}

TEST_F(Moderation, LevelsCanOnlyBeGivenBelowOwnLevel) {
    anna->send(QStringLiteral("*Treff#o#Bert#5"));
    expectEveryoneGets(QStringLiteral("*Treff#o#Bert#Anna#5"));
    bert->send(QStringLiteral("*Treff#o#Carl#5"));  // not below his own 5
    bert->send(QStringLiteral("*Treff#o#Anna#0"));  // Anna is above him
    bert->send(QStringLiteral("*Treff#o#Carl#4"));
    expectEveryoneGets(QStringLiteral("*Treff#o#Carl#Bert#4"));
    bert->send(QStringLiteral("*Treff#j"));  // unknown sub-code for "*": ignored
    bert->send(QStringLiteral("+Treff#j"));
    // The list shows that the two refused changes left no trace: the first digit of an entry is
    // the room level, so Anna has 9, Bert 5 and Carl 4.
    EXPECT_EQ(bert->drain(kWaitMs),
              QStringList{QStringLiteral("+Treff#j#3#90Anna#50Bert#40Carl#")});
}

TEST_F(Moderation, MutedUserCannotTalkUntilDemuted) {
    anna->send(QStringLiteral("*Treff#M#Carl"));
    expectEveryoneGets(QStringLiteral("*Treff#M#Carl#Anna"));
    EXPECT_FALSE(carlsTalkArrives(QStringLiteral("gedaempft")));
    anna->send(QStringLiteral("*Treff#m#Carl"));
    expectEveryoneGets(QStringLiteral("*Treff#m#Carl#Anna"));
    EXPECT_TRUE(carlsTalkArrives(QStringLiteral("wieder laut")));
}

TEST_F(Moderation, KickRemovesTheUserFromTheRoom) {
    anna->send(QStringLiteral("*Treff#B#Carl"));
    expectEveryoneGets(QStringLiteral("*Treff#B#Carl#Anna"));
    // A kick gives two lines, the notice naming who did it and then the leaving, and Carl receives
    // both.
    expectEveryoneGets(QStringLiteral("+Treff#A#Carl"));
    carl->send(QStringLiteral("*Treff#G#hallo?"));
    // No longer a member, Carl gets this answer to his talk line and nothing else.
    EXPECT_EQ(carl->drain(kWaitMs), QStringList{QStringLiteral("vTreff")});
}

TEST_F(Moderation, BanKeepsTheUserOutUntilDebanned) {
    anna->send(QStringLiteral("*Treff#D#Carl"));
    expectEveryoneGets(QStringLiteral("*Treff#D#Carl#Anna#127.0.0.1"));
    anna->send(QStringLiteral("+Treff#b"));
    const std::optional<QString> banList =
        anna->waitForPrefix(QStringLiteral("+Treff#b#"), kWaitMs);
    ASSERT_TRUE(banList);
    // Entries are separated by character 11 and their fields by '#'. The first entry holds the
    // banned nickname, who banned him and fourteen digits.
    const QStringList entry = banList->mid(QStringLiteral("+Treff#b#").size())
                                  .split(QChar(11))
                                  .first()
                                  .split(QLatin1Char('#'));
    ASSERT_GE(entry.size(), 3);
    EXPECT_EQ(entry[0], QStringLiteral("Carl"));
    EXPECT_EQ(entry[1], QStringLiteral("Anna"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{14}$")).match(entry[2]).hasMatch());

    // The ban alone leaves Carl in the room, so he must be kicked before a new join can be
    // refused.
    anna->send(QStringLiteral("*Treff#B#Carl"));
    expectEveryoneGets(QStringLiteral("+Treff#A#Carl"));
    carl->send(QStringLiteral("+Treff#a"));
    EXPECT_EQ(carl->drain(kWaitMs), QStringList{QStringLiteral("+Treff#D")});

    anna->send(QStringLiteral("*Treff#d#127.0.0.1"));
    // Carl joins over another connection, so without waiting for this confirmation his join could
    // be handled before the ban is lifted.
    EXPECT_TRUE(anna->waitFor(
        [](const QString& l) { return l == QLatin1String("*Treff#d#127.0.0.1#Anna"); }, kWaitMs));
    join(*carl, QStringLiteral("Treff"));
}

TEST_F(Moderation, ServerKickNeedsServerLevel) {
    chat->applyServerLevel(QStringLiteral("Bert"), 1);
    // Bert is told of his new level; reading the line here keeps it out of the drain checks below.
    EXPECT_EQ(bert->next(kWaitMs), QStringLiteral("!1"));
    carl->send(QStringLiteral("$aBert"));  // level 0: no effect
    EXPECT_TRUE(carl->drain(kWaitMs).isEmpty());
    bert->send(QStringLiteral("~hCarl"));  // the harsh kick needs level 9
    EXPECT_TRUE(bert->drain(kWaitMs).isEmpty());
    bert->send(QStringLiteral("$aCarl"));
    // The kicked client learns who kicked it and with which server level.
    EXPECT_EQ(carl->waitForPrefix(QStringLiteral("$"), kWaitMs), QStringLiteral("$Bert#1"));
    EXPECT_TRUE(carl->waitForDisconnect(kWaitMs));
    EXPECT_TRUE(anna->waitForPrefix(QStringLiteral("+Treff#A#Carl"), kWaitMs));
    auto back = loggedIn(QStringLiteral("Carl"));  // an ordinary kick does not ban
}

TEST_F(Moderation, HarshServerKickBansTheNickname) {
    chat->applyServerLevel(QStringLiteral("Anna"), 9);
    anna->send(QStringLiteral("~hCarl"));
    EXPECT_EQ(carl->waitForPrefix(QStringLiteral("$"), kWaitMs), QStringLiteral("$Anna#9"));
    EXPECT_TRUE(carl->waitForDisconnect(kWaitMs));
    // While the old connection still counts as online, the login could be refused as taken ("U")
    // instead of banned ("D").
    ASSERT_TRUE(pumpUntil([this] { return !chat->onlineUser(QStringLiteral("Carl")); }, kWaitMs));
    auto again = connectClient();
    EXPECT_EQ(again->login(QStringLiteral("Carl")), QStringLiteral("D"));
}

TEST_F(Moderation, ImportantMessagesOnlyFromAdministrators) {
    bert->send(QStringLiteral("{Hallo"));
    EXPECT_TRUE(bert->drain(kWaitMs).isEmpty());
    EXPECT_TRUE(anna->drain(kWaitMs).isEmpty());
    chat->applyServerLevel(QStringLiteral("Anna"), 9);
    // The escape ends at the 'g' because that is no hex digit; a text starting with a to f here
    // would be read as part of it. The control character must arrive unchanged.
    anna->send(QStringLiteral("{Wartung\x01gleich"));
    expectEveryoneGets(QStringLiteral("{Anna#Wartung\x01gleich"));
}

}  // namespace
