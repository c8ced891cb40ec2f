// The options window in the frame: tree, pages, one instance, stored options, and language
// packs applied to the frame and to itself.
#include "lang/optionspages.h"
#include "app/startprograms.h"
#include "app/useroptions.h"
#include "conversation/talkline.h"
#include "platform/qttranslations.h"
#include "core/filehelpers.h"
#include "fakewebview.h"
#include "fakewindows.h"
#include "lang/langpack.h"
#include "lang/modmlang.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/frmoptionen.h"
#include "mainwindow/langcontrols.h"
#include "mainwindow/mp3playerline.h"
#include "mainwindow/optionstree.h"
#include "platform/twips.h"
#include "protocol/clsquorvix.h"
#include "session/sessioncontext.h"
#include "support/fakechatsocket.h"
#include "support/programfolder.h"

#include "app/settings.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// VQX_PACK_SOURCES is a string literal set by the build and joined to "/" at compile time. For
// "English" the file read is English.lngsrc in that folder, decoded as UTF-8.
QString packSource(const char* name) {
    return QString::fromUtf8(
        readBytes(QStringLiteral(VQX_PACK_SOURCES "/") + QLatin1String(name) + ".lngsrc"));
}

langpack::Pack parsedPack(const char* name) {
    QString error;
    const std::optional<langpack::Pack> pack = langpack::parseSource(packSource(name), &error);
    // EXPECT instead of ASSERT, because a fatal assertion needs a function that returns void.
    // After a parse error the caller goes on with an empty pack, and its own checks fail in turn.
    EXPECT_TRUE(pack.has_value()) << name << ": " << error.toStdString();
    return pack.value_or(langpack::Pack{});
}

// Returns a pointer into `pack`, so the pack must be a named object that lives longer than the
// result, not a temporary. Null means that the pack has no section for the window; the key is
// compared with case.
const langpack::Section* sectionOf(const langpack::Pack& pack, const char* window) {
    for (const langpack::Section& s : pack.sections) {
        if (s.windowKey == QLatin1String(window)) return &s;
    }
    return nullptr;
}

// Runs the real frame and options window with a fake socket, fake web views and a temporary
// configuration folder, logged in as far as the settings go under the nickname "Anna".
class OptionsWindowTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(config.isValid());
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        // Set before the frame exists, so that autostart entries written by the options window
        // land in the temporary folder and not in the configuration of whoever runs the tests.
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        // Options are stored per nickname. The tests read them back with LoadUserOptions("Anna"),
        // so this name and theirs must agree.
        App().CurrentNickName = QStringLiteral("Anna");
        main = new frmMain(session, [](QWidget* parent, const QUrl&) -> IWebView* {
            return new FakeWebView(parent);
        });
        main->showWindow();
    }
    void TearDown() override {
        // The frame goes first, while the session it was built on and the program folder are still
        // there. The QPointer turns null if the frame is already gone, and deleting null does
        // nothing.
        delete main.data();
        qputenv("XDG_CONFIG_HOME", oldConfig);
        ProgramFolderTest::TearDown();
    }

    // Goes through the tool bar action as a user would, so a second call exercises the
    // one-instance rule and returns the window that is already open.
    frmOptionen* open() {
        main->toolAction(QStringLiteral("options"))->trigger();
        return options();
    }
    // Searches the frame's object tree, so the result is null when no options window exists.
    frmOptionen* options() const { return main->findChild<frmOptionen*>(); }
    // Needs an open window. The close is sent to the parent, the MDI sub-window around the form.
    // Deletion is only queued by then, so the queue is flushed for that event; otherwise options()
    // would still find the closed window.
    void closeOptions() {
        options()->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Counts over the MDI area, since findChild stops at the first match and could not show a
    // second window.
    int optionWindows() const {
        int n = 0;
        for (QMdiSubWindow* sub : named<QMdiArea>(main, "mdiArea")->subWindowList()) {
            n += qobject_cast<frmOptionen*>(sub->widget()) ? 1 : 0;
        }
        return n;
    }
    // Clicks a tree node by its key. A failed ASSERT leaves only this helper, not the test that
    // called it.
    void click(frmOptionen* window, const QString& key) {
        QTreeWidgetItem* item = window->node(key);
        ASSERT_NE(item, nullptr) << key.toStdString();
        QTreeWidget* tree = named<QTreeWidget>(window, "tviOptions");
        // visualItemRect() gives viewport coordinates, so the node has to be scrolled into view
        // first or the click would land outside the visible part.
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(item).center());
    }
    // Turns a pack source into the binary form and puts it in the program folder, as "English"
    // into English.lng. The options window lists and loads these files.
    void writePack(const char* name) {
        const std::optional<QByteArray> bytes = langpack::write(parsedPack(name));
        ASSERT_TRUE(bytes.has_value());
        ASSERT_TRUE(writeBytes(path(QLatin1String(name) + QStringLiteral(".lng")), *bytes));
    }
    // Picks a pack by its full file name with a real mouse click, so that the window's own handler
    // loads it. Callers open the node "general:lang" first, since the click needs the list laid
    // out on its visible page. Exactly one entry must match.
    void choose(frmOptionen* window, const QString& file) {
        const QList<QListWidgetItem*> items =
            named<QListWidget>(window, "lstLangFiles")->findItems(file, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << file.toStdString();
        QTest::mouseClick(
            named<QListWidget>(window, "lstLangFiles")->viewport(), Qt::LeftButton, {},
            named<QListWidget>(window, "lstLangFiles")->visualItemRect(items.first()).center());
    }
    // Every window name other than "frmMain" leads to the options window, which must be open or
    // the result is null. The casts give both branches of the conditional a common type.
    QWidget* windowOf(const LangControl& entry) const {
        return QLatin1String(entry.window) == QLatin1String("frmMain")
                   ? static_cast<QWidget*>(main.data())
                   : static_cast<QWidget*>(options());
    }

    QTemporaryDir config;
    QByteArray oldConfig;
    // The order of the members matters: the client takes the socket, and the session takes the
    // client and the factory. Destruction runs backwards, so the session goes before the objects
    // it was given.
    FakeChatSocket socket;
    clsQuorvix client{&socket};
    Journal journal;
    FakeFactory factory{journal};
    SessionContext session{client, &factory};
    // A shortcut to the session's own model, not a copy; tabs opened by the frame show up here.
    TaskbarModel& taskbar = session.taskbar;
    QPointer<frmMain> main;
};

