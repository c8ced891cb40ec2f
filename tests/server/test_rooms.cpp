// Rooms: join, lists, talk, leave, hide, room list and join failures.
#include "pump.h"
#include "serverfixture.h"

#include <QRegularExpression>

namespace {

// Talks to the chat server over sockets and compares the lines it sends, so these tests fix the
// wire format as well as the room rules. The fixture adds two clients that stay empty until
// twoInTreff() or the test itself logs them in; Anna has to join before Bert to become the
// administrator. next() is used where the order of lines matters, waitForPrefix() where other
// lines may come first, and drain() to show that nothing else arrived. Room requests and their
// announcements share one shape, the room name followed by a letter for the action.
class Rooms : public ServerFixture {
protected:
    // Anna creates "Treff" (and so administers it); Bert joins after her.
    void twoInTreff() {
        anna = loggedIn(QStringLiteral("Anna"));
        bert = loggedIn(QStringLiteral("Bert"));
        join(*anna, QStringLiteral("Treff"));
        join(*bert, QStringLiteral("Treff"));
        ASSERT_TRUE(anna->waitForPrefix(QStringLiteral("+Treff#a#Bert"), kWaitMs));
    }
    std::unique_ptr<RawClient> anna;
    std::unique_ptr<RawClient> bert;
};

TEST_F(Rooms, FirstUserCreatesTheRoomAsAdministrator) {
    anna = loggedIn(QStringLiteral("Anna"));
    // A joiner gets three lines in this order: the own arrival, the user list and the room's
    // details. The list entry starts with the level, so "90Anna" has 9.
    anna->send(QStringLiteral("+Treff#a"));
    EXPECT_EQ(anna->next(kWaitMs), QStringLiteral("+Treff#a#Anna"));
    EXPECT_EQ(anna->next(kWaitMs), QStringLiteral("1Treff#0#1#90Anna#"));
    EXPECT_EQ(anna->next(kWaitMs), QStringLiteral("2Treff#Anna##"));
}

TEST_F(Rooms, JoinBroadcastUserListAndTalkReachEveryMemberIncludingTheSpeaker) {
    twoInTreff();
    // The answer carries the number of users and then one entry for each; Bert's "00" shows level
    // 0.
    bert->send(QStringLiteral("+Treff#j"));
    EXPECT_EQ(bert->waitForPrefix(QStringLiteral("+Treff#j#"), kWaitMs),
              QStringLiteral("+Treff#j#2#90Anna#00Bert#"));
    // The text contains the field separator itself. It has to arrive whole, so only the leading
    // separators may split the line, and the server puts in the speaker's name.
    bert->send(QStringLiteral("*Treff#G#hallo # welt"));
    for (RawClient* c : {anna.get(), bert.get()}) {
        EXPECT_EQ(c->waitForPrefix(QStringLiteral("*Treff#G#"), kWaitMs),
                  QStringLiteral("*Treff#G#Bert#hallo # welt"));
    }
}

TEST_F(Rooms, SecondJoinerSeesEveryoneWithLevels) {
    anna = loggedIn(QStringLiteral("Anna"));
    bert = loggedIn(QStringLiteral("Bert"));
    join(*anna, QStringLiteral("Treff"));
    bert->send(QStringLiteral("+Treff#a"));
    EXPECT_EQ(bert->next(kWaitMs), QStringLiteral("+Treff#a#Bert"));
    EXPECT_EQ(bert->next(kWaitMs), QStringLiteral("1Treff#0#2#90Anna#00Bert#"));
}

TEST_F(Rooms, LeavingIsAnnouncedAndEndsTalking) {
    twoInTreff();
    bert->send(QStringLiteral("+Treff#A"));
    EXPECT_TRUE(anna->waitForPrefix(QStringLiteral("+Treff#A#Bert"), kWaitMs));
    // Waiting for both announcements makes sure the server has handled the leave before Bert talks
    // again.
    EXPECT_TRUE(bert->waitForPrefix(QStringLiteral("+Treff#A#Bert"), kWaitMs));
    bert->send(QStringLiteral("*Treff#G#noch da?"));
    // Only the sender is told that he is not in the room; Anna must not receive the text.
    EXPECT_EQ(bert->drain(kWaitMs), QStringList{QStringLiteral("vTreff")});
    EXPECT_TRUE(anna->drain(kWaitMs).isEmpty());
}

TEST_F(Rooms, DisconnectLeavesAllRoomsAndEmptyRoomsVanish) {
    twoInTreff();
    // abort() drops the connection without any leave request, so the server has to announce the
    // departure on its own.
    bert->socket().abort();
    EXPECT_TRUE(anna->waitForPrefix(QStringLiteral("+Treff#A#Bert"), kWaitMs));
    anna->send(QStringLiteral("+Treff#A"));
    ASSERT_TRUE(anna->waitForPrefix(QStringLiteral("+Treff#A#Anna"), kWaitMs));
    // Anna was the last one inside. The room is gone now, and asking for its users gives a count
    // of 0.
    anna->send(QStringLiteral("+Treff#j"));
    EXPECT_EQ(anna->waitForPrefix(QStringLiteral("+Treff#j#"), kWaitMs),
              QStringLiteral("+Treff#j#0#"));
}

TEST_F(Rooms, PermanentRoomsExistWithoutAnAdministrator) {
    anna = loggedIn(QStringLiteral("Anna"));
    // Asked for in lower case, answered in the room's own spelling.
    anna->send(QStringLiteral("+lobby#a"));
    EXPECT_EQ(anna->next(kWaitMs), QStringLiteral("+Lobby#a#Anna"));
    // "00Anna" means level 0, unlike the "90Anna" of a room she creates herself.
    EXPECT_EQ(anna->next(kWaitMs), QStringLiteral("1Lobby#0#1#00Anna#"));
    const std::optional<QString> info = anna->next(kWaitMs);
    ASSERT_TRUE(info);
    // Only the number of fields is checked, the same four as in "2Treff#Anna##".
    EXPECT_EQ(info->split(QLatin1Char('#')).size(), 4);
}

TEST_F(Rooms, HidingNeedsAdministratorAndRemovesTheRoomFromTheList) {
    twoInTreff();
    bert->send(QStringLiteral("+Treff#c#1"));
    // The refusal is silent: no error line comes back.
    EXPECT_TRUE(bert->drain(kWaitMs).isEmpty()) << "a normal user cannot hide";
    anna->send(QStringLiteral("+Treff#c#1"));
    EXPECT_EQ(bert->waitForPrefix(QStringLiteral("+Treff#c#"), kWaitMs),
              QStringLiteral("+Treff#c#Anna#1"));
    // Carl is neither a member nor an operator, so he sees what any outsider sees.
    auto carl = loggedIn(QStringLiteral("Carl"));
    carl->send(QStringLiteral("l"));
    const std::optional<QString> list = carl->waitForPrefix(QStringLiteral("l"), kWaitMs);
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->contains(QStringLiteral("Treff")));
    // Asking by name does not help either: the answer equals the one for a room that does not
    // exist.
    carl->send(QStringLiteral("+Treff#j"));
    EXPECT_EQ(carl->waitForPrefix(QStringLiteral("+Treff#j#"), kWaitMs),
              QStringLiteral("+Treff#j#0#"));
}

