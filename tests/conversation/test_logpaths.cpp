/*
 * Checks how a chat partner's or channel's name becomes a folder for its log, and how the time
 * becomes the file name. Ordinary names must come through unchanged, while names holding
 * separators, control characters or broken UTF-16 must be escaped so that each still gets a folder
 * of its own. One table of hostile names drives the mapping check, the uniqueness check and the
 * final test, which writes real files and looks at where they landed.
 */
#include "conversation/logpaths.h"
#include "conversation/transcript.h"

#include <QDirIterator>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace logpaths;

namespace {

TEST(LogFileName, NumbersWithoutLeadingZeros) {
    const struct {
        QDateTime when;
        const char* expected;
    } cases[] = {
        {QDateTime(QDate(2002, 3, 5), QTime(9, 7, 3)), "5.3.2002-9.7.3"},
        {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), "31.12.1999-23.59.59"},
        {QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0)), "1.1.2024-0.0.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogFileName(c.when), QString::fromUtf8(c.expected));
    }
}

TEST(LogFilePath, OrdinaryNamesKeepTheirPlace) {
    const QString stamp = QStringLiteral("5.3.2002-9.7.3");
    EXPECT_EQ(
        LogFilePath(QStringLiteral("/prog"), LogKind::Channel, QStringLiteral("Lobby"), stamp),
        QStringLiteral("/prog/logs/channels/Lobby/5.3.2002-9.7.3.rtf"));
    // A program folder with a trailing slash must not give a doubled slash in the path.
    EXPECT_EQ(LogFilePath(QStringLiteral("/prog/"), LogKind::Dialog, QStringLiteral("bob"), stamp),
              QStringLiteral("/prog/logs/dias/bob/5.3.2002-9.7.3.rtf"));
    // Dots are kept unless the whole name is "." or "..", so "..a" and "a..b" belong here and not
    // among the hostile names.
    const char* ordinary[] = {"Plauderecke", "Grüße & Küsse", "a b",  "#x!",
                              "..a",         ".hidden",       "a..b", "Müller-Lüdenscheidt",
                              "C:",          "-rf",           "~bob", "emoji \xF0\x9F\x98\x80"};
    for (const char* name : ordinary) {
        EXPECT_EQ(SafeFolderName(QString::fromUtf8(name)), QString::fromUtf8(name)) << name;
    }
}

const QString kNul = QString(QChar(0));

struct HostileCase {
    QString name;
    QString folder;
};

// The percent sign is escaped too, which keeps the mapping reversible: "/" gives "%2F", so the
// literal name "%2F" has to give "%252F". The empty name can take a bare "%" because a real "%"
// becomes "%25".
const QList<HostileCase>& hostileCases() {
    static const QList<HostileCase> cases = {
        {QString(), QStringLiteral("%")},
        {QStringLiteral("."), QStringLiteral("%2E")},
        {QStringLiteral(".."), QStringLiteral("%2E%2E")},
        {QStringLiteral("../../etc"), QStringLiteral("..%2F..%2Fetc")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("%2Fetc%2Fpasswd")},
        {QStringLiteral("..\\..\\x"), QStringLiteral("..%5C..%5Cx")},
        {QStringLiteral("a") + kNul + QStringLiteral("b"), QStringLiteral("a%00b")},
        {QStringLiteral("a\nb\r"), QStringLiteral("a%0Ab%0D")},
        {QStringLiteral("100%"), QStringLiteral("100%25")},
        {QStringLiteral("%2F"), QStringLiteral("%252F")},
        {QStringLiteral("%"), QStringLiteral("%25")},
        {QStringLiteral("a") + QChar(0xD800), QStringLiteral("a%uD800")},
        {QString(QChar(0xDC00)) + QStringLiteral("b"), QStringLiteral("%uDC00b")},
    };
    return cases;
}

TEST(SafeFolderName, HostileNamesAreMapped) {
    for (const HostileCase& c : hostileCases()) {
        EXPECT_EQ(SafeFolderName(c.name), c.folder) << c.name.toStdString();
    }
}

// The set drops duplicates, so its size equals the number of names only if no two share a folder.
// The added pair gives "a%2Fb" and "a%252Fb".
TEST(SafeFolderName, DistinctNamesGiveDistinctFolders) {
    QSet<QString> folders;
    for (const HostileCase& c : hostileCases()) {
        folders.insert(SafeFolderName(c.name));
    }
    folders.insert(SafeFolderName(QStringLiteral("a/b")));
    folders.insert(SafeFolderName(QStringLiteral("a%2Fb")));
    EXPECT_EQ(folders.size(), hostileCases().size() + 2);
}

// Both names are 601 bytes in UTF-8 and differ only in the last character, far behind the cut, so
// the difference must come from the hash. The slashes grow to 750 characters when escaped, so the
// limit has to hold for the escaped name.
TEST(SafeFolderName, LongNamesAreCutWithAHash) {
    const QString a = QString(300, QChar(u'ü')) + QStringLiteral("a");
    const QString b = QString(300, QChar(u'ü')) + QStringLiteral("b");
    const QString mappedA = SafeFolderName(a);
    EXPECT_LE(mappedA.toUtf8().size(), 200);
    EXPECT_NE(mappedA, SafeFolderName(b));
    EXPECT_TRUE(mappedA.startsWith(QString(50, QChar(u'ü'))));
    const QString slashes = QString(250, QLatin1Char('/'));
    EXPECT_FALSE(SafeFolderName(slashes).contains(QLatin1Char('/')));
    EXPECT_LE(SafeFolderName(slashes).toUtf8().size(), 200);
}

// Saves a transcript for every hostile name and checks that every file landed in its own
// folder directly below the log folder, and nowhere else.
TEST(SafeFolderName, SavesNeverLeaveTheLogFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The program folder lies one level below the temporary one, so a file that climbed out of it
    // can still be found by the search below.
    const QString program = dir.filePath(QStringLiteral("prog"));
    Transcript t;
    t.AddUserMessage(QStringLiteral("bob"), QStringLiteral("hi"));
    QList<QString> names;
    for (const HostileCase& c : hostileCases()) {
        names.append(c.name);
    }
    names.append(QString(300, QLatin1Char('x')));
    for (const LogKind kind : {LogKind::Channel, LogKind::Dialog}) {
        for (const QString& name : names) {
            ASSERT_TRUE(CreateLogFolder(program, kind, name)) << name.toStdString();
            ASSERT_TRUE(
                t.saveLog(LogFilePath(program, kind, name, QStringLiteral("1.1.2024-0.0.0"))))
                << name.toStdString();
        }
    }
    int files = 0;
    // Without the Hidden filter, folders starting with a dot, such as "..%2F..%2Fetc", would be
    // skipped on Unix.
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Dropping the last path section leaves the parent: ".../logs/dias/%25" becomes
        // ".../logs/dias".
        const QString parentOfFolder = info.dir().absolutePath().section(QLatin1Char('/'), 0, -2);
        EXPECT_TRUE(parentOfFolder == program + QStringLiteral("/logs/channels") ||
                    parentOfFolder == program + QStringLiteral("/logs/dias"))
            << info.filePath().toStdString();
        ++files;
    }
    // Every save uses the same file name, so two names sharing a folder would overwrite each other
    // and lower the count.
    EXPECT_EQ(files, 2 * names.size());
}

}  // namespace