TEST_F(OptionsWindowTest, TreeAsDesigned) {
    frmOptionen* window = open();
    ASSERT_NE(window, nullptr);
    QStringList keys, texts, images;
    // The iterator walks depth first, a folder before its children. The list from
    // OptionTreeNodes() has to be in the same order for the comparisons below to hold.
    for (QTreeWidgetItemIterator it(named<QTreeWidget>(window, "tviOptions")); *it; ++it) {
        keys << (*it)->data(0, Qt::UserRole).toString();
        texts << (*it)->text(0);
        // The two roles after UserRole carry the names of the normal and the selected image.
        // Joined by a slash, they are compared as one string for each node.
        images << (*it)->data(0, Qt::UserRole + 1).toString() + QLatin1Char('/') +
                      (*it)->data(0, Qt::UserRole + 2).toString();
        if ((*it)->parent()) {
            EXPECT_TRUE((*it)->parent()->isExpanded());
            // A child's key must begin with its parent's. For "chat:log" under "chat" the right
            // side is "chat" + ":" + "log"; a child hung below the wrong folder would give a
            // different key.
            EXPECT_EQ((*it)->data(0, Qt::UserRole).toString(),
                      (*it)->parent()->data(0, Qt::UserRole).toString() + QLatin1Char(':') +
                          keys.last().section(QLatin1Char(':'), 1));
        }
        EXPECT_FALSE((*it)->flags() & Qt::ItemIsEditable);
    }
    QStringList wantKeys, wantTexts, wantImages;
    for (const OptionNode& n : OptionTreeNodes()) {
        wantKeys << n.key;
        wantTexts << n.text;
        wantImages << n.image + QLatin1Char('/') + n.selectedImage;
    }
    EXPECT_EQ(keys, wantKeys);
    EXPECT_EQ(texts, wantTexts);
    EXPECT_EQ(images, wantImages);
    // Editing a label is refused.
    named<QTreeWidget>(window, "tviOptions")->editItem(window->node(QStringLiteral("chat")));
    // F2 is the usual edit key, so both the call and the keyboard are tried. An open editor would
    // appear as a QLineEdit inside the tree.
    QTest::keyClick(named<QTreeWidget>(window, "tviOptions"), Qt::Key_F2);
    EXPECT_TRUE(named<QTreeWidget>(window, "tviOptions")->findChildren<QLineEdit*>().isEmpty());
    EXPECT_EQ(window->node(QStringLiteral("chat"))->text(0), QStringLiteral("Chat"));
    EXPECT_FALSE(named<QTreeWidget>(window, "tviOptions")->accessibleName().isEmpty());
}

TEST_F(OptionsWindowTest, OpensOnThePlaceholderForAllgemein) {
    frmOptionen* window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Optionen"));
    EXPECT_EQ(window->accessibleName(), QStringLiteral("Optionen"));
    // Page 0 serves all nodes that have no options of their own; its title is that of the selected
    // node, here "Allgemein", with which the window opens.
    EXPECT_EQ(visibleOptionsPage(window), 0);
    EXPECT_EQ(optionsPage(window, 0)->title(), QStringLiteral("Allgemein"));
    EXPECT_EQ(named<QLabel>(window, "lblNoOptions")->text(),
              QStringLiteral("Zu diesem Objekt sind noch keine Optionen verfügbar"));
    EXPECT_EQ(named<QTreeWidget>(window, "tviOptions")->currentItem(),
              window->node(QStringLiteral("general")));
}

