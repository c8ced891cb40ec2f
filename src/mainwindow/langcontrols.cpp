/*
 * Connects the control names used in language packs with live Qt objects and writes captions and
 * tool tips to them. LangControlTable gives each name its window section, the properties a pack
 * may set and, for the main window, a function that finds the object; the options window's entries
 * have none and are found by object name. LangWidgetTarget looks up the entries of one window
 * through findWith and passes over names or properties the table does not list. A changed tool-bar
 * button only marks its bar, so langApplied must be called at the end of a pack to fit the width.
 */
#include "mainwindow/langcontrols.h"

#include "mainwindow/frmmain.h"
#include "mainwindow/mp3playerline.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QResizeEvent>
#include <QToolBar>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>

namespace {

// Null for any window that is not a frmMain, and for null itself. The finders below build on this,
// so a main-window entry asked for on another window yields no control instead of a bad cast.
frmMain* mainOf(QWidget* window) {
    return qobject_cast<frmMain*>(window);
}

// The n-th entry of a menu, separators not counted.
QAction* menuEntry(QMenu* menu, int n) {
    // A separator stops the test before n-- runs, so it uses up no number. For the entries A,
    // separator, B and n = 1, A lowers n to 0, the separator is skipped and B is returned.
    // Visibility is not looked at, so a hidden entry keeps its number and those behind it do not
    // shift.
    if (!menu) return nullptr;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && n-- == 0) return action;
    }
    return nullptr;
}

QMenu* menuBarMenu(QWidget* window, int n) {
    frmMain* main = mainOf(window);
    // Only the upper end is checked, so n must not be negative. The result can still be null when
    // the entry at that place is a plain action without a menu.
    if (!main || n >= main->menuBar()->actions().size()) return nullptr;
    return main->menuBar()->actions().at(n)->menu();
}

QObject* tool(QWidget* window, const char* key) {
    frmMain* main = mainOf(window);
    return main ? main->toolAction(QLatin1String(key)) : nullptr;
}

QObject* userEntry(QWidget* window, int n) {
    frmMain* main = mainOf(window);
    return main ? menuEntry(main->userMenu(), n) : nullptr;
}

// The levels sit in the sub-menu of the third user entry, the one the table calls "mnuUserOp". The
// entry arrives as a QObject and has to be cast back to reach its menu; without a sub-menu,
// menuEntry receives null and answers null.
QObject* opLevel(QWidget* window, int level) {
    QAction* op = qobject_cast<QAction*>(userEntry(window, 2));
    return op ? menuEntry(op->menu(), level) : nullptr;
}

QObject* channelEntry(QWidget* window, int n) {
    frmMain* main = mainOf(window);
    return main ? menuEntry(main->channelMenu(), n) : nullptr;
}

// Removes the mnemonic marks, so that accessible names read "Entfernen" where the caption is
// "&Entfernen".
QString plain(QString text) {
    return text.remove(QLatin1Char('&'));
}

// expr is written in terms of the lambda's parameter w and is evaluated only after mainOf(w) has
// succeeded, so it may use mainOf(w) without a check of its own. Pointers further along the
// expression, such as the menu or the player line, are not tested and must exist. The cast gives
// the differing widget and action pointers one common return type.
#define MAIN(expr) \
    [](QWidget* w) -> QObject* { return mainOf(w) ? static_cast<QObject*>(expr) : nullptr; }
// The key or number becomes part of the lambda's body, so these lambdas capture nothing. Each use
// makes a separate function for one table row.
#define TOOL(key) [](QWidget* w) -> QObject* { return tool(w, key); }
#define USER(n) [](QWidget* w) -> QObject* { return userEntry(w, n); }
#define LEVEL(n) [](QWidget* w) -> QObject* { return opLevel(w, n); }
#define CHANNEL(n) [](QWidget* w) -> QObject* { return channelEntry(w, n); }

// Short forms to keep the table rows readable. They are combined with | and tested with & in
// findWith, so the two must be different bits.
constexpr int C = LangControl::Caption;
constexpr int T = LangControl::ToolTip;

}  // namespace

