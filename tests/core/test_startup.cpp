/*
 * Runs the program's start routine with a made-up operating system and checks what it shows,
 * traces and writes. RunStartup gets hooks in place of the real windows and a query that reports
 * the system; message boxes and trace lines are collected in services. Its memory between starts
 * is the main ini file, so restart() clears the program state but keeps the folder. The expected
 * order is: root folder check, system detection with its question and warning, session form, login
 * window.
 */
#include "app/appstate.h"
#include "app/settings.h"
#include "app/startup.h"
#include "buildsettings.h"
#include "core/filehelpers.h"
#include "core/permissionguard.h"
#include "core/qtprinters.h"
#include "support/programfolder.h"

#include <QDate>
#include <QDir>

#include <gtest/gtest.h>

namespace {

using Icon = IPlatformServices::Icon;
using Buttons = IPlatformServices::Buttons;
using Answer = IPlatformServices::Answer;

// The numbers are what the system query reports; name is the text the question to the user is
// expected to show for them.
struct System {
    const char* name;
    quint32 platform, major, minor, build;
};

const System kXP{"Windows XP (Build 2600)", 2, 5, 1, 2600};
const System kWin2000{"Windows 2000 (Build 2195)", 2, 5, 0, 2195};
const System kNT4{"Windows NT 4 (Build 1381)", 2, 4, 0, 1381};
// The platform is not one of the Windows ones, so the version numbers beside it must not lead to a
// Windows name: 5.1 would otherwise look like XP.
const System kLinux{"???", kPlatformIdLinux, 5, 1, 0};

// Makes a query that always succeeds and reports the given system. The lambda holds its own copy
// of s, so it does not depend on the argument staying alive.
OSDetection::Query reporting(const System& s) {
    return [s](OSVersionInfo& info, OSQueryError&) {
        info.recordSize = kOSVersionRecordSize;
        info.platformId = s.platform;
        info.majorVersion = s.major;
        info.minorVersion = s.minor;
        info.buildNumber = s.build;
        return true;
    };
}

// The expected text in full, including its CR LF line ends, with the system's name on a line of
// its own.
QString osQuestion(const System& s) {
    return QStringLiteral("Es wurde folgendes Betriebssystem erkannt:\r\n") +
           QLatin1String(s.name) +
           QStringLiteral(
               "\r\nIst das korrekt? Beachten Sie bitte, dass "
               "Win95/98/98SE/NT3/NT4/2000/XP unterschieden werden.");
}

QString untestedWarning() {
    return QStringLiteral(
               "VelmoraQX wurde auf diesem Betriebssystem noch nicht getestet und "
               "funktioniert möglicherweise nicht fehlerfrei. Bitte senden Sie einen "
               "Bericht, egal ob VelmoraQX funktioniert oder nicht, an ") +
           QLatin1String(buildsettings::kSupportMail) + QStringLiteral(". Vielen Dank!");
}

class StartupTest : public ProgramFolderTest {
protected:
    // The start routine makes the program folder the current folder; later tests get theirs back.
    void SetUp() override {
        // The base class goes first; the current folder is noted before a test can start the
        // program and change it.
        ProgramFolderTest::SetUp();
        currentFolder = QDir::currentPath();
    }
    void TearDown() override {
        // Leaves the program folder before the base class takes down its part.
        QDir::setCurrent(currentFolder);
        ProgramFolderTest::TearDown();
    }

