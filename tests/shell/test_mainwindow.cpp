/*
 * Tests the main frame with its tool bar, side panel, popup menus, task bar and browser windows,
 * without a network or a web engine. Commands go in as triggered actions, mouse and key events or
 * signals of fake page views. Results are read from three places: the lines sent on the fake
 * socket, the journal written by the fake conversation windows, and the call list of each fake
 * view. The frame and the tests share one session, so the tests can also act on its task-bar model
 * directly and see the frame follow.
 */
#include "support/named.h"
#include "fakewebview.h"
#include "fakewindows.h"
#include "mainwindow/frmbrowser.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/langcontrols.h"
#include "session/taskbarmodel.h"
#include "mainwindow/webpages.h"
#include "protocol/clsquorvix.h"
#include "session/sessioncontext.h"
#include "support/fakechatsocket.h"
#include "support/programfolder.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

namespace {

// The frame with fake page views, a connected fake socket and fake conversation windows.
class MainWindowTest : public ProgramFolderTest {
protected:
    // The socket counts as connected before the frame exists, so commands can send their lines
    // from the start. The favourites path has to be set before a browser window opens, because
    // that writes the page; it points into the test's own folder.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        socket.acceptConnection();
        main = new frmMain(session, [](QWidget* parent, const QUrl&) -> IWebView* {
            return new FakeWebView(parent);
        });
        main->setFavouritesPath(dir.path() + QStringLiteral("/~favos.html"));
        main->showWindow();
    }
    void TearDown() override {
        // A test may have deleted the frame already. The QPointer is null then, and deleting null
        // does nothing.
        delete main.data();
        ProgramFolderTest::TearDown();
    }

    // Skips subwindows that hold something other than a browser. The area lists its subwindows in
    // creation order by default, so open[2] in a test is the third window opened.
    QList<frmBrowser*> browsers() const {
        QList<frmBrowser*> list;
        for (QMdiSubWindow* sub : named<QMdiArea>(main, "mdiArea")->subWindowList()) {
            if (auto* b = qobject_cast<frmBrowser*>(sub->widget())) list << b;
        }
        return list;
    }
    // The view is found as a child of the browser, which works because the factory in SetUp()
    // creates it with the parent it is given.
    FakeWebView* viewOf(frmBrowser* browser) const { return browser->findChild<FakeWebView*>(); }
    void trigger(const char* key) { main->toolAction(QString::fromLatin1(key))->trigger(); }

    // The declaration order matters: the client points at the socket, the factory refers to the
    // journal, and the session refers to the client and the factory. Members are destroyed in
    // reverse, so none is left with a dead partner.
    FakeChatSocket socket;
    clsQuorvix client{&socket};
    Journal journal;
    FakeFactory factory{journal};
    SessionContext session{client, &factory};
    // A reference to the session's own model, not a copy: what a test does to it reaches the
    // frame.
    TaskbarModel& taskbar = session.taskbar;
    // Turns null by itself when the frame is deleted during a test.
    QPointer<frmMain> main;
};

TEST_F(MainWindowTest, ToolBarHasEightButtonsInOrder) {
    QStringList captions, keys, tips;
    for (QAction* a : named<QToolBar>(main, "tbaMain")->actions()) {
        captions << a->text();
        keys << a->objectName();
        tips << a->toolTip();
    }
    EXPECT_EQ(captions, (QStringList{"Räume", "User", "Away", "Foren", "Mail", "Browser",
                                     "Optionen", "Logout"}));
    EXPECT_EQ(keys, (QStringList{"channels", "users", "away", "board", "mail", "browser", "options",
                                 "logout"}));
    EXPECT_EQ(tips[0], QStringLiteral("Raumliste anzeigen"));
    EXPECT_EQ(tips[7], QStringLiteral("Ausloggen"));
    EXPECT_TRUE(main->toolAction(QStringLiteral("away"))->isCheckable());
    EXPECT_EQ(main->windowTitle(),
              QStringLiteral("VelmoraQX - der velmorisch komfortable Quorvix-Chat-Client"));
}

