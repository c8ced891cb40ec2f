// Pressure that once cost everybody their service: a burst of long lines into one room,
// crowds of wrong passwords and of registrations. Each run asserts that the others are still
// served, never how fast.
#include "pump.h"
#include "serverfixture.h"

#include "credentials.h"
#include "passwordworker.h"
#include "platform/cp1252.h"

#include <memory>
#include <vector>

namespace {

using Pressure = ServerFixture;

// Puts the chat and web servers under load from many clients at once and checks that uninvolved
// users still get their answers. Clients bind to different 127.0.0.x addresses, built here from
// the last number, so that limits counted per address can be hit or avoided on purpose. Each test
// lowers the limits in config before its first client connects, causes the load, and then lets a
// bystander log in, talk or register. Where work must be refused early, the tests also look at the
// hashing count or the stored accounts.
QHostAddress loopback(int last) {
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(last));
}

TEST_F(Pressure, BurstOfFourteenGuestsKeepsEveryReadingMember) {
    // Equal to kLines, so each guest's burst just fits into one second's allowance.
    config.floodLinesPerSecond = 10;
    constexpr int kGuests = 14;
    constexpr int kLines = 10;
    std::vector<std::unique_ptr<RawClient>> members;
    // The two members beyond kGuests never talk; they only have to receive everything.
    for (int i = 0; i < kGuests + 2; ++i) {
        members.push_back(loggedIn(QStringLiteral("Gast%1").arg(i)));
        join(*members.back(), QStringLiteral("Treff"));
    }
    for (auto& member : members) {
        member->drain(kWaitMs);
    }
    pumpFor(1100);  // a fresh flood window: the burst is within the limit
    // With 14 guests and 10 lines each, every member is owed 140 lines of over 4000 characters,
    // about 560,000 characters each.
    const QByteArray text(4000, 'w');
    for (int i = 0; i < kGuests; ++i) {
        QByteArray lines;
        for (int n = 0; n < kLines; ++n) {
            lines += "*Treff#G#" + QByteArray::number(n) + text + '\n';
        }
        members[i]->sendRaw(lines);  // ten long lines at once from every guest
    }
    for (std::size_t m = 0; m < members.size(); ++m) {
        int received = 0;
        // Ends at the full count or at the first wait that times out, so missing lines cost one
        // kWaitMs and not one for each line.
        while (received < kGuests * kLines &&
               members[m]->waitForPrefix(QStringLiteral("*Treff#G#"), kWaitMs)) {
            ++received;
        }
        EXPECT_EQ(received, kGuests * kLines) << "member " << m;
        EXPECT_TRUE(members[m]->isConnected()) << "member " << m;
    }
    EXPECT_EQ(chat->onlineCount(), kGuests + 2);
}

TEST_F(Pressure, AdministratorLogsInWhileOthersQueueWrongPasswords) {
    config.loginTimeoutMs = 5000;
    start();
    registerAccount(QStringLiteral("Chef"), QStringLiteral("chefsache"), 9);
    // A costly hash, as real accounts have: every guess that reaches it takes its time.
    ASSERT_NE(store.createAccount(QStringLiteral("Opfer"),
                                  credentials::hashPassword(QStringLiteral("opfersache")), 0),
              0);
    // All guesses come from one address and aim at one nickname. The vector keeps the connections
    // open while Chef logs in.
    std::vector<std::unique_ptr<RawClient>> guessers;
    for (int i = 0; i < 120; ++i) {
        guessers.push_back(std::make_unique<RawClient>(chatPort, loopback(2)));
        // The whole login goes out in one write, without waiting for any answer, so the guesses
        // pile up at the server.
        guessers.back()->sendRaw("AVelmora 0.5.0a\nBVelmoraQX (Win32)\n]Opfer\n)falsch" +
                                 QByteArray::number(i) + '\n');
    }
    // Gives the server time to take in guesses before Chef connects behind them.
    pumpFor(50);
    RawClient chef(chatPort);
    EXPECT_EQ(chef.login(QStringLiteral("Chef"), QStringLiteral("chefsache")), QString());
    EXPECT_EQ(chef.serverLevelLine, QStringLiteral("!9"));
    // The one run above the limit leaves room for Chef's own password check.
    EXPECT_LE(chat->findChild<PasswordWorker*>()->completedRuns(),
              config.maxLoginFailuresPerNick + 1)
        << "guesses beyond the limits are refused without hashing";
}

// Each case varies one side and holds the other fixed, so only one of the two limits can be
// reached.
struct GuessCase {
    const char* name;
    bool fromManyAddresses;
    bool atManyNicknames;
};