TEST_F(OptionsWindowTest, NodeClicksShowTheirPages) {
    frmOptionen* window = open();
    // Key, page and expected title. Several nodes share page 0 and differ only in the title, so
    // the title has to be checked along with the page number.
    const struct {
        const char* key;
        int page;
        const char* caption;
    } rows[] = {
        {"chat", 0, "Chat"},
        // A page without options of its own composes its caption from the folder's text.
        {"chat:design", 0, "Chat / Design"},
        {"chat:log", 8, "Chat / Logs"},
        {"dias:log", 9, "Dialoge / Logs"},
        {"chat:autojoin", 5, "Chat / Auto-Join"},
        {"chat:highlight", 6, "Chat / Highlighting"},
        {"chat:korrektur", 7, "Chat / Korrektur"},
        {"general:lang", 4, "Allgemein / Sprache"},
        {"general:start", 1, "Allgemein / Start"},
        {"general:login", 2, "Allgemein / Login"},
        {"general:debug", 3, "Allgemein / Debug"},
        {"mp3:pref", 0, "MP3-Player / Einstellungen"},
        {"wordinfo", 0, "Wort-Informationen"},
    };
    // All rows run in the same window, so a click must also hide the page of the row before. From
    // "chat" to "chat:design" page 0 stays and only its title changes.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        click(window, QLatin1String(row.key));
        EXPECT_EQ(visibleOptionsPage(window), row.page);
        EXPECT_EQ(optionsPage(window, row.page)->title(), QString::fromUtf8(row.caption));
        // Covers pages 0 to 9: the chosen page is visible and the other nine are not.
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(optionsPage(window, i)->isVisible(), i == row.page);
        }
    }
}

TEST_F(OptionsWindowTest, OneInstanceWithItsTaskBarTab) {
    frmOptionen* window = open();
    EXPECT_EQ(open(), window);
    EXPECT_EQ(optionWindows(), 1);
    // Fatal on failure, because the index is used with at() in the next lines, where -1 would be
    // out of range.
    ASSERT_GE(taskbar.indexOf(window), 0);
    EXPECT_EQ(taskbar.tabs().at(taskbar.indexOf(window)).iconKey, QStringLiteral("options"));
    EXPECT_EQ(taskbar.tabs().at(taskbar.indexOf(window)).toolTip, QStringLiteral("Optionen"));

    // click() works on a check box whose page is not showing, so no node has to be opened first.
    named<QCheckBox>(window, QStringLiteral("chkAutoLogin"))->click();
    // Leaves the window on another node before it closes. The reopened window must start at
    // "Allgemein" again: the options last, the selected node does not.
    click(window, QStringLiteral("chat"));
    const int tabsBefore = int(taskbar.tabs().size());
    closeOptions();
    EXPECT_EQ(int(taskbar.tabs().size()), tabsBefore - 1);
    // With the old form gone, the window opened next is a new object, and its ticked box must have
    // come from the stored options.
    EXPECT_EQ(options(), nullptr);

    frmOptionen* again = open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(visibleOptionsPage(again), 0);
    EXPECT_EQ(optionsPage(again, 0)->title(), QStringLiteral("Allgemein"));
    EXPECT_TRUE(named<QCheckBox>(again, QStringLiteral("chkAutoLogin"))->isChecked());  // stored
}