// What a hovering mouse gets: the tip the toolkit asks a button for after the hover delay.
QString hoverTip(QToolBar* bar, QAction* action) {
    // A tip left over from the previous call would be mistaken for this one, so it has to be gone
    // first. The result "?" means that it did not go away in time, while an empty string means
    // that the button showed no tip.
    QToolTip::hideText();  // goes after a short delay
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 10000)) return QStringLiteral("?");
    QWidget* button = bar->widgetForAction(action);
    const QPoint middle = button->rect().center();
    QHelpEvent hover(QEvent::ToolTip, middle, button->mapToGlobal(middle));
    // Sent straight to the button, which spares the hover delay and does not depend on where the
    // real mouse is.
    QApplication::sendEvent(button, &hover);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(MainWindowTest, ForenHasNoToolTipUnlessALanguagePackGivesOne) {
    QToolBar* bar = named<QToolBar>(main, "tbaMain");
    EXPECT_EQ(hoverTip(bar, main->toolAction(QStringLiteral("channels"))),
              QStringLiteral("Raumliste anzeigen"));
    // Qt uses an action's text as its tip when none is set, so without special handling "Foren"
    // would appear here.
    EXPECT_EQ(hoverTip(bar, main->toolAction(QStringLiteral("board"))), QString());
    EXPECT_EQ(hoverTip(bar, main->toolAction(QStringLiteral("mail"))), QStringLiteral("E-Mail"));

    LangWidgetTarget texts(main, QStringLiteral("frmMain"));
    // The number in brackets counts buttons from 1: tbaMain(4) is "board" and tbaMain(1) is
    // "channels".
    texts.setLangControlToolTip(QStringLiteral("tbaMain(4)"), QStringLiteral("Forums"));
    EXPECT_EQ(hoverTip(bar, main->toolAction(QStringLiteral("board"))), QStringLiteral("Forums"));
    // An empty text has to remove the tip altogether, not bring back the caption "Räume".
    texts.setLangControlToolTip(QStringLiteral("tbaMain(1)"), QString());
    EXPECT_EQ(hoverTip(bar, main->toolAction(QStringLiteral("channels"))), QString());
}

TEST_F(MainWindowTest, ToolBarCommandsSendTheirLines) {
    trigger("channels");
    // Away is a toggle: the first press sends "u", the second "U". Mail and options send nothing,
    // so five commands give three lines.
    trigger("away");
    trigger("away");
    trigger("mail");
    trigger("options");
    EXPECT_EQ(socket.takeSentLines(), (QStringList{"l", "u", "U"}));
    EXPECT_TRUE(browsers().isEmpty());
}

// A web view starts the web engine and its helper processes: the frame makes none until one
// is to be shown (the advertising view only once its server answers).
TEST_F(MainWindowTest, NoWebViewUntilOneIsShown) {
    EXPECT_EQ(main->findChild<QWidget*>(QStringLiteral("webAds")), nullptr);
    EXPECT_TRUE(main->findChildren<FakeWebView*>().isEmpty());
    trigger("browser");
    // Exactly one view for one window; the press must not create others along the way.
    EXPECT_EQ(main->findChildren<FakeWebView*>().size(), 1);
}

TEST_F(MainWindowTest, EachBrowserPressOpensOneMoreWindowWithItsTab) {
    trigger("browser");
    trigger("browser");
    // The user list and the forums open in browser windows of their own, so with the two plain
    // ones there are four.
    trigger("users");
    trigger("board");
    const QList<frmBrowser*> open = browsers();
    ASSERT_EQ(open.size(), 4);
    EXPECT_EQ(main->taskBar()->count(), 4);
    EXPECT_EQ(taskbar.tabs().at(0).iconKey, QStringLiteral("browser"));
    // The server has sent no session id in this test, so the expected addresses are built with an
    // empty one.
    EXPECT_EQ(viewOf(open[2])->calls.last(),
              QStringLiteral("navigate ") + UserListAddress(QString()));
    EXPECT_EQ(viewOf(open[3])->calls.last(),
              QStringLiteral("navigate ") + ForumsAddress(QString()));
}