    // A start of the program with the given system; the session form and the login window
    // only leave a mark in the trace.
    bool start(const System& system) {
        StartupHooks hooks;
        hooks.loadSessionForm = [this] { services.traces << QStringLiteral("<session form>"); };
        hooks.showLoginWindow = [this] {
            // The address is read when the hook runs, not when it is set up. The trace thus shows
            // that the address was already known when the login window opened.
            services.traces << QStringLiteral("<login window at %1>").arg(App().ChatServerAddress);
        };
        return RunStartup(hooks, reporting(system));
    }
    // The next start is a new process: fresh state, same program folder, nothing shown yet.
    void restart() {
        // A copy, not a reference: the reset on the next line would wipe the paths that are to be
        // carried over.
        const ProgramState previous = App();
        ResetProgramState();
        App().ProgramFolder = previous.ProgramFolder;
        App().PasswordKeyFile = previous.PasswordKeyFile;
        App().LegacySettingsFile = previous.LegacySettingsFile;
        App().Services = &services;
        // Queued answers are not cleared, only what was shown and traced.
        services.boxes.clear();
        services.traces.clear();
    }
    // The default "<missing>" tells an absent key from one that is present but empty.
    QString iniValue(const char* section, const char* key) const {
        return ReadIniString(MainIniPath(), QLatin1String(section), QLatin1String(key),
                             QStringLiteral("<missing>"));
    }
    void expectBox(qsizetype index, const QString& text, Icon icon, Buttons buttons,
                   const QString& title) const {
        // Guards the access below. A failed ASSERT leaves only this helper, so the calling test
        // goes on with its next line.
        ASSERT_GT(services.boxes.size(), index);
        const RecordingServices::Box& box = services.boxes.at(index);
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.icon, icon);
        EXPECT_EQ(box.buttons, buttons);
        EXPECT_EQ(box.title, title);
    }

    QString currentFolder;
};

TEST_F(StartupTest, RefusesToRunFromARootFolder) {
    // Files in the real root may exist for other reasons. Only those that were absent beforehand
    // are checked at the end.
    const bool rootIniExisted = QFile::exists(QStringLiteral("/VelmoraQX.ini"));
    const bool rootLogsExisted = QFile::exists(QStringLiteral("/logs"));
    // A trailing slash alone marks a folder as a root, so the test folder with "/" added is
    // refused just like "/" itself. Both texts are made before the loop changes ProgramFolder.
    for (const QString& folder : {QStringLiteral("/"), App().ProgramFolder + QLatin1Char('/')}) {
        SCOPED_TRACE(folder.toStdString());
        restart();
        // Set after restart(), which would otherwise bring back the folder of the round before.
        App().ProgramFolder = folder;
        int queries = 0;
        StartupHooks hooks;
        // Neither hook may run; being called is the failure.
        hooks.loadSessionForm = [] { ADD_FAILURE() << "session form loaded"; };
        hooks.showLoginWindow = [] { ADD_FAILURE() << "login window shown"; };
        EXPECT_FALSE(RunStartup(hooks, [&queries](OSVersionInfo&, OSQueryError&) {
            ++queries;
            return true;
        }));
        EXPECT_EQ(services.traces,
                  (QStringList{QStringLiteral("VelmoraQX started."),
                               QStringLiteral("VelmoraQX started from root-dir.")}));
        ASSERT_EQ(services.boxes.size(), 1);
        expectBox(0,
                  QStringLiteral("VelmoraQX kann nicht im Stammverzeichnis eines Laufwerks "
                                 "ausgeführt werden."),
                  Icon::Error, Buttons::Ok, QStringLiteral("VelmoraQX - Fehler"));
        // The refusal comes before the system detection, and the empty address below shows that
        // the later setup was not reached either.
        EXPECT_EQ(queries, 0);
        EXPECT_TRUE(App().ChatServerAddress.isEmpty());
    }
    // ProgramFolder now names the test folder with its trailing slash, so this looks into the real
    // folder of the second round.
    EXPECT_TRUE(folderEntries(App().ProgramFolder).isEmpty()) << "nothing may be written";
    if (!rootIniExisted) {
        EXPECT_FALSE(QFile::exists(QStringLiteral("/VelmoraQX.ini")));
    }
    if (!rootLogsExisted) {
        EXPECT_FALSE(QFile::exists(QStringLiteral("/logs")));
    }
}