TEST_F(OptionsWindowTest, ChecksShowTheDesignedStatesAndAreStored) {
    frmOptionen* window = open();
    // Each row names a check box, its state for a user with nothing stored, and a function that
    // reads the matching option. A lambda without captures converts to the plain function pointer.
    const struct {
        const char* name;
        bool designed;
        bool (*stored)(const UserOptions&);
    } rows[] = {
        {"chkAutoStartWhenOnline", false,
         [](const UserOptions& o) { return o.Start.AutoStartWhenOnline; }},
        {"chkCheckForUpdates", false, [](const UserOptions& o) { return o.Start.CheckForUpdates; }},
        {"chkSaveNickname", true, [](const UserOptions& o) { return o.Login.SaveNickname; }},
        {"chkSavePassword", true, [](const UserOptions& o) { return o.Login.SavePassword; }},
        {"chkAutoLogin", false, [](const UserOptions& o) { return o.Login.AutoLogin; }},
        {"chkLogLoginErrors", true, [](const UserOptions& o) { return o.Debug.LogLoginErrors; }},
        {"chkCompleteDebuglog", false,
         [](const UserOptions& o) { return o.Debug.CompleteDebugLog; }},
        {"chkEnableDebugConsole", false,
         [](const UserOptions& o) { return o.Debug.EnableDebugConsole; }},
        {"chkAutoStartWithWindows", false,
         [](const UserOptions& o) { return o.Start.AutoStartWithWindows; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QCheckBox* box = named<QCheckBox>(window, QLatin1String(row.name));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isChecked(), row.designed);
        // The accessible name is the caption without its mnemonic mark, "&Start" becoming "Start".
        // text() returns a copy, so the box keeps its caption.
        EXPECT_EQ(box->accessibleName(), box->text().remove(QLatin1Char('&')));
        box->click();
        // Loaded afresh from the settings after each click, with no save or OK in between.
        // chkSaveNickname starts as true, so after one click false must be stored.
        EXPECT_EQ(row.stored(LoadUserOptions(QStringLiteral("Anna"))), !row.designed);
    }
    // These options do more than get stored. The loop has switched them on by now, and the log
    // flag, the console flag and the autostart entry must have followed at once, without a new
    // login.
    EXPECT_TRUE(App().CompleteDebugLog);
    EXPECT_TRUE(App().DebugConsoleEnabled);
    EXPECT_TRUE(QFileInfo::exists(AutostartEntryPath()));
    // The entry must start this very executable, with its path written the way DesktopExecValue()
    // quotes it for a desktop file.
    EXPECT_TRUE(readBytes(AutostartEntryPath())
                    .contains(DesktopExecValue(QCoreApplication::applicationFilePath()).toUtf8()));

    // The way back: switching off must clear the flags and remove the autostart file, not merely
    // store false.
    named<QCheckBox>(window, QStringLiteral("chkEnableDebugConsole"))->click();
    named<QCheckBox>(window, QStringLiteral("chkCompleteDebuglog"))->click();
    named<QCheckBox>(window, QStringLiteral("chkAutoStartWithWindows"))->click();
    EXPECT_FALSE(App().DebugConsoleEnabled);
    EXPECT_FALSE(App().CompleteDebugLog);
    EXPECT_FALSE(QFileInfo::exists(AutostartEntryPath()));
}

TEST_F(OptionsWindowTest, AutostartFailureIsShownAndNotStored) {
    // A plain file takes the name of the autostart folder, so the folder cannot be created and the
    // entry cannot be written.
    ASSERT_TRUE(writeBytes(config.path() + QStringLiteral("/autostart"), "not a folder"));
    frmOptionen* window = open();
    QCheckBox* box = named<QCheckBox>(window, QStringLiteral("chkAutoStartWithWindows"));
    box->click();
    // The tick is taken back, so that box, stored option and disk agree; one error message tells
    // the user why.
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(LoadUserOptions(QStringLiteral("Anna")).Start.AutoStartWithWindows);
    ASSERT_EQ(services.boxes.size(), 1);
    EXPECT_EQ(services.boxes.at(0).icon, IPlatformServices::Icon::Error);
}

TEST_F(OptionsWindowTest, ProgramListAddsAndRemoves) {
    frmOptionen* window = open();
    const QString script = path(QStringLiteral("plain.txt"));
    ASSERT_TRUE(writeBytes(script, "text"));
    // One answer for each of the five clicks: a program, a file that is not executable, a
    // cancelled choice (empty), the first program again, and a second program. Only the first and
    // the last may enter the list.
    QStringList answers = {QStringLiteral("/bin/true"), script, QString(),
                           QStringLiteral("/bin/true"), QStringLiteral("/bin/false")};
    // Takes the place of the file dialog, which would block the test. takeFirst() needs an answer
    // left, so the number of clicks must not exceed the number of answers.
    window->setProgramChooser([&answers] { return answers.takeFirst(); });
    for (int i = 0; i < 5; ++i) named<QPushButton>(window, "cmdAddRunOnStart")->click();
    // Read from the store, in the order in which the programs were added. The duplicate and the
    // cancelled choice leave no trace, and no message either, as the count of boxes shows.
    EXPECT_EQ(LoadUserOptions(QStringLiteral("Anna")).Start.RunOnStart,
              (QStringList{QStringLiteral("/bin/true"), QStringLiteral("/bin/false")}));
    EXPECT_EQ(named<QListWidget>(window, "lstRunOnStart")->count(), 2);
    ASSERT_EQ(services.boxes.size(), 1);  // the text file is refused with a message
    EXPECT_TRUE(services.boxes.at(0).text.contains(QStringLiteral("plain.txt")));

    // Row 0 is /bin/true, so /bin/false must be the one that remains.
    named<QListWidget>(window, "lstRunOnStart")->setCurrentRow(0);
    named<QPushButton>(window, "cmdRemoveRunOnStart")->click();
    named<QListWidget>(window, "lstRunOnStart")->setCurrentRow(-1);
    named<QPushButton>(window, "cmdRemoveRunOnStart")
        ->click();  // nothing selected: nothing happens
    EXPECT_EQ(LoadUserOptions(QStringLiteral("Anna")).Start.RunOnStart,
              QStringList{QStringLiteral("/bin/false")});
    EXPECT_EQ(named<QListWidget>(window, "lstRunOnStart")->count(), 1);
}

TEST_F(OptionsWindowTest, LanguageListHoldsOnlyPackFiles) {
    EXPECT_EQ(named<QListWidget>(open(), "lstLangFiles")->count(), 0);
    // The window has to go before the folder changes: open() would otherwise hand back the same
    // window with its old list.
    closeOptions();
    writePack("English");
    writePack("Deutsch");
    // A folder whose name ends like a pack; it must not be listed.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("x.lng"))));
    ASSERT_TRUE(writeBytes(path(QStringLiteral("notes.txt")), "x"));
    // The extension counts without regard to case, and the content is not looked at: this file
    // holds a single "x" and is listed all the same.
    ASSERT_TRUE(writeBytes(path(QStringLiteral("UPPER.LNG")), "x"));
    QStringList files;
    // open() in the loop condition triggers the action each time, which is harmless because it
    // keeps returning the one window.
    for (int i = 0; i < named<QListWidget>(open(), "lstLangFiles")->count(); ++i) {
        files << named<QListWidget>(options(), "lstLangFiles")->item(i)->text();
    }
    // The names are expected sorted, not in the order in which the files were written.
    EXPECT_EQ(files, (QStringList{"Deutsch.lng", "English.lng", "UPPER.LNG"}));
}

// Source, pack, ApplyLanguagePack: every control of the table shows the pack's texts, and the
// German pack brings back exactly the designed texts.
// The texts of the talk line's context menu (Qt draws them), without their shortcuts.
QStringList talkLineMenu() {
    // A new line and menu for each call, so the texts are those of the translation in force at
    // that moment.
    TalkLine line;
    const std::unique_ptr<QMenu> menu = line.contextMenuAt(QPoint(1, 1));
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        // Qt puts the shortcut behind a tab, so "&Undo\tCtrl+Z" gives "&Undo". The mnemonic mark
        // stays and is part of the expected texts.
        if (!action->isSeparator()) texts << action->text().section(QLatin1Char('\t'), 0, 0);
    }
    return texts;
}