TEST_F(MainWindowTest, PanelStartsCollapsedAndOpensToFullWidth) {
    EXPECT_EQ(main->panelButton()->text(), QStringLiteral("<<"));
    // Collapsed, the panel is just wide enough for its button and a margin of 5 pixels.
    EXPECT_EQ(named<QWidget>(main, "picPanel")->width(), main->panelButton()->width() + 5);
    EXPECT_FALSE(main->friendsList()->isVisible());
    QTest::mouseClick(main->panelButton(), Qt::LeftButton);
    EXPECT_EQ(main->panelButton()->text(), QStringLiteral(">>"));
    EXPECT_EQ(named<QWidget>(main, "picPanel")->width(), frmMain::kPanelWidth);
    EXPECT_TRUE(main->friendsList()->isVisible());
    EXPECT_TRUE(main->logList()->isVisible());
    // QRect::right() is left + width - 1, so this equality puts the button flush with the panel's
    // right edge.
    EXPECT_EQ(main->panelButton()->geometry().right(),
              named<QWidget>(main, "picPanel")->width() - 1);
    EXPECT_EQ(main->friendsList()->width(), frmMain::kPanelWidth - 15);
}

TEST_F(MainWindowTest, FriendsPanelCopiesOpensAndSends) {
    // The list is hidden while the panel is collapsed, so it has to be opened before the mouse can
    // reach it.
    QTest::mouseClick(main->panelButton(), Qt::LeftButton);
    main->setFriends({QStringLiteral("anna"), QStringLiteral("bert")});
    QListWidget* list = main->friendsList();
    const QRect second = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(main->friendBox()->text(), QStringLiteral("bert"));
    // A single click only copies the name into the box; the double click also opens the
    // conversation through the factory and focuses it.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(journal.take(),
              (QStringList{"factory.createDialogWindow(bert)", "dialog(bert).focusWindow()"}));

    // Adds whatever the box holds, which is still "bert" from the click on the list. Removing then
    // uses the typed "carla", and the box ends up empty.
    QTest::mouseClick(main->addFriendButton(), Qt::LeftButton);
    main->friendBox()->setText(QStringLiteral("carla"));
    QTest::mouseClick(main->removeFriendButton(), Qt::LeftButton);
    EXPECT_EQ(socket.takeSentLines(), (QStringList{":fbert", ":gcarla"}));
    EXPECT_TRUE(main->friendBox()->text().isEmpty());
}

TEST_F(MainWindowTest, LogListAppendsAndSelectsTheNewestLine) {
    main->AddLogEntry(QStringLiteral("eins"));
    main->AddLogEntry(QStringLiteral("zwei"));
    EXPECT_EQ(main->logList()->count(), 2);
    EXPECT_EQ(main->logList()->currentRow(), 1);
}

TEST_F(MainWindowTest, PopupMenusActOnThePopupChannel) {
    FakeChannel channel(journal, QStringLiteral("Lobby"));
    // The menus act on whatever channel this pointer names at the moment of the trigger, so it has
    // to be set first.
    session.PopupChannel = &channel;
    QStringList texts;
    for (QAction* a : main->userMenu()->actions()) {
        if (a->menu()) {
            for (QAction* level : a->menu()->actions()) texts << level->text();
            // Entry 8 is the highest level and has to arrive as "level|8". The other levels are
            // only read for their captions, so the journal holds one level line.
            a->menu()->actions().at(8)->trigger();
        } else if (!a->isSeparator()) {
            a->trigger();
        }
    }
    EXPECT_EQ(texts.first(), QStringLiteral("Op-Level 0 (deop)"));
    EXPECT_EQ(texts.at(1), QStringLiteral("Op-Level 1 (temporär)"));
    EXPECT_EQ(texts.last(), QStringLiteral("Op-Level 8 (Raumadmin)"));
    // The order is that of the menu. trigger() also works on hidden items, so both server kick
    // entries are listed although the next but one test shows that they start out invisible.
    EXPECT_EQ(journal.take(),
              (QStringList{"channel(Lobby).ProcessUserMenuAction(dia|)",
                           "channel(Lobby).ProcessUserMenuAction(profil|)",
                           "channel(Lobby).ProcessUserMenuAction(level|8)",
                           "channel(Lobby).ProcessUserMenuAction(kick|)",
                           "channel(Lobby).ProcessUserMenuAction(ban|)",
                           "channel(Lobby).ProcessUserMenuAction(kickban|)",
                           "channel(Lobby).ProcessUserMenuAction(mute|)",
                           "channel(Lobby).ProcessUserMenuAction(demute|)",
                           "channel(Lobby).ProcessUserMenuAction(srvkick|)",
                           "channel(Lobby).ProcessUserMenuAction(brutalsrvkick|)"}));
    const QList<QAction*> channelItems = main->channelMenu()->actions();
    ASSERT_EQ(channelItems.size(), 4);
    for (QAction* a : channelItems) a->trigger();
    // The fake channel only notes Unload(), so the items after it still find a living object.
    EXPECT_EQ(journal.take(),
              (QStringList{"channel(Lobby).Unload()", "channel(Lobby).ShowWordInfo()"}));
    EXPECT_EQ(socket.takeSentLines().size(), 1);  // the ban list request for "Lobby"
    // The channel is a local that dies with this test body, before the frame and the session do,
    // so the pointer must not outlast it.
    session.PopupChannel = nullptr;
}