TEST_F(StartupTest, RecordsTheStartAndSetsThePaths) {
    // The date is taken on both sides of the start, so a run across midnight passes with either
    // day.
    const QDate before = QDate::currentDate();
    ASSERT_TRUE(start(kLinux));
    const QDate after = QDate::currentDate();
    const QString lastUsed = iniValue("Info", "LastUsed");
    EXPECT_TRUE(lastUsed == before.toString(QStringLiteral("dd.MM.yyyy")) ||
                lastUsed == after.toString(QStringLiteral("dd.MM.yyyy")))
        << lastUsed.toStdString();
    EXPECT_EQ(App().QuickButtonsIniPath, App().ProgramFolder + QStringLiteral("/QuickButtons.ini"));
    EXPECT_EQ(App().MP3PlayerIniPath, App().ProgramFolder + QStringLiteral("/MP3Player.ini"));
    EXPECT_EQ(App().ChatServerAddress, QStringLiteral("127.0.0.1"));
    // A system that is not recognised gets the number 0, the same as after a failed detection.
    EXPECT_EQ(App().OperatingSystemID, 0);
    EXPECT_FALSE(App().IsWin2000OrXP);
}

TEST_F(StartupTest, AsksAboutWindowsXPOnceAndDoesNotWarn) {
    ASSERT_TRUE(start(kXP));
    // Just the question: XP is among the systems that bring no warning.
    ASSERT_EQ(services.boxes.size(), 1);
    expectBox(0, osQuestion(kXP), Icon::Question, Buttons::YesNo,
              QStringLiteral("Betriebssystemerkennung"));
    EXPECT_EQ(App().OperatingSystemID, 9);
    EXPECT_TRUE(App().IsWin2000OrXP);
    EXPECT_EQ(iniValue("Debug", "AskOS"), QStringLiteral("False"));
    // The key for the warning is written only once the warning was shown, so here it must not
    // exist.
    EXPECT_EQ(iniValue("Debug", "ShowOSBox"), QStringLiteral("<missing>"));

    restart();
    ASSERT_TRUE(start(kXP));
    EXPECT_TRUE(services.boxes.isEmpty());
    // The system is detected anew at each start; the ini file silences the question but does not
    // replace the detection.
    EXPECT_EQ(App().OperatingSystemID, 9);
    EXPECT_TRUE(App().IsWin2000OrXP);
}

TEST_F(StartupTest, AsksAboutNT4AndWarnsEachOnce) {
    ASSERT_TRUE(start(kNT4));
    // The question comes first and the warning second. Each has its own key in the ini file, and
    // both are set to False below.
    ASSERT_EQ(services.boxes.size(), 2);
    expectBox(0, osQuestion(kNT4), Icon::Question, Buttons::YesNo,
              QStringLiteral("Betriebssystemerkennung"));
    expectBox(1, untestedWarning(), Icon::Warning, Buttons::Ok,
              QStringLiteral("Ungetestetes Betriebssystem"));
    EXPECT_EQ(App().OperatingSystemID, 7);
    EXPECT_FALSE(App().IsWin2000OrXP);
    EXPECT_EQ(iniValue("Debug", "AskOS"), QStringLiteral("False"));
    EXPECT_EQ(iniValue("Debug", "ShowOSBox"), QStringLiteral("False"));

    // The default state of both keys is gone now, so the second start shows neither box.
    restart();
    ASSERT_TRUE(start(kNT4));
    EXPECT_TRUE(services.boxes.isEmpty());
}

