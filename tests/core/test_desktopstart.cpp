/*
 * Tests what happens before the client's main window matters: reading the command line, choosing
 * the folder the program works in, copying language packs, and making sure one client runs per
 * runtime folder. The folder tests work in a temporary directory and use PermissionGuard to make a
 * folder read-only. The single-instance tests create several SingleInstance objects in one
 * process, which stand for separate clients sharing a runtime folder.
 */
#include "app/commandline.h"
#include "app/programfolder.h"
#include "app/singleinstance.h"
#include "core/permissionguard.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Arguments include the program name at position 0, as QCoreApplication::arguments() delivers
// them.
struct CommandLineCase {
    const char* name;
    QStringList arguments;
    CommandLine::Action action;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ChoosesTheAction) {
    EXPECT_EQ(CommandLine::parse(GetParam().arguments).action, GetParam().action);
}

// The first help or version option decides the action, and options the parser doesn't know, such
// as Qt's own, still lead to a normal run. "--" ends the parsing.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"NoArguments", {"velmoraqx"}, CommandLine::Action::Run},
        CommandLineCase{"Help", {"velmoraqx", "--help"}, CommandLine::Action::PrintHelp},
        CommandLineCase{"ShortHelp", {"velmoraqx", "-h"}, CommandLine::Action::PrintHelp},
        CommandLineCase{"Version", {"velmoraqx", "--version"}, CommandLine::Action::PrintVersion},
        CommandLineCase{"QtOptionsLeftToQt",
                        {"velmoraqx", "-platform", "offscreen", "-style", "fusion"},
                        CommandLine::Action::Run},
        CommandLineCase{"FirstOptionWins",
                        {"velmoraqx", "--version", "--help"},
                        CommandLine::Action::PrintVersion},
        CommandLineCase{"AfterDoubleDashNothingCounts",
                        {"velmoraqx", "--", "--help"},
                        CommandLine::Action::Run},
        // The program's own name is never an option, whatever it is called.
        CommandLineCase{"ProgramNameIgnored", {"--help"}, CommandLine::Action::Run}),
    [](const auto& row) { return std::string(row.param.name); });

// Both "--server NAME" and "--server=NAME" are accepted. The separate form takes the next argument
// whatever it looks like, so "--server --help" names a server called "--help" and the action stays
// Run. With nothing after it, the name is empty and the client still starts. The server name and
// the action are independent, so "--server=a --version" yields both.
TEST(CommandLineServer, NamesTheEntryToPreselect) {
    const struct {
        QStringList arguments;
        const char* server;
        CommandLine::Action action;
    } cases[] = {
        {{"velmoraqx", "--server", "Lokaler Server (quorvixd)"},
         "Lokaler Server (quorvixd)",
         CommandLine::Action::Run},
        {{"velmoraqx", "--server=Quorvix"}, "Quorvix", CommandLine::Action::Run},
        {{"velmoraqx", "--server"}, "", CommandLine::Action::Run},  // no name follows
        {{"velmoraqx", "--server", "--help"}, "--help", CommandLine::Action::Run},
        {{"velmoraqx", "--", "--server", "x"}, "", CommandLine::Action::Run},
        {{"velmoraqx", "--server=a", "--version"}, "a", CommandLine::Action::PrintVersion},
    };
    for (const auto& c : cases) {
        // Shows the whole command line in a failure, as the rows have no names of their own.
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine line = CommandLine::parse(c.arguments);
        EXPECT_EQ(line.server, QString::fromUtf8(c.server));
        EXPECT_EQ(line.action, c.action);
    }
    EXPECT_TRUE(HelpText(QStringLiteral("velmoraqx")).contains(QStringLiteral("--server NAME")));
}

TEST(CommandLineTexts, NameTheVersionAndTheOptions) {
    EXPECT_EQ(VersionBanner(), QStringLiteral("VelmoraQX 0.5.0a"));
    const QString help = HelpText(QStringLiteral("velmoraqx"));
    EXPECT_TRUE(help.startsWith(QStringLiteral("Aufruf: velmoraqx")));
    EXPECT_TRUE(help.contains(QStringLiteral("--version")));
    EXPECT_TRUE(help.contains(QStringLiteral("--help")));
}