TEST_F(MainWindowTest, ServerKickItemsFollowTheServerLevel) {
    EXPECT_FALSE(named<QAction>(main, "mnuUserSrvKick")->isVisible());
    EXPECT_FALSE(named<QAction>(main, "mnuUserBrutalSrvKick")->isVisible());
    // The first argument governs the plain server kick, the second the brutal one, independently
    // of each other.
    main->setServerKickMenus(true, false);
    EXPECT_TRUE(named<QAction>(main, "mnuUserSrvKick")->isVisible());
    EXPECT_FALSE(named<QAction>(main, "mnuUserBrutalSrvKick")->isVisible());
}

TEST_F(MainWindowTest, BrowserOpensOnTheFavouritesPageWithTheSessionId) {
    // Sets the session id SID-77. It has to come before the window opens, because the page read
    // back below already carries it in its links.
    socket.serverSendLine(QStringLiteral("dSID-77"));
    frmBrowser* browser = main->NewBrowserWindow();
    ASSERT_NE(browser, nullptr);
    const QString favourites = dir.path() + QStringLiteral("/~favos.html");
    // Comparing the whole call list also proves that opening causes a single navigation.
    EXPECT_EQ(viewOf(browser)->calls, QStringList{QStringLiteral("navigate ") +
                                                  QUrl::fromLocalFile(favourites).toString()});
    QFile page(favourites);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        page.readAll().contains("/info/index.php?show=userlist&SessionID=SID-77'>Benutzer</a>"));
    EXPECT_EQ(named<QComboBox>(browser, "icbAddress")->itemText(0),
              WebHostAddress() + QLatin1Char('/'));
    EXPECT_EQ(named<QLabel>(browser, "lblStatus")->text(), QStringLiteral("Bereit."));
    EXPECT_FALSE(named<QProgressBar>(browser, "barProgress")->isVisible());

    // The parent is the MDI subwindow; closing it takes the browser along. As this was the only
    // browser, the page file and the tab have to go too.
    browser->parentWidget()->close();
    EXPECT_FALSE(QFile::exists(favourites));
    EXPECT_EQ(main->taskBar()->count(), 0);
}