TEST_F(Rooms, RoomListHasLeadingCharacterAndSixFieldEntries) {
    twoInTreff();
    anna->send(QStringLiteral("l"));
    const std::optional<QString> list = anna->waitForPrefix(QStringLiteral("l"), kWaitMs);
    ASSERT_TRUE(list);
    // Skips the "l" and the separator that stands before the first entry; otherwise the split
    // would begin with a piece that is no entry.
    const QStringList entries = list->mid(2).split(QChar(11));
    bool sawTreff = false;
    for (const QString& entry : entries) {
        const QStringList f = entry.split(QLatin1Char('#'));
        ASSERT_EQ(f.size(), 6) << entry.toStdString();
        // Other rooms may be listed too, so Treff is searched for and its absence is caught after
        // the loop.
        if (f[0] == QLatin1String("Treff")) {
            sawTreff = true;
            EXPECT_EQ(f[1], QStringLiteral("2"));
            EXPECT_EQ(f[2], QStringLiteral("1"));
            EXPECT_EQ(f[3], QStringLiteral("Anna"));
        }
    }
    EXPECT_TRUE(sawTreff);
    EXPECT_EQ(list->at(1), QChar(11));
}

TEST_F(Rooms, EmptyBanListStillEndsWithItsSeparator) {
    twoInTreff();
    anna->send(QStringLiteral("+Treff#b"));
    EXPECT_EQ(anna->waitForPrefix(QStringLiteral("+Treff#b"), kWaitMs),
              QStringLiteral("+Treff#b#"));
}