TEST(QtTranslations, LanguageNamesFindTheirLocale) {
    // The name may be the language's own or the English one; case and surrounding blanks do not
    // matter. An unknown or empty name gives the C locale, which callers can tell from a real
    // language.
    const struct {
        const char* name;
        QLocale::Language language;
    } cases[] = {
        {"Deutsch", QLocale::German},    {"German", QLocale::German}, {"english", QLocale::English},
        {" Français ", QLocale::French}, {"Klingonisch", QLocale::C}, {"", QLocale::C},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocaleForLanguageName(QString::fromUtf8(c.name)).language(), c.language)
            << c.name;
    }
}

// The program speaks German, and so do the menus Qt makes for it; English needs no catalogue.
TEST(QtTranslations, TheTalkLinesMenuSpeaksTheProgramsLanguage) {
    // Fatal, since without the catalogue the German checks would fail for a reason that has
    // nothing to do with the program.
    ASSERT_TRUE(UseQtTranslations(QLocale(QLocale::German, QLocale::Germany)))
        << "Qt's German catalogue (qt6-translations-l10n) is not installed";
    const QStringList german = talkLineMenu();
    EXPECT_TRUE(german.contains(QStringLiteral("&Rückgängig"))) << german.join('|').toStdString();
    EXPECT_TRUE(german.contains(QStringLiteral("Alles auswählen")))
        << german.join('|').toStdString();
    // Also takes the German texts out of use again. The translation applies to the whole
    // application and would otherwise reach into later tests.
    ASSERT_TRUE(UseQtTranslations(QLocale(QLocale::English)));
    const QStringList english = talkLineMenu();
    EXPECT_TRUE(english.contains(QStringLiteral("&Undo"))) << english.join('|').toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("Select All"))) << english.join('|').toStdString();
}