// The names a language pack can use. The window caption is each section's own caption. A
// pack entry sets the caption and then the tool tip; a property marked absent here is passed
// over. Names follow the designed form names; the tool-bar buttons are addressed like the
// elements of an array, 1 to 8 in their order. Option tree node texts are taken from the
// options window's string table, keyed by the node key ("general", "general:start").
//
// The channel menu's entry "Informationen über ausgewähltes Wort" is not listed: the
// channel window writes its caption each time it pops the menu up. The panel button's caption
// ("<<" / ">>") is its state and is not listed either.
const QList<LangControl>& LangControlTable() {
    // Built once, at the first call, and shared from then on. The numbers in USER, LEVEL and
    // CHANNEL are positions in the finished menus: inserting or moving an entry there, separators
    // aside, makes a pack caption the wrong entry until the numbers here are changed too.
    static const QList<LangControl> table = {
        // frmMain: tool bar, menus, friends and log panel.
        {"frmMain", "tbaMain(1)", C | T, "tool-bar button Räume", TOOL("channels")},
        {"frmMain", "tbaMain(2)", C | T, "tool-bar button User", TOOL("users")},
        {"frmMain", "tbaMain(3)", C | T, "tool-bar button Away", TOOL("away")},
        {"frmMain", "tbaMain(4)", C | T, "tool-bar button Foren", TOOL("board")},
        {"frmMain", "tbaMain(5)", C | T, "tool-bar button Mail", TOOL("mail")},
        {"frmMain", "tbaMain(6)", C | T, "tool-bar button Browser", TOOL("browser")},
        {"frmMain", "tbaMain(7)", C | T, "tool-bar button Optionen", TOOL("options")},
        {"frmMain", "tbaMain(8)", C | T, "tool-bar button Logout", TOOL("logout")},
        {"frmMain", "mnuFile", C, "menu &Datei",
         [](QWidget* w) -> QObject* {
             // The title of a menu belongs to its menuAction(), which is the object to caption.
             // The null test is needed because the lookup fails on a window that is not the main
             // window.
             QMenu* m = menuBarMenu(w, 0);
             return m ? m->menuAction() : nullptr;
         }},
        {"frmMain", "mnuFileExit", C, "menu entry &Beenden",
         [](QWidget* w) -> QObject* { return menuEntry(menuBarMenu(w, 0), 0); }},
        {"frmMain", "mnuHelp", C, "menu ?",
         [](QWidget* w) -> QObject* {
             // The help menu is addressed as the second one in the menu bar, so its position there
             // must stay the same.
             QMenu* m = menuBarMenu(w, 1);
             return m ? m->menuAction() : nullptr;
         }},
        {"frmMain", "mnuHelpInfo", C, "menu entry &Info",
         [](QWidget* w) -> QObject* { return menuEntry(menuBarMenu(w, 1), 0); }},
        {"frmMain", "mnuUser", C, "pop-up menu Benutzer",
         MAIN(mainOf(w)->userMenu()->menuAction())},
        {"frmMain", "mnuUserDialog", C, "&Dialog starten", USER(0)},
        {"frmMain", "mnuUserWhois", C, "&Whois/Profil", USER(1)},
        {"frmMain", "mnuUserOp", C, "sub-menu Op", USER(2)},
        {"frmMain", "mnuUserLevel(0)", C, "Op-Level 0 (deop)", LEVEL(0)},
        {"frmMain", "mnuUserLevel(1)", C, "Op-Level 1 (temporär)", LEVEL(1)},
        {"frmMain", "mnuUserLevel(2)", C, "Op-Level 2 (permanent)", LEVEL(2)},
        {"frmMain", "mnuUserLevel(3)", C, "Op-Level 3 (permanent)", LEVEL(3)},
        {"frmMain", "mnuUserLevel(4)", C, "Op-Level 4 (permanent)", LEVEL(4)},
        {"frmMain", "mnuUserLevel(5)", C, "Op-Level 5 (permanent)", LEVEL(5)},
        {"frmMain", "mnuUserLevel(6)", C, "Op-Level 6 (permanent)", LEVEL(6)},
        {"frmMain", "mnuUserLevel(7)", C, "Op-Level 7 (permanent)", LEVEL(7)},
        {"frmMain", "mnuUserLevel(8)", C, "Op-Level 8 (Raumadmin)", LEVEL(8)},
        {"frmMain", "mnuUserKick", C, "Kick", USER(3)},
        {"frmMain", "mnuUserBan", C, "Ban", USER(4)},
        {"frmMain", "mnuUserKickban", C, "Kickban", USER(5)},
        {"frmMain", "mnuUserMute", C, "Mute", USER(6)},
        {"frmMain", "mnuUserDemute", C, "Demute", USER(7)},
        {"frmMain", "mnuUserSrvKick", C, "SrvKick (vorsicht!)", USER(8)},
        {"frmMain", "mnuUserBrutalSrvKick", C, "Brutaler SrvKick (vorsicht!)", USER(9)},
        {"frmMain", "mnuChannel", C, "pop-up menu Channel",
         MAIN(mainOf(w)->channelMenu()->menuAction())},
        {"frmMain", "mnuChannelLeave", C, "Verlassen", CHANNEL(0)},
        {"frmMain", "mnuChannelTopic", C, "Thema/Homepage", CHANNEL(1)},
        {"frmMain", "mnuChannelBanlist", C, "Banlist", CHANNEL(2)},
        {"frmMain", "lblFriends", C | T, "panel heading Freunde", MAIN(mainOf(w)->friendsLabel())},
        {"frmMain", "lstFriends", T, "friends list", MAIN(mainOf(w)->friendsList())},
        {"frmMain", "txtFriend", T, "friend name box", MAIN(mainOf(w)->friendBox())},
        {"frmMain", "cmdAddFriend", C | T, "button +", MAIN(mainOf(w)->addFriendButton())},
        {"frmMain", "cmdRemoveFriend", C | T, "button -", MAIN(mainOf(w)->removeFriendButton())},
        {"frmMain", "lblLog", C | T, "panel heading Log", MAIN(mainOf(w)->logLabel())},
        {"frmMain", "lstLog", T, "session log list", MAIN(mainOf(w)->logList())},
        {"frmMain", "cmdResize", T, "panel button << / >>", MAIN(mainOf(w)->panelButton())},
        // The MP3 player line, the status panel and the task bar.
        {"frmMain", "lblPlayerInfo", C | T, "MP3 player label",
         MAIN(mainOf(w)->playerLine()->label())},
        {"frmMain", "imgPlayerOff", T, "silent speaker",
         MAIN(mainOf(w)->playerLine()->speakerOff())},
        {"frmMain", "imgPlayerOn", T, "sounding speaker",
         MAIN(mainOf(w)->playerLine()->speakerOn())},
        {"frmMain", "picAni", T, "status panel", MAIN(mainOf(w)->statusPanel())},
        {"frmMain", "tstTaskbar", T, "task bar", MAIN(mainOf(w)->taskBar())},

        // frmOptionen: the tree, the pages (frame array fraOptions) and their controls.
        {"frmOptionen", "tviOptions", T, "option tree", nullptr},
        {"frmOptionen", "fraOptions(0)", C | T, "placeholder page (caption set on each click)",
         nullptr},
        {"frmOptionen", "lblNoOptions", C | T, "placeholder text", nullptr},
        {"frmOptionen", "fraOptions(1)", C | T, "page Allgemein / Start", nullptr},
        {"frmOptionen", "chkAutoStartWithWindows", C | T, "check box", nullptr},
        {"frmOptionen", "chkAutoStartWhenOnline", C | T, "check box", nullptr},
        {"frmOptionen", "chkCheckForUpdates", C | T, "check box", nullptr},
        {"frmOptionen", "lblRunOnStart", C | T, "label Folgende Programme mitstarten:", nullptr},
        {"frmOptionen", "lstRunOnStart", T, "program list", nullptr},
        {"frmOptionen", "cmdAddRunOnStart", C | T, "button &Neu", nullptr},
        {"frmOptionen", "cmdRemoveRunOnStart", C | T, "button &Entfernen", nullptr},
        {"frmOptionen", "chkTrayIcon", C | T, "check box", nullptr},
        {"frmOptionen", "chkCloseToTray", C | T, "check box", nullptr},
        {"frmOptionen", "fraOptions(2)", C | T, "page Allgemein / Login", nullptr},
        {"frmOptionen", "chkSaveNickname", C | T, "check box", nullptr},
        {"frmOptionen", "chkSavePassword", C | T, "check box", nullptr},
        {"frmOptionen", "chkAutoLogin", C | T, "check box", nullptr},
        {"frmOptionen", "lblOwnServers", C | T, "label Eigene Server:", nullptr},
        {"frmOptionen", "lstOwnServers", T, "own server list", nullptr},
        {"frmOptionen", "cmdRemoveServer", C | T, "button E&ntfernen", nullptr},
        {"frmOptionen", "lblServerCaption", C | T, "label &Bezeichnung:", nullptr},
        {"frmOptionen", "txtServerCaption", T, "caption of a new server", nullptr},
        {"frmOptionen", "lblServerHost", C | T, "label &Host:", nullptr},
        {"frmOptionen", "txtServerHost", T, "host of a new server", nullptr},
        {"frmOptionen", "lblServerPort", C | T, "label &Port:", nullptr},
        {"frmOptionen", "txtServerPort", T, "port of a new server", nullptr},
        {"frmOptionen", "chkServerTls", C | T, "check box", nullptr},
        {"frmOptionen", "cmdAddServer", C | T, "button &Hinzufügen", nullptr},
        {"frmOptionen", "chkReconnect", C | T, "check box", nullptr},
        {"frmOptionen", "fraOptions(3)", C | T, "page Allgemein / Debug", nullptr},
        {"frmOptionen", "chkLogLoginErrors", C | T, "check box", nullptr},
        {"frmOptionen", "chkCompleteDebuglog", C | T, "check box", nullptr},
        {"frmOptionen", "chkEnableDebugConsole", C | T, "check box", nullptr},
        {"frmOptionen", "fraOptions(4)", C | T, "page Allgemein / Sprache", nullptr},
        {"frmOptionen", "lblLangFiles", C | T, "label Sprachdatei:", nullptr},
        {"frmOptionen", "lstLangFiles", T, "language file list", nullptr},
        {"frmOptionen", "lblLangName", C | T, "label Sprache:", nullptr},
        {"frmOptionen", "lblLangAutorName", C | T, "label Autor:", nullptr},
        // The caption is followed at once by the pack's string "LanguageName" / "LanguageAutor".
        {"frmOptionen", "lblLang", C | T, "language name", nullptr},
        {"frmOptionen", "lblLangAutor", C | T, "language author", nullptr},
        {"frmOptionen", "fraOptions(5)", C | T, "page Chat / Auto-Join", nullptr},
        {"frmOptionen", "lblAutoJoin", C | T, "label over the room list", nullptr},
        {"frmOptionen", "txtAutoJoin", T, "rooms, one per line", nullptr},
        {"frmOptionen", "fraOptions(6)", C | T, "page Chat / Highlighting", nullptr},
        {"frmOptionen", "lblHighlightWords", C | T, "label over the word list", nullptr},
        {"frmOptionen", "txtHighlightWords", T, "words, one per line", nullptr},
        {"frmOptionen", "chkNotify", C | T, "check box", nullptr},
        {"frmOptionen", "fraOptions(7)", C | T, "page Chat / Korrektur", nullptr},
        {"frmOptionen", "chkSpellCheck", C | T, "check box", nullptr},
        {"frmOptionen", "lblSpellLanguage", C | T, "label Wörterbuch:", nullptr},
        {"frmOptionen", "cboSpellLanguage", T, "dictionary list", nullptr},
        {"frmOptionen", "fraOptions(8)", C | T, "page Chat / Logs", nullptr},
        {"frmOptionen", "chkTextLogs", C | T, "check box", nullptr},
        {"frmOptionen", "cmdOpenChannelLogs", C | T, "button Protokollordner öffnen", nullptr},
        {"frmOptionen", "fraOptions(9)", C | T, "page Dialoge / Logs", nullptr},
        {"frmOptionen", "chkDialogTextLogs", C | T, "check box", nullptr},
        {"frmOptionen", "cmdOpenDialogLogs", C | T, "button Protokollordner öffnen", nullptr},
    };
    // Rows that end in nullptr rely on the object name: the name in the table must match the one
    // given with setObjectName letter for letter, or the control is not found.
    return table;
}

