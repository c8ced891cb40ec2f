// The per-user options, the pieces they act through, and the option tree's rules.
#include "app/misc.h"
#include "app/startprograms.h"
#include "app/useroptions.h"
#include "core/filehelpers.h"
#include "mainwindow/optionstree.h"
#include "support/programfolder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Adds nothing to the base. It groups the tests that need the program folder or the collected
// message boxes; the others in this group of tests use plain TEST.
class UserOptionsTest : public ProgramFolderTest {};

TEST_F(UserOptionsTest, DefaultsAreTheDesignedStates) {
    App().CurrentNickName = QStringLiteral("Anna");
    const UserOptions options = LoadUserOptions();
    // This compares with the struct's own defaults, so a changed default would alter both sides
    // and still pass. The checks below therefore name the expected states one by one.
    EXPECT_EQ(options, UserOptions{});
    EXPECT_TRUE(options.Login.SaveNickname);
    EXPECT_TRUE(options.Login.SavePassword);
    EXPECT_TRUE(options.Debug.LogLoginErrors);
    EXPECT_FALSE(options.Login.AutoLogin || options.Debug.CompleteDebugLog ||
                 options.Debug.EnableDebugConsole || options.Start.AutoStartWithWindows ||
                 options.Start.AutoStartWhenOnline || options.Start.CheckForUpdates);
}

TEST_F(UserOptionsTest, StoredPerUser) {
    // The values move away from the defaults in both directions, for example AutoLogin to on and
    // SavePassword to off, so a setting lost on the way shows up as its default.
    UserOptions anna;
    anna.Login.AutoLogin = true;
    anna.Login.SavePassword = false;
    anna.Debug.CompleteDebugLog = true;
    anna.Start.AutoStartWhenOnline = true;
    anna.Login.Reconnect = false;
    anna.Chat.Notify = false;
    anna.Chat.SpellCheck = true;
    anna.Dialogs.DialogTextLogs = true;
    // The second path contains a space, so the list has to keep each entry whole.
    anna.Start.RunOnStart = {QStringLiteral("/usr/bin/xclock"), QStringLiteral("/opt/a b/tool")};
    SaveUserOptions(anna, QStringLiteral("Anna"));
    EXPECT_EQ(LoadUserOptions(QStringLiteral("Anna")), anna);
    EXPECT_EQ(LoadUserOptions(QStringLiteral("ANNA")), anna);  // store names ignore case
    // Code that acts on one page reads that page alone, and the same values.
    const QString nick = QStringLiteral("Anna");
    EXPECT_EQ(LoadStartOptions(nick), anna.Start);
    EXPECT_EQ(LoadLoginOptions(nick), anna.Login);
    EXPECT_EQ(LoadDebugOptions(nick), anna.Debug);
    EXPECT_EQ(LoadChatOptions(nick), anna.Chat);
    EXPECT_EQ(LoadDialogOptions(nick), anna.Dialogs);
    // Nothing was saved for this name, so Anna's values must not show through.
    EXPECT_EQ(LoadUserOptions(QStringLiteral("Bert")), UserOptions{});

    anna.Start.RunOnStart = {QStringLiteral("/bin/true")};  // a shorter list drops the rest
    SaveUserOptions(anna, QStringLiteral("Anna"));
    // Two programs were stored before. If saving replaced only the first, "/opt/a b/tool" would
    // come back as a second entry.
    EXPECT_EQ(LoadUserOptions(QStringLiteral("Anna")).Start.RunOnStart, anna.Start.RunOnStart);

    // Without any nickname nothing is written and the defaults are read.
    SaveUserOptions(anna);
    // The options passed in differ from the defaults, so anything written under an empty name
    // would be noticed here.
    EXPECT_EQ(LoadUserOptions(), UserOptions{});
}

TEST(ProtocolLogLine, SecretsAreMasked) {
    struct Case {
        const char* line;
        bool sent;
        const char* logged;
    };
    // The first character and the direction together decide whether a line is masked. The mask is
    // eight stars whatever it hides: "geheim" has six characters and "4711#12" has seven, so the
    // log does not give the length away. An empty line has no first character and yields just the
    // prefix.
    const Case cases[] = {
        {")geheim", true, "SND )********"},
        {">4711#12", true, "SND >********"},
        {"]Anna", true, "SND ]Anna"},
        {"dABCDEF", false, "REC d********"},
        {"@1000", false, "REC @1000"},
        {")Raum", false, "REC )Raum"},  // a received ")" is no password
        {"", true, "SND "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ProtocolLogLine(QString::fromLatin1(c.line), c.sent), QLatin1String(c.logged));
    }
}