TEST_F(MainWindowTest, BrowserReactsToItsViewsNotifications) {
    frmBrowser* browser = main->NewBrowserWindow();
    FakeWebView* view = viewOf(browser);
    emit view->titleChanged(QStringLiteral("Startseite"));
    EXPECT_EQ(browser->windowTitle(), QStringLiteral("Startseite - Browser"));
    // The tab text is padded with 50 spaces, while the tool tip carries the bare title.
    EXPECT_EQ(main->taskBar()->tabText(0),
              QStringLiteral("Startseite - Browser") + QString(50, ' '));
    EXPECT_EQ(main->taskBar()->tabToolTip(0), QStringLiteral("Startseite - Browser"));

    emit view->statusTextChanged(QStringLiteral("http://x/"));
    EXPECT_EQ(named<QLabel>(browser, "lblStatus")->text(), QStringLiteral("http://x/"));

    struct Step {
        int progress, maximum;
        bool visible;
        int value, max;
    };
    // The steps build on each other. 30 of 100 is shown as it is; -5 and 70 lie outside 0 to 50,
    // and both give 0, so too high a value is not cut down to the maximum. In the last row the
    // maximum 0 is not taken over, and the bar keeps 50 from the row before.
    const Step steps[] = {
        {30, 100, true, 30, 100},
        {-5, 50, true, 0, 50},
        {70, 50, true, 0, 50},
        {10, 0, true, 0, 50},  // no maximum: value 0, visibility kept
    };
    for (const Step& s : steps) {
        emit view->progressChanged(s.progress, s.maximum);
        // isVisibleTo() asks whether the bar would show if the browser did, so the check doesn't
        // depend on the window's own visibility.
        EXPECT_EQ(named<QProgressBar>(browser, "barProgress")->isVisibleTo(browser), s.visible);
        EXPECT_EQ(named<QProgressBar>(browser, "barProgress")->value(), s.value) << s.progress;
        EXPECT_EQ(named<QProgressBar>(browser, "barProgress")->maximum(), s.max);
    }
    emit view->documentComplete();
    EXPECT_FALSE(named<QProgressBar>(browser, "barProgress")->isVisibleTo(browser));

    // Every completed navigation, frames included, adds its address, duplicates too.
    for (const char* address : {"http://a/", "http://a/frame1", "http://a/"}) {
        emit view->navigateComplete(QString::fromLatin1(address));
    }
    // The web host address that the box starts with, plus the three added here.
    EXPECT_EQ(named<QComboBox>(browser, "icbAddress")->count(), 4);
    EXPECT_EQ(named<QComboBox>(browser, "icbAddress")->currentText(), QStringLiteral("http://a/"));

    view->calls.clear();
    named<QComboBox>(browser, "icbAddress")
        ->setEditText(QStringLiteral("http://example.invalid/seite"));
    // The typed key lands behind the text set above, hence the final "a" in "seitea". It shows
    // that edited text is used, not just text set by code.
    QTest::keyClick(named<QComboBox>(browser, "icbAddress")->lineEdit(), Qt::Key_A);
    QTest::keyClick(named<QComboBox>(browser, "icbAddress"),
                    Qt::Key_Return);  // focus sits on the box
    EXPECT_EQ(view->calls, QStringList{"navigate http://example.invalid/seitea"});

    view->calls.clear();
    // Six buttons in order. The fifth opens the favourites page, whose folder differs between
    // runs, so only the end of its address is compared.
    for (QAction* a : browser->toolBar()->actions()) a->trigger();
    ASSERT_EQ(view->calls.size(), 6);
    EXPECT_EQ(view->calls.mid(0, 4), (QStringList{"back", "forward", "reload", "home"}));
    EXPECT_TRUE(view->calls[4].endsWith(QStringLiteral("~favos.html")));
    EXPECT_EQ(view->calls[5], QStringLiteral("navigate ") + SearchStartAddress());
}