TEST_F(StartupTest, WarnsOnlyOnTheUntestedSystems) {
    // Covers each number from 0 to 9 once. Some differ in a single field: 4.10 is number 4 with
    // build 1998 and number 5 with build 2222, and 5.0 and 5.1 separate 8 from 9. The warning is
    // due for 1, 2, 3 and 7.
    const struct {
        System system;
        quint8 id;
        bool warned;
        bool win2000OrXP;
    } cases[] = {
        {{"Win32s", 0, 3, 10, 0}, 1, true, false},
        {{"NT 3", 2, 3, 51, 1057}, 2, true, false},
        {{"Windows 95", 1, 4, 0, 950}, 3, true, false},
        {{"Windows 98", 1, 4, 10, 1998}, 4, false, false},
        {{"Windows 98 SE", 1, 4, 10, 2222}, 5, false, false},
        {{"Windows ME", 1, 4, 90, 3000}, 6, false, false},
        {kNT4, 7, true, false},
        {kWin2000, 8, false, true},
        {kXP, 9, false, true},
        {kLinux, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system.name);
        restart();
        // Removes the ini file of the round before. Its ShowOSBox=False would otherwise suppress
        // the warning in all later cases.
        QFile::remove(MainIniPath());
        // Switches the question off, so any box that appears is the warning.
        ASSERT_TRUE(WriteIniString(MainIniPath(), QStringLiteral("Debug"), QStringLiteral("AskOS"),
                                   QStringLiteral("False")));
        ASSERT_TRUE(start(c.system));
        EXPECT_EQ(App().OperatingSystemID, c.id);
        EXPECT_EQ(App().IsWin2000OrXP, c.win2000OrXP);
        if (c.warned) {
            ASSERT_EQ(services.boxes.size(), 1);
            expectBox(0, untestedWarning(), Icon::Warning, Buttons::Ok,
                      QStringLiteral("Ungetestetes Betriebssystem"));
            EXPECT_EQ(iniValue("Debug", "ShowOSBox"), QStringLiteral("False"));
        } else {
            EXPECT_TRUE(services.boxes.isEmpty());
            EXPECT_EQ(iniValue("Debug", "ShowOSBox"), QStringLiteral("<missing>"));
        }
    }
}

TEST_F(StartupTest, AsksOnlyWhenTheSettingIsExactlyTrue) {
    // A missing key counts as True. Otherwise only the exact spelling "True" asks; "true", "TRUE",
    // "1" and an empty value do not.
    const struct {
        const char* askOS;  // nullptr: no such key
        bool asked;
    } cases[] = {
        {nullptr, true},  {"True", true}, {"true", false}, {"TRUE", false},
        {"False", false}, {"", false},    {"1", false},
    };
    for (const auto& c : cases) {
        // The null pointer stands for a missing key and must not be passed on as a text.
        SCOPED_TRACE(c.askOS ? c.askOS : "(missing)");
        restart();
        QFile::remove(MainIniPath());
        if (c.askOS) {
            ASSERT_TRUE(WriteIniString(MainIniPath(), QStringLiteral("Debug"),
                                       QStringLiteral("AskOS"), QLatin1String(c.askOS)));
        }
        ASSERT_TRUE(start(kXP));
        if (c.asked) {
            ASSERT_EQ(services.boxes.size(), 1);
            EXPECT_EQ(services.boxes.first().text, osQuestion(kXP));
            EXPECT_EQ(iniValue("Debug", "AskOS"), QStringLiteral("False"));
        } else {
            EXPECT_TRUE(services.boxes.isEmpty());
            // Without a question the setting is not rewritten, so "1" stays "1" and is not turned
            // into "False".
            EXPECT_EQ(iniValue("Debug", "AskOS"), QLatin1String(c.askOS)) << "left as it was";
        }
    }
}

TEST_F(StartupTest, WarnsOnlyWhenTheSettingIsExactlyTrue) {
    // Spellings that must not count as True. The missing key, which does bring the warning, is
    // covered by the table test above.
    for (const char* showOSBox : {"true", "TRUE", "False"}) {
        SCOPED_TRACE(showOSBox);
        restart();
        QFile::remove(MainIniPath());
        ASSERT_TRUE(WriteIniString(MainIniPath(), QStringLiteral("Debug"), QStringLiteral("AskOS"),
                                   QStringLiteral("False")));
        ASSERT_TRUE(WriteIniString(MainIniPath(), QStringLiteral("Debug"),
                                   QStringLiteral("ShowOSBox"), QLatin1String(showOSBox)));
        // NT 4 is a system that would be warned about, so the absence of a box is due to the
        // setting alone.
        ASSERT_TRUE(start(kNT4));
        EXPECT_TRUE(services.boxes.isEmpty());
        EXPECT_EQ(iniValue("Debug", "ShowOSBox"), QLatin1String(showOSBox));
    }
}