// Provides a program folder that exists and a user folder that does not. Leaving the second one
// out lets a test tell whether ChooseProgramFolder created it.
class ProgramFolderChoice : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        exe = dir.filePath(QStringLiteral("bin"));
        user = dir.filePath(QStringLiteral("data/VelmoraQX"));
        QDir().mkpath(exe);
    }
    QTemporaryDir dir;
    QString exe;
    QString user;
};

// The user folder must not even be created when it isn't needed, so a portable copy leaves no
// trace outside its own folder.
TEST_F(ProgramFolderChoice, AWritableProgramFolderStaysTheProgramFolder) {
    EXPECT_EQ(ChooseProgramFolder(exe, user), exe);
    EXPECT_FALSE(QFileInfo::exists(user));
}

TEST_F(ProgramFolderChoice, AReadOnlyProgramFolderFallsBackToThePrivateUserFolder) {
    // The mode 0555 lasts as long as this object; the old mode is back before the fixture removes
    // its temporary folder.
    PermissionGuard guard(exe, 0555);
    // If a file can still be created here, the folder isn't read-only in effect and the fallback
    // would have no cause to happen, so the test is skipped instead of failing.
    if (PermissionGuard::canCreateIn(exe)) {
        GTEST_SKIP() << "this file system ignores folder modes";
    }
    const QString chosen = ChooseProgramFolder(exe, user);
    EXPECT_EQ(chosen, QDir(user).absolutePath());
    EXPECT_TRUE(QFileInfo(user).isDir());
    // The fallback folder is created on demand, and neither the group nor others may read it.
    EXPECT_EQ(QFileInfo(user).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

// For "/" the usual fallback does not apply: the path comes back unchanged even though a user
// folder is offered.
TEST_F(ProgramFolderChoice, TheRootFolderIsLeftForTheStartRoutineToRefuse) {
    EXPECT_EQ(ChooseProgramFolder(QStringLiteral("/"), user), QStringLiteral("/"));
}

// An empty user path leaves nothing to fall back to, so the program folder is returned even while
// it is read-only.
TEST_F(ProgramFolderChoice, NoUserFolderKeepsTheProgramFolder) {
    PermissionGuard guard(exe, 0555);
    EXPECT_EQ(ChooseProgramFolder(exe, QString()), exe);
}

// Three files cover the three outcomes: a pack the user lacks is copied, a pack the user already
// has keeps its content, and a file without the .lng ending is left behind.
TEST_F(ProgramFolderChoice, InstalledPacksAreCopiedWhereMissingButNeverReplaced) {
    const QString shared = dir.filePath(QStringLiteral("share/velmoraqx"));
    QDir().mkpath(shared);
    QDir().mkpath(user);
    // ASSERT_TRUE needs a function that returns nothing, which this lambda does; a failed open
    // ends the lambda and not the test.
    auto write = [](const QString& path, const QByteArray& data) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    };
    write(shared + QStringLiteral("/English.lng"), "shipped english");
    write(shared + QStringLiteral("/Deutsch.lng"), "shipped deutsch");
    write(shared + QStringLiteral("/readme.txt"), "not a pack");
    // Same name as a shipped pack but with different content, so an overwrite would show up in the
    // comparison below.
    write(user + QStringLiteral("/Deutsch.lng"), "edited by the user");

    SeedLanguagePacks(shared, user);

    // An unreadable or missing file reads as empty, which differs from both expected texts and so
    // fails the check.
    auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_EQ(read(user + QStringLiteral("/English.lng")), QByteArray("shipped english"));
    EXPECT_EQ(read(user + QStringLiteral("/Deutsch.lng")), QByteArray("edited by the user"));
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/readme.txt")));
    // The data folder is derived from the folder of the binary: "bin" and "share" sit side by side
    // under the same prefix.
    EXPECT_EQ(InstalledDataFolder(QStringLiteral("/usr/bin")),
              QStringLiteral("/usr/share/velmoraqx"));
}

// Runs the event loop in slices of up to 20 ms until the condition holds or about 5 seconds have
// passed. Both clients in a test live on this thread, so without these slices neither could react.
// The condition is evaluated once more at the end, so a change made in the last slice still
// counts.
bool waitFor(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return condition();
}

TEST(SingleInstanceTest, TheSecondClientFindsTheFirstAndCanBringItToTheFront) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    SingleInstance first(runtime.path());
    ASSERT_TRUE(first.claim());
    int raised = 0;
    // Counts the requests instead of setting a flag, so the wait below is for exactly one.
    QObject::connect(&first, &SingleInstance::raiseRequested, [&raised] { ++raised; });

    SingleInstance second(runtime.path());
    // The first object still holds its claim, so the second must be refused even within the same
    // process.
    EXPECT_FALSE(second.claim());
    // The question to the first client goes through its event loop, so ask from a helper
    // that only writes; the first one answers while this thread waits below.
    bool sent = false;
    // Queued, so the call doesn't run here but inside waitFor's event processing. It has returned
    // and set sent by the time waitFor looks at its condition again.
    QMetaObject::invokeMethod(
        &second, [&] { sent = second.askFirstToRaise(2000); }, Qt::QueuedConnection);
    EXPECT_TRUE(waitFor([&] { return raised == 1; }));
    EXPECT_TRUE(sent);
}