TEST_F(OptionsWindowTest, LanguagePackRoundTrip) {
    writePack("English");
    writePack("Deutsch");
    // It has the right extension, so it is listed and can be chosen, but it cannot be read as a
    // pack.
    ASSERT_TRUE(writeBytes(path(QStringLiteral("broken.lng")), "KESTRANOSYS LANGUAGE PACK\x02"));
    frmOptionen* window = open();
    click(window, QStringLiteral("general:lang"));

    // The texts before any pack is applied, to compare with after the German one. The key is the
    // control's name alone, without its window.
    QHash<QString, std::pair<QString, QString>> designed;
    for (const LangControl& entry : LangControlTable()) {
        // Controls that cannot be found by object name bring their own lookup function; the others
        // are searched for by name below their window.
        QObject* object = entry.find ? entry.find(windowOf(entry))
                                     : windowOf(entry)->findChild<QObject*>(entry.name);
        ASSERT_NE(object, nullptr) << entry.name;
        designed[QLatin1String(entry.name)] = {LangWidgetTarget::caption(object),
                                               LangWidgetTarget::toolTip(object)};
    }
    const QString mainCaption = main->windowTitle();

    // Compares the controls with the parsed source, not with the .lng file, so an error in
    // writing, reading or applying the pack shows up here.
    const auto check = [&](const char* packName) {
        SCOPED_TRACE(packName);
        const langpack::Pack pack = parsedPack(packName);
        for (const char* windowName : {"frmMain", "frmOptionen"}) {
            const langpack::Section* section = sectionOf(pack, windowName);
            ASSERT_NE(section, nullptr);
            QWidget* target = QLatin1String(windowName) == QLatin1String("frmMain")
                                  ? static_cast<QWidget*>(main.data())
                                  : static_cast<QWidget*>(window);
            EXPECT_EQ(target->windowTitle(), section->caption);
            for (const LangControl& entry : LangControlTable()) {
                // The table holds the controls of both windows; each pass takes only those of its
                // own.
                if (QLatin1String(entry.window) != QLatin1String(windowName)) continue;
                const langpack::Control* c = nullptr;
                for (const langpack::Control& candidate : section->controls) {
                    if (candidate.lookupName() == QLatin1String(entry.name)) c = &candidate;
                }
                // Every control of the table must be present in both pack sources, so adding one
                // to the table means adding it to the packs.
                ASSERT_NE(c, nullptr) << "missing in the pack source: " << entry.name;
                QObject* object =
                    FindLangControl(target, QLatin1String(windowName), QLatin1String(entry.name));
                // fraOptions(0) is left out because page 0 takes its title from the selected tree
                // node, not directly from the pack.
                if (entry.properties & LangControl::Caption &&
                    QLatin1String(entry.name) != QLatin1String("fraOptions(0)")) {
                    EXPECT_EQ(LangWidgetTarget::caption(object), c->caption) << entry.name;
                }
                // Only tool tips that the pack fills are compared; an empty one makes no demand on
                // the control.
                if (entry.properties & LangControl::ToolTip && !c->toolTip.isEmpty()) {
                    EXPECT_EQ(LangWidgetTarget::toolTip(object), c->toolTip) << entry.name;
                }
            }
        }
    };

    // Starts from German Qt texts, so that the "&Undo" found below can come only from choosing the
    // English pack.
    UseQtTranslations(QLocale(QLocale::German, QLocale::Germany));
    choose(window, QStringLiteral("English.lng"));
    check("English");
    EXPECT_TRUE(talkLineMenu().contains(QStringLiteral("&Undo"))) << "Qt's texts follow the pack";
    // The longer texts fit the bar: none falls into its overflow menu.
    EXPECT_GE(named<QToolBar>(main, "tbaMain")->width(),
              named<QToolBar>(main, "tbaMain")->sizeHint().width());
    EXPECT_EQ(named<QLabel>(window, "lblLang")->text(), QStringLiteral("English"));
    EXPECT_EQ(named<QLabel>(window, "lblLangAutor")->text(), QStringLiteral("The VelmoraQX team"));
    // Texts derived from the pack must follow too: the tree node, the page title composed from
    // folder and node, and the tool tip of the window's tab.
    EXPECT_EQ(window->node(QStringLiteral("general:lang"))->text(0), QStringLiteral("Language"));
    EXPECT_EQ(optionsPage(window, 4)->accessibleName(), QStringLiteral("General / Language"));
    EXPECT_EQ(taskbar.tabs().at(taskbar.indexOf(window)).toolTip, QStringLiteral("Options"));
    EXPECT_EQ(App().CurrentLangFile, path(QStringLiteral("English.lng")));

    // Not a pack: nothing changes, the labels keep the earlier pack's name.
    choose(window, QStringLiteral("broken.lng"));
    // The file that could not be read leaves both windows in English, and not half changed.
    EXPECT_EQ(named<QLabel>(window, "lblLang")->text(), QStringLiteral("English"));
    EXPECT_EQ(main->toolAction(QStringLiteral("channels"))->text(), QStringLiteral("Rooms"));

    // Applied on top of English, so a text the German pack does not set would stay English and be
    // caught by the comparison with the designed texts.
    choose(window, QStringLiteral("Deutsch.lng"));
    check("Deutsch");
    EXPECT_TRUE(talkLineMenu().contains(QStringLiteral("&Rückgängig")));
    // Puts Qt's own texts back to English for the tests that follow; the chosen pack and its
    // labels are not affected.
    UseQtTranslations(QLocale(QLocale::English));
    EXPECT_EQ(named<QLabel>(window, "lblLang")->text(), QStringLiteral("Deutsch"));
    EXPECT_EQ(main->windowTitle(), mainCaption);
    // The language's name and author are the pack's, not designed texts.
    const QStringList packOwn = {QStringLiteral("lblLang"), QStringLiteral("lblLangAutor")};
    for (const LangControl& entry : LangControlTable()) {
        if (QLatin1String(entry.name) == QLatin1String("fraOptions(0)")) continue;
        QObject* object = FindLangControl(windowOf(entry), QLatin1String(entry.window),
                                          QLatin1String(entry.name));
        if (!packOwn.contains(QLatin1String(entry.name))) {
            EXPECT_EQ(LangWidgetTarget::caption(object), designed[QLatin1String(entry.name)].first)
                << entry.name;
        }
        // The two language labels are excused only from the caption check; their tool tips must
        // return to the designed ones like all others.
        EXPECT_EQ(LangWidgetTarget::toolTip(object), designed[QLatin1String(entry.name)].second)
            << entry.name;
    }
    for (const OptionNode& n : OptionTreeNodes()) {
        EXPECT_EQ(window->node(n.key)->text(0), n.text);
    }
}