TEST_F(StartupTest, AnswerNoAsksForAMailAndStillAsksOnlyOnce) {
    // Queued before the start, because the question is answered while RunStartup is running.
    services.answers << Answer::No;
    ASSERT_TRUE(start(kWin2000));
    ASSERT_EQ(services.boxes.size(), 2);
    expectBox(0, osQuestion(kWin2000), Icon::Question, Buttons::YesNo,
              QStringLiteral("Betriebssystemerkennung"));
    expectBox(1,
              QStringLiteral("Bitte schreiben Sie eine E-Mail an ") +
                  QLatin1String(buildsettings::kSupportMail) +
                  QStringLiteral(". Schreiben Sie bitte dazu, welches Betriebssystem erkannt "
                                 "wurde und welches Betriebssystem Sie verwenden. Vielen Dank!"),
              Icon::Information, Buttons::Ok, QStringLiteral("Betriebssystemerkennung"));
    EXPECT_TRUE(services.traces.contains(QStringLiteral("Detected OS is wrong.")));
    // The answer No also counts as answered: the question is settled and the second start below
    // stays silent.
    EXPECT_EQ(iniValue("Debug", "AskOS"), QStringLiteral("False"));

    restart();
    ASSERT_TRUE(start(kWin2000));
    EXPECT_TRUE(services.boxes.isEmpty());
}

TEST_F(StartupTest, UnrecognisedSystemIsNamedWithQuestionMarksAlone) {
    ASSERT_TRUE(start(kLinux));
    ASSERT_EQ(services.boxes.size(), 1);
    expectBox(0, osQuestion(kLinux), Icon::Question, Buttons::YesNo,
              QStringLiteral("Betriebssystemerkennung"));
    // Nothing follows the question marks on their line, in particular no build number as the
    // recognised systems have.
    EXPECT_TRUE(services.boxes.first().text.contains(QStringLiteral(":\r\n???\r\nIst")));
}

TEST_F(StartupTest, TraceMarksEveryStageInOrder) {
    // Only the answer No brings the trace line about a wrong detection, so it is needed to see all
    // the stages.
    services.answers << Answer::No;
    ASSERT_TRUE(start(kXP));
    EXPECT_EQ(services.traces, (QStringList{
                                   QStringLiteral("VelmoraQX started."),
                                   QStringLiteral("OperatingSystemID: 9"),
                                   QStringLiteral("OperatingSystem is Win2000/WinXP."),
                                   QStringLiteral("Detected OS: Windows XP (Build 2600)"),
                                   QStringLiteral("Detected OS is wrong."),
                                   QStringLiteral("Loading ruvadov..."),
                                   QStringLiteral("<session form>"),
                                   QStringLiteral("Loading loginwindow..."),
                                   QStringLiteral("<login window at 127.0.0.1>"),
                               }));

    restart();
    // The question was settled in the first start, so both lines about the detected system are
    // missing; NT 4 also drops the Win2000/WinXP line. The warning box that does appear here
    // leaves no trace line.
    ASSERT_TRUE(start(kNT4));
    EXPECT_EQ(services.traces, (QStringList{
                                   QStringLiteral("VelmoraQX started."),
                                   QStringLiteral("OperatingSystemID: 7"),
                                   QStringLiteral("Loading ruvadov..."),
                                   QStringLiteral("<session form>"),
                                   QStringLiteral("Loading loginwindow..."),
                                   QStringLiteral("<login window at 127.0.0.1>"),
                               }));
}