TEST_F(Pressure, WrongPasswordsAreLimitedPerAddressAndPerNickname) {
    config.maxLoginFailuresPerAddress = 5;
    config.maxLoginFailuresPerNick = 5;
    for (int i = 0; i < 8; ++i) {
        registerAccount(QStringLiteral("Konto%1").arg(i), QStringLiteral("richtig1"));
    }
    start();
    const GuessCase cases[] = {
        {"one address, many nicknames", false, true},
        {"many addresses, one nickname", true, false},
    };
    int caseNumber = 0;
    for (const GuessCase& c : cases) {
        ++caseNumber;
        QStringList answers;
        for (int i = 0; i < 8; ++i) {
            RawClient guesser(chatPort, loopback(c.fromManyAddresses ? 10 + 10 * caseNumber + i
                                                                     : 2 + caseNumber));
            // Konto7 was already tried in the first case, but as the eighth guess, which was
            // refused. The second case still gets its five "c" answers, so a refused guess does
            // not use up the nickname's allowance.
            const QString nick =
                c.atManyNicknames ? QStringLiteral("Konto%1").arg(i) : QStringLiteral("Konto7");
            answers << guesser.login(nick, QStringLiteral("falsch"));
        }
        // With both limits at 5, guesses one to five are answered as wrong passwords ("c") and the
        // last three are turned away ("x").
        EXPECT_EQ(answers.mid(0, 5), QStringList(5, QStringLiteral("c"))) << c.name;
        EXPECT_EQ(answers.mid(5), QStringList(3, QStringLiteral("x"))) << c.name;
    }
    RawClient other(chatPort, loopback(99));
    EXPECT_EQ(other.login(QStringLiteral("Konto6"), QStringLiteral("richtig1")), QString())
        << "another address and nickname are not affected";
}

TEST_F(Pressure, OwnerKeepsLoggingInFromKnownAddressWhileOthersGuess) {
    config.maxLoginFailuresPerNick = 3;
    registerAccount(QStringLiteral("Besitzer"), QStringLiteral("richtig1"));
    start();
    {
        RawClient owner(chatPort, loopback(5));
        ASSERT_EQ(owner.login(QStringLiteral("Besitzer"), QStringLiteral("richtig1")), QString());
    }
    // Five guesses exceed the nickname limit of 3, while each address fails only once.
    for (int i = 0; i < 5; ++i) {
        RawClient guesser(chatPort, loopback(40 + i));
        guesser.login(QStringLiteral("Besitzer"), QStringLiteral("falsch"));
    }
    RawClient stranger(chatPort, loopback(60));
    EXPECT_EQ(stranger.login(QStringLiteral("Besitzer"), QStringLiteral("richtig1")),
              QStringLiteral("x"))
        << "a new address waits until the guesses leave the window";
    // The first session has to be gone before the same nickname logs in again, or the last check
    // would meet a user who is still online.
    ASSERT_TRUE(
        pumpUntil([this] { return !chat->onlineUser(QStringLiteral("Besitzer")); }, kWaitMs));
    RawClient owner(chatPort, loopback(5));
    EXPECT_EQ(owner.login(QStringLiteral("Besitzer"), QStringLiteral("richtig1")), QString())
        << "the owner's own address stays open";
}

TEST_F(Pressure, ChatAnswersWhileTwentyRegistrationsAreHashed) {
    // Real hashing cost is the point here: with fast hashes the forms could all be done before the
    // chat is asked.
    config.fastPasswordHashing = false;
    config.maxRegistrationsPerAddress = 5;
    auto anna = loggedIn(QStringLiteral("Anna"));
    std::vector<std::unique_ptr<HttpPeer>> forms;
    for (int i = 0; i < 20; ++i) {
        const QByteArray form =
            "nick=Neu" + QByteArray::number(i) + "&passwort=sehrgeheim&passwort2=sehrgeheim";
        forms.push_back(std::make_unique<HttpPeer>(webPort, loopback(2 + i / 5)));
        forms.back()->send("POST /login/register.php HTTP/1.0\r\nContent-Length: " +
                           QByteArray::number(form.size()) + "\r\n\r\n" + form);
    }
    anna->send(QStringLiteral("Jnoch da"));
    EXPECT_EQ(anna->next(kWaitMs), QStringLiteral("Jnoch da"));
    // A closed connection counts as answered, since the server ends each of these HTTP/1.0
    // exchanges by closing.
    const auto answered = [&forms] {
        return int(
            std::count_if(forms.begin(), forms.end(), [](const auto& f) { return f->isClosed(); }));
    };
    // Has to be checked before anything waits for the forms, otherwise all twenty could be
    // finished.
    EXPECT_LT(answered(), 20) << "the chat answered while passwords were still being hashed";

    HttpPeer sixth(webPort, loopback(2));
    const QByteArray form = "nick=Zuviel&passwort=sehrgeheim&passwort2=sehrgeheim";
    sixth.send("POST /login/register.php HTTP/1.0\r\nContent-Length: " +
               QByteArray::number(form.size()) + "\r\n\r\n" + form);
    EXPECT_TRUE(sixth.closedWithin(kWaitMs));
    EXPECT_EQ(sixth.status(), 429) << "a sixth registration from one address";

    // The long limit only guards against a hang, as twenty full hashes may take a while on a slow
    // machine.
    EXPECT_TRUE(pumpUntil([&] { return answered() == 20; }, 120000));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(forms[i]->status(), 200) << i;
        EXPECT_TRUE(store.findAccount(QStringLiteral("Neu%1").arg(i))) << i;
    }
    // The refused form must leave no account behind.
    EXPECT_FALSE(store.findAccount(QStringLiteral("Zuviel")));
}

}  // namespace
