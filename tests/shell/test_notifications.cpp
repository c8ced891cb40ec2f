/*
 * Checks which chat lines count as a highlight and how a notification travels over D-Bus. The
 * matching tests turn a word list into rules with parse and setWords, then ask matches about a
 * fixed table of lines and about random lines judged by a plain search. The D-Bus tests start
 * their own bus daemon, register a recording service on one connection and let DBusNotifier send
 * over another. Both ends share one thread, so the service's slot gets its calls while the QTRY
 * macros run the event loop.
 */
#include "conversation/highlightrules.h"
#include "platform/dbusnotifier.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <random>

namespace {

// One row of the table: name becomes the suffix of the test's name, so it must be unique and hold
// letters, digits or underscores, as googletest demands.
struct HighlightCase {
    const char* name;
    QString text;
    bool expected;
};

class HighlightMatch : public ::testing::TestWithParam<HighlightCase> {};

TEST_P(HighlightMatch, WholeWordsWithoutRegardToCase) {
    HighlightRules rules;
    // The second argument fills in %me%, so the words are anna, Jürgen, [Bot], Straße and an emoji
    // followed by x. In "hannah und anna" the hit at index 1 has letters on both sides and fails;
    // the one at index 11 stands free and decides.
    rules.setWords(HighlightRules::parse(
        QStringLiteral("%me%\nJürgen\n[Bot]\nStraße\n\U0001F600x\n"), QStringLiteral("anna")));
    EXPECT_EQ(rules.matches(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HighlightMatch,
    ::testing::Values(HighlightCase{"OwnNick", "hallo anna", true},
                      HighlightCase{"OwnNickAnyCase", "ANNA, bist du da?", true},
                      HighlightCase{"OwnNickAddressed", "anna: hi", true},
                      HighlightCase{"InsideAWordIsNoMatch", "hannah kommt", false},
                      HighlightCase{"WordPrefixIsNoMatch", "annabell", false},
                      HighlightCase{"UnderscoreJoinsWords", "anna_b", false},
                      HighlightCase{"UmlautWord", "frag jürgen", true},
                      HighlightCase{"UmlautCaseFolding", "JÜRGEN!", true},
                      HighlightCase{"UmlautIsALetter", "jürgens", false},
                      HighlightCase{"SecondOccurrenceCounts", "hannah und anna", true},
                      HighlightCase{"PunctuationInTheWord", "der [bot] spinnt", true},
                      HighlightCase{"NothingMatches", "guten morgen", false},
                      HighlightCase{"CapitalSharpS", "STRAẞE gesperrt", true},
                      HighlightCase{"DoubleSIsNoSharpS", "STRASSE gesperrt", false},
                      HighlightCase{"EmojiInTheLine", "😀 ANNA 😀", true},
                      HighlightCase{"EmojiBesideAWord", "😀anna", true},
                      HighlightCase{"WordWithEmoji", "wer sagt 😀X?", true},
                      HighlightCase{"WordWithEmojiInAWord", "wer sagt 😀xy", false},
                      HighlightCase{"AfterALongLine",
                                    "lang lang lang lang lang lang lang lang lang lang lang "
                                    "lang lang lang lang lang lang lang lang lang Anna",
                                    true}),
    [](const auto& row) { return std::string(row.param.name); });

// Random lines from letters in both cases, letters whose case folding is special, blanks,
// punctuation and a surrogate pair, against a plain case-blind search for each word.
TEST(HighlightWords, AgreeWithACaseBlindSearchOnRandomLines) {
    // Each word brings its own difficulty: the Kelvin sign U+212A folds to k, U+1E9E folds to ß,
    // the emoji takes two UTF-16 units, and a-b has a non-word character inside.
    const QStringList words = {QStringLiteral("ab"), QStringLiteral("Kä"), QStringLiteral("ß"),
                               QStringLiteral("\U0001F600b"), QStringLiteral("a-b")};
    HighlightRules rules;
    rules.setWords(words);
    // Looks at single UTF-16 units; half of a surrogate pair is no letter, so an emoji separates
    // words.
    const auto isWordCharacter = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_');
    };
    const auto expected = [&](const QString& line) {
        for (const QString& word : words) {
            // The search resumes at at + 1 rather than behind the hit, so an overlapping
            // occurrence is found too.
            for (qsizetype at = line.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
                 at = line.indexOf(word, at + 1, Qt::CaseInsensitive)) {
                const qsizetype end = at + word.size();
                // A free edge is demanded only where the word itself begins with a word character.
                // The emoji word therefore matches directly behind an x, while ab in "xab" does
                // not.
                const bool starts =
                    at == 0 || !isWordCharacter(line.at(at - 1)) || !isWordCharacter(word.front());
                // The size test must come first, because line.at(end) would be out of range for a
                // word that closes the line.
                const bool ends = end >= line.size() || !isWordCharacter(line.at(end)) ||
                                  !isWordCharacter(word.back());
                if (starts && ends) {
                    return true;
                }
            }
        }
        return false;
    };
    const QStringList pieces = {"a", "A",      "b", "B", "k", "K", "\u212A",     "ä", "Ä",
                                "ß", "\u1E9E", "s", " ", "-", "_", "\U0001F600", "x"};
    // With a fixed seed and plain remainders instead of a library distribution, a failing line
    // comes up again at the same index.
    const unsigned seed = 20261218;
    std::mt19937 random(seed);
    int matched = 0;
    for (int i = 0; i < 20000; ++i) {
        QString line;
        // Gives 0 to 11 pieces, so empty lines are tried as well; the emoji is appended whole and
        // never leaves half a pair.
        const int length = static_cast<int>(random() % 12);
        for (int j = 0; j < length; ++j) {
            line += pieces.at(static_cast<qsizetype>(random() % pieces.size()));
        }
        const bool want = expected(line);
        ASSERT_EQ(rules.matches(line), want)
            << "seed " << seed << ", line " << i << ": \"" << line.toStdString() << '"';
        matched += want ? 1 : 0;
    }
    // Without this bound the test could pass on lines that hardly ever match; it asks for more
    // than 5 percent of the 20000.
    EXPECT_GT(matched, 1000) << "the lines exercise matches too";
}

TEST(HighlightWords, EmptyLinesAndDuplicatesAreDropped) {
    HighlightRules rules;
    // The placeholder is recognised in capitals and between blanks. It becomes anna, the later
    // Anna is dropped as the same word in another case, and the first spelling stays.
    rules.setWords(
        HighlightRules::parse(QStringLiteral(" %ME% \n\nAnna\nfoo"), QStringLiteral("anna")));
    EXPECT_EQ(rules.words(), (QStringList{"anna", "foo"}));
}

// Receives what a desktop's notification service would show.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList summaries;
    QStringList bodies;
    QList<uint> replaced;

public slots:
    // QtDBus derives the call's signature from these parameter types, so they must keep the order
    // and types of the standard Notify method even where the value is ignored.
    uint Notify(const QString&, uint replacesId, const QString&, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int) {
        summaries << summary;
        bodies << body;
        replaced << replacesId;
        // Runs after the append, so the first call answers 42 and the second 43; 0 would mean
        // "replaces nothing" in a later call.
        return 41 + static_cast<uint>(summaries.size());
    }
};

TEST(DBusNotifierTest, ReachesTheNotificationServiceOnTheSessionBus) {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        GTEST_SKIP() << "no dbus-daemon on this machine";
    }
    QProcess bus;
    // Without forking, the daemon stays this process's child and bus.kill() reaches it; its
    // address arrives as a line on standard output.
    bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address")});
    ASSERT_TRUE(bus.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    {
        // The inner scope ends the connection objects before disconnectFromBus is called, since a
        // connection closes only when its last reference is gone.
        QDBusConnection serviceSide =
            QDBusConnection::connectToBus(address, QStringLiteral("service"));
        QDBusConnection clientSide =
            QDBusConnection::connectToBus(address, QStringLiteral("client"));
        ASSERT_TRUE(serviceSide.isConnected());
        FakeNotificationService service;
        ASSERT_TRUE(serviceSide.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                               &service, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(serviceSide.registerService(QStringLiteral("org.freedesktop.Notifications")));

        DBusNotifier notifier(clientSide);
        notifier.notify(QStringLiteral("anna in Lobby"), QStringLiteral("hallo <b>me</b>"));
        // The answer has come back once its watcher is gone.
        QTRY_VERIFY_WITH_TIMEOUT(notifier.findChildren<QDBusPendingCallWatcher*>().isEmpty(), 5000);
        notifier.notify(QStringLiteral("bob"), QStringLiteral("privat"));
        QTRY_COMPARE_WITH_TIMEOUT(service.summaries.size(), 2, 5000);
        EXPECT_EQ(service.summaries.first(), QStringLiteral("anna in Lobby"));
        // Chat text is shown as typed, never as markup.
        EXPECT_EQ(service.bodies.first(), QStringLiteral("hallo &lt;b&gt;me&lt;/b&gt;"));
        // The first notification replaces nothing; the second passes on the id 42 from the first
        // answer, which is why the test waits for that answer before sending again.
        EXPECT_EQ(service.replaced, (QList<uint>{0u, 42u}));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    bus.kill();
    bus.waitForFinished();
}

TEST(DBusNotifierTest, NoBusMeansSilentlyNothing) {
    // No connection of this name was ever opened, so the object is a disconnected one.
    DBusNotifier notifier(QDBusConnection(QStringLiteral("not-connected")));
    notifier.notify(QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_TRUE(notifier.findChildren<QDBusPendingCallWatcher*>().isEmpty()) << "nothing was sent";
}

}  // namespace

#include "test_notifications.moc"