namespace {

// The window name has to match exactly, while the control name may be written in any case:
// "CHKTRAYICON" in a pack finds "chkTrayIcon". The first match wins, and a name not listed gives
// null.
const LangControl* tableEntry(const QString& windowName, const QString& name) {
    for (const LangControl& entry : LangControlTable()) {
        if (windowName == QLatin1String(entry.window) &&
            name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

// The control, when the table lists it with that property.
QObject* findWith(QWidget* window, const QString& windowName, const QString& name,
                  LangControl::Property property) {
    const LangControl* entry = tableEntry(windowName, name);
    // A property missing from the row ends the search here. "lstFriends", for instance, allows
    // only the tool tip, so a caption for it is dropped.
    if (!window || !entry || !(entry->properties & property)) return nullptr;
    // The search uses the table's spelling, not the pack's, because findChild compares object
    // names case-sensitively.
    return entry->find ? entry->find(window) : window->findChild<QObject*>(entry->name);
}

}  // namespace

// Finds a control whatever properties its row allows, where findWith also demands a given one.
// Null means an unlisted name, no window, or a control that the window does not have at present.
QObject* FindLangControl(QWidget* window, const QString& windowName, const QString& name) {
    const LangControl* entry = tableEntry(windowName, name);
    if (!window || !entry) return nullptr;
    return entry->find ? entry->find(window) : window->findChild<QObject*>(entry->name);
}

// A tool bar placed by hand keeps the width of its old texts; longer ones would fall into its
// overflow menu. The window lays out what sits beside the bar on a resize.
void LangWidgetTarget::fitToolBar(QToolBar* bar) {
    if (!bar || !window_) return;
    // Only the width follows the new texts; the height stays as the window set it.
    bar->resize(bar->sizeHint().width(), bar->height());
    // Resizing the window to the size it already has would send no event, so one is made by hand
    // with equal old and new sizes. sendEvent delivers it before returning, which is why the event
    // can live on the stack.
    QResizeEvent relayout(window_->size(), window_->size());
    QCoreApplication::sendEvent(window_, &relayout);
}

// Once for the whole pack: laying the window out for each of thousands of entries would
// freeze the program.
void LangWidgetTarget::langApplied() {
    if (barToFit_) fitToolBar(barToFit_);
    // Cleared so that a later pack which captions no tool-bar button does not cause another
    // layout.
    barToFit_ = nullptr;
}

// The window name selects the section of the table and need not have anything to do with the
// window's object name. A null window is allowed: captions and tool tips then have no effect.
LangWidgetTarget::LangWidgetTarget(QWidget* window, QString windowName)
    : window_(window), windowName_(std::move(windowName)) {}

void LangWidgetTarget::setLangCaption(const QString& caption) {
    if (!window_) return;
    // Has to be read before the title changes. An accessible name that differs from the title was
    // given separately and is kept.
    const bool follows = window_->accessibleName() == window_->windowTitle();
    window_->setWindowTitle(caption);
    if (follows) window_->setAccessibleName(caption);
}

void LangWidgetTarget::setLangControlCaption(const QString& control, const QString& text) {
    // Null covers an unknown name, a caption the table does not allow and a control that does not
    // exist; the pack's entry is then skipped without a message.
    QObject* object = findWith(window_, windowName_, control, LangControl::Caption);
    if (!object) return;
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setText(text);
        // An action whose parent is a tool bar changes the width the bar needs. The bar is only
        // noted here and fitted in langApplied; menu entries have another parent and need no
        // layout.
        if (auto* bar = qobject_cast<QToolBar*>(action->parent())) barToFit_ = bar;
    } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        // The comparison uses the old caption without its mnemonic, so a button "&Neu" named "Neu"
        // gets its spoken name translated too. A button whose name says something other than its
        // caption keeps that name.
        const bool follows = button->accessibleName() == plain(button->text());
        button->setText(text);
        if (follows) button->setAccessibleName(plain(text));
    } else if (auto* label = qobject_cast<QLabel*>(object)) {
        // The text comes from a pack file, so tags in it are shown as written instead of being
        // taken for rich text.
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        label->setAccessibleName(text);
        // Labels normally keep the rectangle they were given, as those made by addLabel in the
        // options window do; only one marked with this property grows or shrinks with its text.
        if (label->property(kFitsText).toBool()) label->adjustSize();
    } else if (auto* frame = qobject_cast<QGroupBox*>(object)) {
        frame->setTitle(text);
        frame->setAccessibleName(plain(text));
    }
}

void LangWidgetTarget::setLangControlToolTip(const QString& control, const QString& text) {
    // No null check is needed afterwards, because qobject_cast of null gives null and both
    // branches are passed over.
    QObject* object = findWith(window_, windowName_, control, LangControl::ToolTip);
    // Menu entries have no tool tip.
    if (auto* action = qobject_cast<QAction*>(object)) {
        // Lets through only actions that open no menu and whose parent is something other than a
        // menu, which is the case for the tool-bar buttons. They go through setToolButtonTip
        // because an empty tip set on the QAction itself would make Qt show the caption.
        if (!action->menu() && action->parent() && !qobject_cast<QMenu*>(action->parent())) {
            frmMain::setToolButtonTip(action, text);
        }
    } else if (auto* widget = qobject_cast<QWidget*>(object)) {
        widget->setToolTip(text);
    }
}

// Reads back what setLangControlCaption writes, for the same four kinds of object. Mnemonic marks
// are still in the text; null or any other kind gives an empty string.
QString LangWidgetTarget::caption(QObject* object) {
    if (auto* action = qobject_cast<QAction*>(object)) return action->text();
    if (auto* button = qobject_cast<QAbstractButton*>(object)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(object)) return label->text();
    if (auto* frame = qobject_cast<QGroupBox*>(object)) return frame->title();
    return QString();
}

QString LangWidgetTarget::toolTip(QObject* object) {
    // For an action without a tip of its own Qt answers with its caption, so a text returned here
    // does not prove that a tip was set.
    if (auto* action = qobject_cast<QAction*>(object)) return action->toolTip();
    if (auto* widget = qobject_cast<QWidget*>(object)) return widget->toolTip();
    return QString();
}
