// Which password attempts are checked, without sockets or hashing. All steps run well within
// one failure window.
#include "loginguard.h"

#include <gtest/gtest.h>

namespace {

// The tests call LoginGuard directly: mayCheck asks whether a password may be checked, begin opens
// the attempt and end closes it, saying whether the check really ran and whether it succeeded.
// Failures count against both the address and the nickname, while a success makes the address
// known for that nickname and lifts the nickname's limit for it.
const QString kOwnerHome = QStringLiteral("10.0.0.1");
const QString kGuesser = QStringLiteral("10.0.0.66");
const QString kAnna = QStringLiteral("anna");

TEST(ServerLoginGuard, AttemptsChecked) {
    enum class Do { Fail, Succeed, Open };
    const struct {
        const char* name;
        std::vector<std::pair<Do, QString>> before;  // finished (or open) attempts on anna
        QString from;
        bool checked;
    } cases[] = {
        {"fresh", {}, kGuesser, true},
        {"two checks at once from one address",
         {{Do::Open, kGuesser}, {Do::Open, kGuesser}},
         kGuesser,
         false},
        {"one open check leaves room", {{Do::Open, kGuesser}}, kGuesser, true},
        {"address limit, even from the owner's known address",
         {{Do::Succeed, kGuesser},
          {Do::Fail, kGuesser},
          {Do::Fail, kGuesser},
          {Do::Fail, kGuesser}},
         kGuesser,
         false},
        {"nickname limit reaches other addresses",
         {{Do::Fail, QStringLiteral("10.0.0.7")}, {Do::Fail, QStringLiteral("10.0.0.8")}},
         kGuesser,
         false},
        {"but not the owner's known address",
         {{Do::Succeed, kOwnerHome},
          {Do::Fail, QStringLiteral("10.0.0.7")},
          {Do::Fail, QStringLiteral("10.0.0.8")}},
         kOwnerHome,
         true},
        {"a success does not make an address known to others",
         {{Do::Succeed, kOwnerHome},
          {Do::Fail, QStringLiteral("10.0.0.7")},
          {Do::Fail, QStringLiteral("10.0.0.8")}},
         kGuesser,
         false},
    };
    for (const auto& c : cases) {
        // Three failures per address, two per nickname, two checks at once per address.
        LoginGuard guard({2, 3, 2, 300});
        for (const auto& [what, address] : c.before) {
            // Each earlier attempt must itself be allowed. In the address limit case the opening
            // success sees to that: two failures fill the nickname's limit, yet the known address
            // may make the third, which fills its own.
            ASSERT_TRUE(guard.mayCheck(address, kAnna)) << c.name;
            guard.begin(address, kAnna);
            // Open attempts never get their end, so they still count as running when the case is
            // checked.
            if (what != Do::Open) {
                guard.end(address, kAnna, true, what == Do::Succeed);
            }
        }
        EXPECT_EQ(guard.mayCheck(c.from, kAnna), c.checked) << c.name;
    }
}

TEST(ServerLoginGuard, SkippedChecksAreNoFailures) {
    // A single counted failure is enough to block here, so one skipped check wrongly counted would
    // stop the loop.
    LoginGuard guard({2, 1, 1, 300});
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(guard.mayCheck(kGuesser, kAnna)) << i;
        guard.begin(kGuesser, kAnna);
        guard.end(kGuesser, kAnna, false, false);  // its connection had gone
    }
    // The counterpart: the same calls with a check that really ran do reach the limit.
    guard.begin(kGuesser, kAnna);
    guard.end(kGuesser, kAnna, true, false);
    EXPECT_FALSE(guard.mayCheck(kGuesser, kAnna));
}

TEST(ServerLoginGuard, OnlyTheLatestAddressesOfTheOwnerStayKnown) {
    // The address limit of 100 is out of reach, which leaves the nickname limit of one failure to
    // decide.
    LoginGuard guard({2, 100, 1, 300});
    const auto address = [](int i) { return QStringLiteral("10.0.1.%1").arg(i); };
    // The <= makes one address more than are kept, so address 0 drops out and 1 to 8 remain.
    for (int i = 0; i <= LoginGuard::kAddressesPerNick; ++i) {
        guard.begin(address(i), kAnna);
        guard.end(address(i), kAnna, true, true);
    }
    guard.begin(kGuesser, kAnna);
    guard.end(kGuesser, kAnna, true, false);          // the nickname is at its limit now
    EXPECT_FALSE(guard.mayCheck(address(0), kAnna));  // pushed out by eight newer ones
    EXPECT_TRUE(guard.mayCheck(address(1), kAnna));
    EXPECT_TRUE(guard.mayCheck(address(LoginGuard::kAddressesPerNick), kAnna));
}

}  // namespace