TEST(SingleInstanceTest, AClientThatIsGoneLeavesNothingThatBlocksTheNext) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    {
        // The inner scope destroys this client before the next one tries, which releases its
        // claim.
        SingleInstance first(runtime.path());
        ASSERT_TRUE(first.claim());
    }
    // A crashed client leaves its socket file behind; the lock is free again.
    QFile stale(runtime.filePath(QStringLiteral("velmoraqx.socket")));
    // An ordinary file under the socket's name stands in for what a crash leaves; it must not keep
    // the next client from claiming.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    SingleInstance next(runtime.path());
    EXPECT_TRUE(next.claim());
    // A refused third client proves that the one before it really took the claim and didn't merely
    // report success.
    SingleInstance third(runtime.path());
    EXPECT_FALSE(third.claim());
}

// A client killed right after it made its lock leaves an empty file; another one leaves a
// lock that names a process that has ended, or one the file does not name at all. None of
// them may make the next start believe a client runs.
TEST(SingleInstanceTest, ALeftOverLockIsTakenOverSilently) {
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForFinished(10000));
    const QByteArray gonePid = QByteArray::number(ended.processId());
    const QList<QByteArray> contents = {
        QByteArray(),
        gonePid + "\nvelmoraqx\n" + QSysInfo::machineHostName().toUtf8() + "\n",
        QByteArray("kein Besitzer\n"),
    };
    // Each content gets a fresh runtime folder, so a claim from one round can't affect the next.
    for (const QByteArray& content : contents) {
        SCOPED_TRACE(content.toStdString());
        QTemporaryDir runtime;
        ASSERT_TRUE(runtime.isValid());
        QFile lock(runtime.filePath(QStringLiteral("velmoraqx.lock")));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(content);
        // Closing writes the buffered content to disk, so the claim below finds the complete lock
        // file.
        lock.close();
        SingleInstance next(runtime.path());
        EXPECT_TRUE(next.claim());
        // ... and it now is the client that the one after it finds.
        SingleInstance third(runtime.path());
        EXPECT_FALSE(third.claim());
    }
}

// A lock can't be created in a folder that doesn't exist. That counts as having no rival and not
// as another client running, otherwise the program could never start on such a system.
TEST(SingleInstanceTest, NoRuntimeFolderStillLetsTheClientStart) {
    SingleInstance instance(QStringLiteral("/nonexistent/velmoraqx-runtime"));
    EXPECT_TRUE(instance.claim());
}

}  // namespace