TEST(DesktopExec, QuotesWhatTheDesktopWouldSplit) {
    struct Case {
        const char* path;
        const char* exec;
    };
    // The value is unescaped twice, first as a desktop file string and then as a quoted argument,
    // so a dollar sign or quote inside quotes needs two backslashes in the file, written as four
    // in these literals. A percent sign would start a field code and is doubled, which alone needs
    // no quotes. A relative path or one with a line break has no valid form and gives an empty
    // result.
    const Case cases[] = {
        {"/usr/bin/velmoraqx", "/usr/bin/velmoraqx"},
        {"/opt/Velmora QX/velmoraqx", "\"/opt/Velmora QX/velmoraqx\""},
        {"/opt/$HOME/x", "\"/opt/\\\\$HOME/x\""},
        {"/opt/a\"b/x", "\"/opt/a\\\\\"b/x\""},
        {"/opt/100%/x", "/opt/100%%/x"},
        {"relative/velmoraqx", ""},
        {"/opt/a\nb/x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DesktopExecValue(QString::fromLatin1(c.path)), QLatin1String(c.exec));
    }
}

TEST(Autostart, EntryWrittenAndRemoved) {
    QTemporaryDir config;
    // The configuration folder is redirected to a temporary directory, so the test leaves the
    // user's own autostart entries alone. The old value is kept to be put back at the end.
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    EXPECT_EQ(AutostartEntryPath(), config.path() + QStringLiteral("/autostart/velmoraqx.desktop"));
    // The temporary directory starts out empty, so switching on also has to create the autostart
    // folder.
    ASSERT_TRUE(SetAutostartEntry(true, QStringLiteral("/opt/Velmora QX/velmoraqx")));
    const QByteArray entry = readBytes(AutostartEntryPath());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    // The line feeds on both sides make this match a whole line, not part of a longer one.
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/Velmora QX/velmoraqx\"\n"));
    // Removal needs no program path, so an empty one is accepted here.
    ASSERT_TRUE(SetAutostartEntry(false, QString()));
    EXPECT_FALSE(QFileInfo::exists(AutostartEntryPath()));
    EXPECT_TRUE(SetAutostartEntry(false, QString()));  // nothing to remove is fine

    QString error;
    // A bare name is not an absolute path, so there is no Exec value to write and the call fails
    // with a message.
    EXPECT_FALSE(SetAutostartEntry(true, QStringLiteral("velmoraqx"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Autostart")));
    // A file where the folder should be: the entry cannot be written.
    ASSERT_TRUE(QDir(config.path() + QStringLiteral("/autostart")).removeRecursively());
    ASSERT_TRUE(writeBytes(config.path() + QStringLiteral("/autostart"), "x"));
    EXPECT_FALSE(SetAutostartEntry(true, QStringLiteral("/usr/bin/velmoraqx"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("nicht geschrieben")));
    qputenv("XDG_CONFIG_HOME", before);
}

TEST_F(UserOptionsTest, ProgramsStartWithoutAShellAndFailuresAreReported) {
    // Written as plain data without execute permission: the file exists but cannot be run, which
    // is a different failure from a missing one.
    const QString script = path(QStringLiteral("not-executable.sh"));
    ASSERT_TRUE(writeBytes(script, "#!/bin/sh\n"));
    QStringList started;
    StartRunOnStartPrograms({QStringLiteral("/bin/true"), QStringLiteral("/missing/prog"), script,
                             QStringLiteral("/bin/false")},
                            [&started](const QString& program) {
                                // Stands in for the real launcher. It records what it is asked to
                                // start and reports failure for one program, so nothing is really
                                // run in this part.
                                started << program;
                                return program != QLatin1String("/bin/false");
                            });
    // The missing program and the script are sorted out before the launcher is called, and neither
    // stops the entries after it.
    EXPECT_EQ(started, (QStringList{QStringLiteral("/bin/true"), QStringLiteral("/bin/false")}));
    // One box for each of the three failures, in the order of the list; "/bin/true" succeeds
    // silently.
    ASSERT_EQ(services.boxes.size(), 3);
    EXPECT_TRUE(services.boxes.at(0).text.contains(QStringLiteral("/missing/prog")));
    EXPECT_TRUE(services.boxes.at(1).text.contains(QStringLiteral("kein ausführbares")));
    EXPECT_TRUE(services.boxes.at(2).text.contains(QStringLiteral("/bin/false")));
    for (const auto& box : services.boxes) {
        EXPECT_EQ(box.icon, IPlatformServices::Icon::Warning);
    }
    // The real launcher: a program path with shell characters is one program, not a command.
    EXPECT_FALSE(LaunchDetached(QStringLiteral("/bin/true; touch ") + path(QStringLiteral("x"))));
    // A shell would have split the text at the semicolon and let touch create this file.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x"))));
    // The counterpart to the refusal above: a plain path does start, so the launcher does not
    // simply fail each time.
    EXPECT_TRUE(LaunchDetached(QStringLiteral("/bin/true")));
}

TEST(OptionTree, NodesInTheirOrder) {
    const QList<OptionNode>& nodes = OptionTreeNodes();
    ASSERT_EQ(nodes.size(), 33);
    // An unknown key gives an empty node, so a missing entry fails its comparison instead of
    // ending the test early.
    const auto at = [&nodes](const char* key) {
        for (const OptionNode& n : nodes) {
            if (n.key == QLatin1String(key)) return n;
        }
        return OptionNode{};
    };
    EXPECT_EQ(nodes.first().key, QStringLiteral("general"));
    EXPECT_EQ(nodes.at(1).key, QStringLiteral("general:start"));
    EXPECT_EQ(nodes.last().key, QStringLiteral("mp3:playlist"));
    EXPECT_EQ(at("general").image, QStringLiteral("ordner-zu"));
    EXPECT_EQ(at("general").selectedImage, QStringLiteral("ordner-auf"));
    EXPECT_EQ(at("general:login").image, QStringLiteral("connection"));
    EXPECT_EQ(at("general:login").selectedImage, QStringLiteral("connection"));
    EXPECT_EQ(at("chat:log").selectedImage, QStringLiteral("note-text"));
    EXPECT_EQ(at("dias:prefs").selectedImage, QStringLiteral("sprechblase-rot"));
    EXPECT_EQ(at("script:editor").selectedImage, QStringLiteral("script-gelb"));
    EXPECT_EQ(at("mp3:pref").text, QStringLiteral("Einstellungen"));  // "pref", not "prefs"
    EXPECT_TRUE(at("mp3:prefs").key.isEmpty());
    EXPECT_EQ(at("wordinfo").text, QStringLiteral("Wort-Informationen"));
    QStringList folders;
    for (const OptionNode& n : nodes) {
        // A node without a parent is a folder. Any other key must extend its parent's key, as
        // "general:start" does under "general".
        if (n.parentKey.isEmpty())
            folders << n.key;
        else
            EXPECT_TRUE(n.key.startsWith(n.parentKey + QLatin1Char(':')));
    }
    EXPECT_EQ(folders, (QStringList{"general", "chat", "dias", "browser", "script", "wordinfo",
                                    "box", "mp3"}));
}

TEST(OptionTree, PagesCaptionsAndLayout) {
    // Page 0 stands for no page of its own. The whole key has to match: "general:lang" is page 4
    // while "lang" gives 0, and "chat:log" and "dias:log" lead to different pages.
    const std::pair<const char*, int> pages[] = {
        {"general:start", 1}, {"general:login", 2},  {"general:debug", 3},  {"general:lang", 4},
        {"general", 0},       {"chat:design", 0},    {"mp3:pref", 0},       {"lang", 0},
        {"chat:autojoin", 5}, {"chat:highlight", 6}, {"chat:korrektur", 7}, {"chat:log", 8},
        {"dias:log", 9},      {"dias:prefs", 0}};
    for (const auto& [key, page] : pages) {
        EXPECT_EQ(OptionPageFor(QLatin1String(key)), page) << key;
    }
    // With an empty parent text the caption has no separator.
    EXPECT_EQ(OptionPlaceholderCaption("chat", "Chat", ""), QStringLiteral("Chat"));
    EXPECT_EQ(OptionPlaceholderCaption("chat:log", "Logs", "Chat"), QStringLiteral("Chat / Logs"));

    const OptionsLayout big = OptionsLayoutFor(6000, 9300);
    // The first argument is the height. The tree gets 6000 - 530 = 5470 and the page 6000 - 595 =
    // 5405, while the page width is 9300 - 2970 = 6330.
    EXPECT_EQ(big.treeHeight, 5470);
    EXPECT_EQ(big.pageHeight, 5405);
    EXPECT_EQ(big.pageWidth, 6330);
    // A tiny window leaves the controls as they were instead of negative sizes.
    const OptionsLayout tiny = OptionsLayoutFor(550, 1000);
    // 550 - 530 still leaves 20 for the tree. The page would get 550 - 595 = -45 by 1000 - 2970 =
    // -1970, and both come back as -1, the mark for leaving a size alone.
    EXPECT_EQ(tiny.treeHeight, 20);
    EXPECT_EQ(tiny.pageHeight, -1);
    EXPECT_EQ(tiny.pageWidth, -1);
}

}  // namespace