// Controls a pack reaches beyond the tool bar and the panels: the MP3 player's label and the
// language labels, whose caption gives way to the pack's language name and author.
TEST_F(OptionsWindowTest, PackReachesThePlayerLabelAndTheLanguageLabels) {
    // Built by hand rather than parsed, with only a few controls. It still goes through write()
    // and a file, so it takes the same way into the program as a real pack.
    langpack::Pack pack;
    langpack::Section mainSection{QStringLiteral("frmMain"), QStringLiteral("Frame"), {}, {}};
    mainSection.controls << langpack::Control{QStringLiteral("lblPlayerInfo"), false, 0,
                                              QStringLiteral("Player is off, click the speaker"),
                                              QStringLiteral("Music")};
    // Has a tool tip but no caption. The control is the frame's status panel, where the tip is
    // looked for below.
    mainSection.controls << langpack::Control{QStringLiteral("picAni"), false, 0, QString(),
                                              QStringLiteral("Load")};
    langpack::Section optionSection{
        QStringLiteral("frmOptionen"), QStringLiteral("Options"), {}, {}};
    // The text "caption" is there to be overruled: the labels must show "Klingon" and "Worf" from
    // the section's strings, while their tool tips are taken from the control entries.
    optionSection.controls << langpack::Control{QStringLiteral("lblLang"), false, 0,
                                                QStringLiteral("caption"),
                                                QStringLiteral("The language of the pack")};
    optionSection.controls << langpack::Control{QStringLiteral("lblLangAutor"), false, 0,
                                                QStringLiteral("caption"),
                                                QStringLiteral("Who wrote it")};
    optionSection.strings << std::pair{QStringLiteral("LanguageName"), QStringLiteral("Klingon")};
    optionSection.strings << std::pair{QStringLiteral("LanguageAutor"), QStringLiteral("Worf")};
    pack.sections << mainSection << optionSection;
    const std::optional<QByteArray> bytes = langpack::write(pack);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_TRUE(writeBytes(path(QStringLiteral("Klingon.lng")), *bytes));

    frmOptionen* window = open();
    click(window, QStringLiteral("general:lang"));
    choose(window, QStringLiteral("Klingon.lng"));
    QLabel* player = main->playerLine()->label();
    EXPECT_EQ(player->text(), QStringLiteral("Player is off, click the speaker"));
    EXPECT_EQ(player->toolTip(), QStringLiteral("Music"));
    EXPECT_GE(player->width(), player->sizeHint().width()) << "the longer caption shows whole";
    EXPECT_EQ(main->statusPanel()->toolTip(), QStringLiteral("Load"));
    EXPECT_EQ(named<QLabel>(window, "lblLang")->text(), QStringLiteral("Klingon"));
    EXPECT_EQ(named<QLabel>(window, "lblLang")->toolTip(),
              QStringLiteral("The language of the pack"));
    EXPECT_EQ(named<QLabel>(window, "lblLangAutor")->text(), QStringLiteral("Worf"));
    EXPECT_EQ(named<QLabel>(window, "lblLangAutor")->toolTip(), QStringLiteral("Who wrote it"));
}

// A pack larger than any real one is refused with a message and changes nothing; a pack of
// many entries lays the frame out once, not once per entry.
TEST_F(OptionsWindowTest, OversizedPackIsRefusedAndAPackLaysTheFrameOutOnce) {
    writePack("English");
    std::optional<QByteArray> huge = langpack::write(parsedPack("English"));
    ASSERT_TRUE(huge.has_value());
    // The appended bytes alone reach the limit, so together with the valid pack in front the file
    // is over it by that pack's length.
    huge->append(QByteArray(kMaxLanguagePackBytes, 'x'));  // readable, but far too large
    ASSERT_TRUE(writeBytes(path(QStringLiteral("Riesig.lng")), *huge));
    frmOptionen* window = open();
    click(window, QStringLiteral("general:lang"));
    const QString caption = main->windowTitle();
    // Drops earlier messages, so that the one box counted next belongs to the choice of the large
    // file.
    services.boxes.clear();

    choose(window, QStringLiteral("Riesig.lng"));
    ASSERT_EQ(services.boxes.size(), 1);
    EXPECT_EQ(services.boxes.at(0).text,
              QStringLiteral("Die Sprachdatei \"Riesig.lng\" ist größer als 1 MB und wurde nicht "
                             "geladen."));
    EXPECT_EQ(services.boxes.at(0).icon, IPlatformServices::Icon::Warning);
    EXPECT_EQ(main->windowTitle(), caption);
    EXPECT_EQ(main->toolAction(QStringLiteral("channels"))->text(), QStringLiteral("Räume"));
    // No pack was loaded before, so an empty label and an empty CurrentLangFile show that the
    // refused one was not recorded as the current language either.
    EXPECT_TRUE(named<QLabel>(window, "lblLang")->text().isEmpty());
    EXPECT_TRUE(App().CurrentLangFile.isEmpty());
    LangWidgetTarget mainTexts(main, QStringLiteral("frmMain"));
    // Called directly, without the options window: the limit is also kept by the function that
    // applies a pack.
    EXPECT_FALSE(ApplyLanguagePack(mainTexts, path(QStringLiteral("Riesig.lng")), QString()));

    // Adds one for each resize event, as the comparison converts to 0 or 1. Returning false passes
    // the event on, so the frame still lays itself out normally.
    struct ResizeCounter : QObject {
        int resizes = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            resizes += event->type() == QEvent::Resize;
            return false;
        }
    } counter;
    // Installed on the frame alone, and only while the pack is chosen, so resizes of child widgets
    // or from later steps are not counted.
    main->installEventFilter(&counter);
    choose(window, QStringLiteral("English.lng"));
    main->removeEventFilter(&counter);
    EXPECT_EQ(main->toolAction(QStringLiteral("channels"))->text(), QStringLiteral("Rooms"));
    EXPECT_EQ(counter.resizes, 1) << "eight new tool-bar captions, one layout";
    EXPECT_GE(named<QToolBar>(main, "tbaMain")->width(),
              named<QToolBar>(main, "tbaMain")->sizeHint().width());
}