// Visited addresses are offered in the list, never filled in while typing.
TEST_F(MainWindowTest, TypedAddressIsOpenedAsTyped) {
    frmBrowser* browser = main->NewBrowserWindow();
    FakeWebView* view = viewOf(browser);
    // Puts an address into the list that begins with what is typed below. Inline completion would
    // add "frame1" to it.
    emit view->navigateComplete(QStringLiteral("http://a/frame1"));
    // Drops the navigation made when the window opened, so that only the one caused by Return is
    // left.
    view->calls.clear();
    QComboBox* box = named<QComboBox>(browser, "icbAddress");
    // Completion only runs in a box that has the focus, as a user's has.
    main->activateWindow();
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    box->clearEditText();
    QTest::keyClicks(box, QStringLiteral("http://a/"));
    EXPECT_EQ(box->currentText(), QStringLiteral("http://a/"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(view->calls, QStringList{"navigate http://a/"});
}

TEST_F(MainWindowTest, AddressBoxNavigatesToWhatWasTyped) {
    frmBrowser* browser = main->NewBrowserWindow();
    FakeWebView* view = viewOf(browser);
    const QList<QPair<QString, QStringList>> cases = {
        {"ftp.example.invalid", {"navigate http://ftp.example.invalid"}},
        {"localhost:8080/seite", {"navigate http://localhost:8080/seite"}},
        {"about:blank", {"navigate about:blank"}},
        {"   ", {}},
    };
    for (const auto& [typed, expected] : cases) {
        view->calls.clear();
        named<QComboBox>(browser, "icbAddress")->setEditText(typed);
        QTest::keyClick(named<QComboBox>(browser, "icbAddress"), Qt::Key_Return);
        EXPECT_EQ(view->calls, expected) << typed.toStdString();
    }
}

TEST_F(MainWindowTest, TabClickActivatesItsOwnWindow) {
    frmBrowser* first = main->NewBrowserWindow();
    frmBrowser* second = main->NewBrowserWindow();
    ASSERT_EQ(main->taskBar()->count(), 2);
    // The second window is in front after opening, so the click on tab 0 has to bring about a real
    // change.
    taskbar.tabClicked(0);
    EXPECT_EQ(named<QMdiArea>(main, "mdiArea")->activeSubWindow()->widget(), first);
    taskbar.tabClicked(1);
    EXPECT_EQ(named<QMdiArea>(main, "mdiArea")->activeSubWindow()->widget(), second);
}

// Deleted without being closed first (as when the program ends), the frame takes its child
// area, its task bar and the child windows with it. Whatever they signal on their way out must
// not reach the frame any more: it is half destroyed by then.
TEST_F(MainWindowTest, DeletingTheFrameReachesNoFrameSlot) {
    int second = 0;
    // The clock moves on by one second at each reading: 0, 1, 2 and so on. With a standing clock a
    // selection could be missing merely because it was held back, and the count of 0 below would
    // prove nothing.
    taskbar.setClock([&second] { return second++; });  // no selection is held back
    main->NewBrowserWindow();
    main->NewBrowserWindow();
    // Fetched now, because the children can't be looked up through the frame once its deletion has
    // begun.
    QMdiArea* area = named<QMdiArea>(main, "mdiArea");
    QMdiSubWindow* sub = area->subWindowList().first();
    QTabBar* bar = main->taskBar();
    QSignalSpy selected(&taskbar, &TaskbarModel::selectionChanged);
    // Staying at -1 would show that the handler below did not run at all.
    int tabsLeft = -1;
    // The frame's own part is gone when it signals its destruction; its children are not yet.
    QObject::connect(main, &QObject::destroyed, [&] {
        emit area->subWindowActivated(sub);
        emit taskbar.tabRemoved(0);
        tabsLeft = bar->count();
    });
    delete main.data();
    EXPECT_EQ(selected.count(), 0) << "the destroyed frame selected a task-bar tab";
    EXPECT_EQ(tabsLeft, 2) << "the destroyed frame changed its task bar";
    // The child windows must still sign off from the session's model, which outlives the frame.
    EXPECT_TRUE(taskbar.tabs().isEmpty());
    EXPECT_TRUE(taskbar.TaskbarWindows().isEmpty());
}

TEST_F(MainWindowTest, ClosingUnloadsChildrenThenLogsOut) {
    main->NewBrowserWindow();
    main->NewBrowserWindow();
    QSignalSpy loggedOut(&client, &clsQuorvix::LoggedOut);
    // Empties the record, so that the comparison below sees only what closing sends.
    socket.takeSentLines();
    main->close();
    EXPECT_TRUE(taskbar.tabs().isEmpty());
    EXPECT_TRUE(taskbar.TaskbarWindows().isEmpty());
    // A single "e" and a single LoggedOut: the browser windows close without a line of their own,
    // and the logout does not run twice.
    EXPECT_EQ(socket.sentLines(), QStringList{"e"});
    EXPECT_EQ(loggedOut.count(), 1);
    // The favourites page goes with the browser windows here as well, not just when one is closed
    // by hand.
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/~favos.html")));
}

}  // namespace