TEST_F(StartupTest, CreatesTheLogFoldersAndKeepsWhatTheyHold) {
    // The folders go into the program folder wherever the process happens to be.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // The process stands in another folder before the start. Log folders created by relative paths
    // too early would end up there and be found below.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));

    ASSERT_TRUE(start(kXP));
    const QDir program(App().ProgramFolder);
    for (const char* folder : {"logs", "logs/channels", "logs/dias"}) {
        EXPECT_TRUE(QFileInfo(program.filePath(QLatin1String(folder))).isDir()) << folder;
    }
    EXPECT_TRUE(folderEntries(elsewhere.path()).isEmpty());

    // One file at each place that the start routine creates, so that emptying or recreating any of
    // the three folders would be noticed.
    const QString channelLog = program.filePath(QStringLiteral("logs/channels/#lobby.rtf"));
    const QString dialogLog = program.filePath(QStringLiteral("logs/dias/Anna.rtf"));
    const QString otherFile = program.filePath(QStringLiteral("logs/notes.txt"));
    ASSERT_TRUE(writeBytes(channelLog, "{\\rtf1 Kanal}"));
    ASSERT_TRUE(writeBytes(dialogLog, "{\\rtf1 Dialog}"));
    ASSERT_TRUE(writeBytes(otherFile, "Notizen"));

    restart();
    // The second start finds the folders already there and must leave them and their files alone.
    ASSERT_TRUE(start(kXP));
    EXPECT_EQ(readBytes(channelLog), QByteArray("{\\rtf1 Kanal}"));
    EXPECT_EQ(readBytes(dialogLog), QByteArray("{\\rtf1 Dialog}"));
    EXPECT_EQ(readBytes(otherFile), QByteArray("Notizen"));
    // The exact list also shows that no further folder was added.
    EXPECT_EQ(folderEntries(program.filePath(QStringLiteral("logs"))),
              (QStringList{QStringLiteral("channels"), QStringLiteral("dias"),
                           QStringLiteral("notes.txt")}));
}

TEST_F(StartupTest, MissingProgramFolderCreatesNothingElsewhere) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    // This folder does not exist. If the log folders were made relative to the current folder
    // instead, they would appear in elsewhere.
    App().ProgramFolder = dir.path() + QStringLiteral("/gone");
    // Called directly, so the rest of the start routine cannot affect the result.
    CreateLogFolders();
    EXPECT_TRUE(folderEntries(elsewhere.path()).isEmpty());
}

TEST_F(StartupTest, UnwritableSettingsFileMeansTheQuestionComesAgain) {
    // Stays in force for the whole test, across both starts.
    PermissionGuard readOnly(App().ProgramFolder, 0555);
    // A privileged process can write despite the mode, and then the settings would be saved after
    // all.
    if (PermissionGuard::canCreateIn(App().ProgramFolder)) {
        GTEST_SKIP() << "this process can write into read-only folders";
    }
    ASSERT_TRUE(start(kNT4));
    EXPECT_EQ(services.boxes.size(), 2);
    restart();
    ASSERT_TRUE(start(kNT4));
    // Neither answer could be saved, so the question and the warning both appear again. The start
    // itself still goes through, as the address below shows.
    EXPECT_EQ(services.boxes.size(), 2);
    EXPECT_EQ(App().ChatServerAddress, QStringLiteral("127.0.0.1"));
}

TEST_F(StartupTest, FailedDetectionIsReportedAndTheStartGoesOn) {
    // The session form hook is left unset, so the start also has to manage without it.
    StartupHooks hooks;
    bool loginShown = false;
    hooks.showLoginWindow = [&loginShown] { loginShown = true; };
    // A query that fails: it returns false and leaves a description instead of any version data.
    ASSERT_TRUE(RunStartup(hooks, [](OSVersionInfo&, OSQueryError& error) {
        error.description = QStringLiteral("kaputt");
        return false;
    }));
    EXPECT_TRUE(loginShown);
    EXPECT_EQ(App().OperatingSystemID, 0);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("OSERROR.TXT"))));
    ASSERT_FALSE(services.boxes.isEmpty());
    EXPECT_EQ(services.boxes.first().title, QStringLiteral("Fehler"));
    EXPECT_EQ(services.boxes.last().text, osQuestion(kLinux));
}

}  // namespace