TEST_F(OptionsWindowTest, EveryControlHasItsAccessibleName) {
    frmOptionen* window = open();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Buttons, group boxes and item views need a name. Views that sit directly inside another
        // view, or have no parent, are skipped as parts of a larger control.
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w) ||
            (qobject_cast<QAbstractItemView*>(w) && w->parentWidget() != nullptr &&
             !qobject_cast<QAbstractItemView*>(w->parentWidget()))) {
            EXPECT_FALSE(w->accessibleName().isEmpty())
                << w->metaObject()->className() << " " << w->objectName().toStdString();
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label is read out as what it shows, so its accessible name must be equal to its
            // text, empty labels included.
            EXPECT_EQ(label->accessibleName(), label->text()) << label->objectName().toStdString();
        }
    }
}

TEST_F(OptionsWindowTest, ResizingFollowsTheOuterSize) {
    frmOptionen* window = open();
    QWidget* outer = window->parentWidget();
    outer->resize(700, 420);
    // Lets the resize reach the window before its children are measured.
    QCoreApplication::processEvents();
    // The layout function takes the height first and works in twips, 15 to the pixel: 420 pixels
    // are 6300, 700 are 10500. The size is read back from the window, so the check also holds if
    // it did not take exactly the size asked for.
    const OptionsLayout layout = OptionsLayoutFor(outer->height() * 15, outer->width() * 15);
    EXPECT_EQ(named<QTreeWidget>(window, "tviOptions")->height(),
              twips::toPixels(layout.treeHeight));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(optionsPage(window, i)->height(), twips::toPixels(layout.pageHeight));
        EXPECT_EQ(optionsPage(window, i)->width(), twips::toPixels(layout.pageWidth));
    }
}

}  // namespace

#include <QPlainTextEdit>

namespace {

TEST_F(OptionsWindowTest, FeaturePagesStoreWhatTheFeaturesRead) {
    frmOptionen* window = open();
    click(window, QStringLiteral("chat:autojoin"));
    auto* rooms = window->findChild<QPlainTextEdit*>(QStringLiteral("txtAutoJoin"));
    ASSERT_NE(rooms, nullptr);
    // The keys go to the field as typed input, and the setting is read right after. It must be
    // stored while typing, without leaving the field or closing the window.
    rooms->setFocus();
    QTest::keyClicks(rooms, QStringLiteral("Lobby"));
    EXPECT_EQ(GetUserSetting(QStringLiteral("Options"), QStringLiteral("AutoJoin"), QString()),
              QStringLiteral("Lobby"));

    click(window, QStringLiteral("chat:highlight"));
    auto* words = window->findChild<QPlainTextEdit*>(QStringLiteral("txtHighlightWords"));
    ASSERT_NE(words, nullptr);
    // With nothing stored, the field shows the default "%me%", and the notify box below starts
    // ticked.
    EXPECT_EQ(words->toPlainText(), QStringLiteral("%me%"));
    QCheckBox* notify = named<QCheckBox>(window, QStringLiteral("chkNotify"));
    ASSERT_NE(notify, nullptr);
    EXPECT_TRUE(notify->isChecked());
    notify->click();
    // Check boxes are stored as the words "True" and "False", not as 1 and 0; whatever reads these
    // settings depends on that spelling.
    EXPECT_EQ(GetUserSetting(QStringLiteral("Options"), QStringLiteral("Notify"), QString()),
              QStringLiteral("False"));

    click(window, QStringLiteral("chat:log"));
    QCheckBox* logs = named<QCheckBox>(window, QStringLiteral("chkTextLogs"));
    ASSERT_NE(logs, nullptr);
    // Text logs start switched off, so this box covers the other direction: one click must store
    // "True".
    EXPECT_FALSE(logs->isChecked());
    logs->click();
    EXPECT_EQ(GetUserSetting(QStringLiteral("Options"), QStringLiteral("TextLogs"), QString()),
              QStringLiteral("True"));

    click(window, QStringLiteral("general:login"));
    QCheckBox* reconnect = named<QCheckBox>(window, QStringLiteral("chkReconnect"));
    ASSERT_NE(reconnect, nullptr);
    // Only the default is checked here: reconnecting is on for a user who has stored nothing.
    EXPECT_TRUE(reconnect->isChecked());
}

}  // namespace