// Each row sets one limit to 1 or uses a forbidden name and leaves the rest generous, so only a
// single reason can apply.
struct JoinFailureCase {
    const char* name;
    int roomCapacity;
    int maxRooms;
    QString room;
    QString expected;
};

TEST_F(Rooms, JoinFailuresNameTheirReason) {
    const JoinFailureCase cases[] = {
        {"forbidden name", 10, 10, QStringLiteral("QXDebug"), QStringLiteral("+QXDebug#Z")},
        {"room full", 1, 10, QStringLiteral("Voll"), QStringLiteral("+Voll#E")},
        {"too many rooms", 10, 1, QStringLiteral("Zweiter"), QStringLiteral("+Zweiter#X")},
    };
    for (const JoinFailureCase& c : cases) {
        // Both servers are dropped before the config changes, so the logins below meet the limits
        // of this row and no users or rooms of the previous one.
        chat.reset();
        web.reset();
        config.roomCapacity = c.roomCapacity;
        config.maxRoomsPerUser = c.maxRooms;
        config.permanentRooms = {};
        auto first = loggedIn(QStringLiteral("Erster"));
        // With a capacity of 1, Erster alone fills the room, which gives the "#E" answer.
        join(*first, QStringLiteral("Voll"));
        auto second = loggedIn(QStringLiteral("Zweite"));
        // Uses up the single allowed room, so that "Zweiter" is one too many.
        if (c.maxRooms == 1) {
            join(*second, QStringLiteral("Eigener"));
        }
        second->send(QLatin1Char('+') + c.room + QStringLiteral("#a"));
        // The complete output is compared, so a refused join must not send an arrival or a user
        // list as well.
        EXPECT_EQ(second->drain(kWaitMs), QStringList{c.expected}) << c.name;
    }
}

TEST_F(Rooms, LongRoomListIsCutToItsBudgetKeepingTheBusiestRooms) {
    config.maxRoomListBytes = 2000;
    // Anna sits in 121 rooms at once, so the limit has to be above that.
    config.maxRoomsPerUser = 200;
    anna = loggedIn(QStringLiteral("Anna"));
    bert = loggedIn(QStringLiteral("Bert"));
    for (int i = 0; i < 120; ++i) {
        // Padded to three digits, so that name order and number order agree. Name, five
        // separators, user count, "Anna" and the leading character take at least 18 characters, so
        // 120 rooms need 2160 or more and cannot fit into 2000.
        join(*anna, QStringLiteral("Raum%1").arg(i, 3, 10, QLatin1Char('0')));
    }
    // The only room with two users, and its name sorts behind every "Raum". A list simply cut at
    // the end would lose it.
    join(*anna, QStringLiteral("Zentrale"));
    join(*bert, QStringLiteral("Zentrale"));
    bert->drain(kWaitMs);
    bert->send(QStringLiteral("l"));
    const std::optional<QString> list = bert->waitForPrefix(QStringLiteral("l"), kWaitMs);
    ASSERT_TRUE(list);
    EXPECT_LE(list->size(), 2000);
    EXPECT_GT(list->size(), 1500) << "the budget is used, not left empty";
    const QStringList entries = list->mid(2).split(QChar(11));
    QStringList names;
    for (const QString& entry : entries) {
        const QStringList fields = entry.split(QLatin1Char('#'));
        ASSERT_EQ(fields.size(), 6) << entry.toStdString();
        names << fields.first();
    }
    // Rooms are chosen by how busy they are but must still be sent in name order, so the names are
    // compared with a copy sorted regardless of case.
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(names, sorted) << "still in name order";
    EXPECT_TRUE(names.contains(QStringLiteral("Zentrale"))) << "the busiest room is kept";
    EXPECT_LT(names.size(), 124);
    EXPECT_TRUE(bert->isConnected());
}

}  // namespace
