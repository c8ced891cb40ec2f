/*
 * Drives the main window with a recording tray in place of the desktop's and checks when the icon
 * shows, when it is marked and what closing the window does. The tests click the real check boxes
 * in the options window and feed in server lines. Their effects are then read from the recorded
 * icon, the lines sent on the socket and a count of quit requests. The last test runs the tray
 * model without any window.
 */
#include "support/named.h"
#include "app/settings.h"
#include "mainwindow/frmoptionen.h"
#include "platform/notifier.h"
#include "platform/systemtray.h"
#include "session/traymodel.h"
#include "windowsfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

namespace {

// The notification area, as the frame drives it.
class RecordingTray : public ISystemTray {
public:
    bool available() const override { return offered; }
    void show(const QIcon& icon, const QString& toolTip, QMenu* shownMenu) override {
        shown = true;
        tip = toolTip;
        // The key stands in for the picture, so two icons can be compared as numbers. A copy of a
        // QIcon keeps the key while a newly built one gets another, so the checks for the plain
        // icon's return need the same icon to be handed over again.
        iconKey = icon.cacheKey();
        menu = shownMenu;
    }
    // Leaves tip, icon key and menu at their last values; shown alone tells whether the icon is
    // up.
    void hide() override { shown = false; }

    // What available() answers; a test sets it to false to play a desktop without a notification
    // area.
    bool offered = true;
    bool shown = false;
    QString tip;
    qint64 iconKey = 0;
    QMenu* menu = nullptr;
};

// Swallows notifications, so that the highlights and private messages of these tests raise none on
// the desktop.
class SilentNotifier : public INotifier {
public:
    void notify(const QString&, const QString&) override {}
};

class TrayTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        // The highlight test depends on this name: its message addresses "me".
        App().CurrentNickName = QStringLiteral("me");
        windows->setNotifier(&notifier);
        // Counts quit requests instead of ending the test program.
        windows->setQuitHandler([this] { ++quits; });
        windows->setSystemTray(&tray);
        frame()->show();
    }

    // As the user does it: "Optionen", "Allgemein / Start", then the check box.
    void clickOption(const char* name) {
        // The options window is opened once and used again by later clicks. As a QPointer, options
        // turns null when the window is deleted, and the next click then opens a new one.
        if (!options) {
            frame()->toolAction(QStringLiteral("options"))->trigger();
            options = frame()->findChild<frmOptionen*>();
            ASSERT_NE(options, nullptr);
            QTreeWidgetItem* item = options->node(QStringLiteral("general:start"));
            QTreeWidget* tree = named<QTreeWidget>(options, "tviOptions");
            // The item has to be scrolled into view first, or the centre of its rectangle could
            // lie outside the viewport and the click would miss.
            tree->scrollToItem(item);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                              tree->visualItemRect(item).center());
        }
        QCheckBox* box = named<QCheckBox>(options, QLatin1String(name));
        ASSERT_TRUE(box && box->isVisible()) << name;
        // Clicks near the left edge, on the box itself: the widget may be wider than its label,
        // and its centre could then miss both.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    QAction* menuAction(const char* name) const {
        // The menu is known once show() has been called; before that the result is null.
        return tray.menu ? tray.menu->findChild<QAction*>(QLatin1String(name)) : nullptr;
    }
    // A log-out is recognised by the line "e" among those sent on the socket.
    bool loggedOut() { return socket->takeSentLines().contains(QStringLiteral("e")); }

    RecordingTray tray;
    SilentNotifier notifier;
    QPointer<frmOptionen> options;
    int quits = 0;
};

TEST_F(TrayTest, OffByDefaultAndClosingLogsOutAsAlways) {
    EXPECT_FALSE(tray.shown);
    // A QPointer, because closing may delete the frame.
    QPointer<frmMain> main = frame();
    main->close();
    EXPECT_TRUE(loggedOut());
    // Closing the window logs out but does not go through the quit handler.
    EXPECT_EQ(quits, 0);
}

TEST_F(TrayTest, TheOptionShowsTheIconAndCloseToTrayNeedsIt) {
    clickOption("chkTrayIcon");
    EXPECT_TRUE(tray.shown);
    EXPECT_EQ(tray.tip, QStringLiteral("VelmoraQX"));
    // The setting is stored as soon as the box is clicked, as the text "True".
    EXPECT_EQ(GetUserSetting(QStringLiteral("Options"), QStringLiteral("TrayIcon"), {}),
              QStringLiteral("True"));
    ASSERT_NE(menuAction("mnuTrayShow"), nullptr);
    EXPECT_EQ(menuAction("mnuTrayShow")->text(), QStringLiteral("&Anzeigen"));
    EXPECT_EQ(menuAction("mnuTrayQuit")->text(), QStringLiteral("&Beenden"));

    clickOption("chkCloseToTray");
    EXPECT_TRUE(named<QCheckBox>(options, "chkCloseToTray")->isChecked());
    clickOption("chkTrayIcon");  // off again: the second box cannot act alone
    EXPECT_FALSE(tray.shown);
    EXPECT_FALSE(named<QCheckBox>(options, "chkCloseToTray")->isEnabled());
    // With the icon gone, a hidden window would have no way back, so the model must refuse to
    // close to the tray although that box was ticked before.
    EXPECT_FALSE(frame()->trayModel().closesToTray());
}

TEST_F(TrayTest, ClosingHidesTheFrameAndTheIconBringsItBack) {
    clickOption("chkTrayIcon");
    clickOption("chkCloseToTray");
    joinRoom(QStringLiteral("Lobby"));
    QPointer<frmMain> main = frame();

    main->close();
    // The frame must survive its own closing, since the same window is brought back below.
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->isHidden());
    EXPECT_FALSE(loggedOut());
    EXPECT_NE(channel(QStringLiteral("Lobby")), nullptr);  // still in the room

    // While it is hidden, a new login does not pop it up.
    main->showWindow();
    EXPECT_TRUE(main->isHidden());

    // Stands for the user's click on the icon: the test emits the signal in place of the desktop.
    emit tray.clicked();
    EXPECT_TRUE(main->isVisible());

    // Hides the frame a second time, to bring it back through the menu instead of the icon.
    main->close();
    ASSERT_TRUE(main->isHidden());
    menuAction("mnuTrayShow")->trigger();
    EXPECT_TRUE(main->isVisible());
}

TEST_F(TrayTest, BeendenLogsOutAndEndsTheProgram) {
    clickOption("chkTrayIcon");
    clickOption("chkCloseToTray");
    // Closing just hides the frame here, so the menu's quit is tried from the hidden state.
    frame()->close();
    ASSERT_TRUE(frame()->isHidden());
    menuAction("mnuTrayQuit")->trigger();
    EXPECT_TRUE(loggedOut());
    EXPECT_EQ(quits, 1);
}

// The file menu's "Beenden" logs out as it always did; only the window's close hides it.
TEST_F(TrayTest, TheFileMenuStillLogsOut) {
    clickOption("chkTrayIcon");
    clickOption("chkCloseToTray");
    QAction* quit = nullptr;
    for (QAction* a : frame()->findChildren<QAction*>()) {
        // The tray menu has an action with the same text; its parent tells the two apart.
        if (a->text() == QStringLiteral("&Beenden") && a->parent() != tray.menu) quit = a;
    }
    ASSERT_NE(quit, nullptr);
    quit->trigger();
    EXPECT_TRUE(loggedOut());
    // Unlike the tray menu's action, this one does not call the quit handler.
    EXPECT_EQ(quits, 0);
}

TEST_F(TrayTest, WithoutANotificationAreaClosingStillLogsOut) {
    // SetUp has already handed the tray over as available, so it is taken away and given again for
    // the changed answer to count.
    tray.offered = false;
    windows->setSystemTray(nullptr);
    windows->setSystemTray(&tray);
    clickOption("chkTrayIcon");
    clickOption("chkCloseToTray");
    EXPECT_FALSE(tray.shown);
    // Both options are on, but without an icon the frame must not hide, so closing logs out.
    frame()->close();
    EXPECT_TRUE(loggedOut());
}

TEST_F(TrayTest, UnreadHighlightsAndPrivateMessagesMarkTheIcon) {
    clickOption("chkTrayIcon");
    const qint64 plain = tray.iconKey;
    joinRoom(QStringLiteral("Lobby"));
    frmChannel* lobby = channel(QStringLiteral("Lobby"));
    joinRoom(QStringLiteral("Hilfe"));
    // The icon is marked for a user who is looking elsewhere, so the frame must not be active when
    // the messages arrive.
    ASSERT_FALSE(frame()->isActiveWindow());

    // Ordinary talk leaves the icon plain; the next message contains the user's name and marks it.
    server(QStringLiteral("*Lobby#G#anna#nur so"));
    EXPECT_EQ(tray.iconKey, plain);
    server(QStringLiteral("*Lobby#G#anna#me, bist du da?"));
    EXPECT_NE(tray.iconKey, plain);
    EXPECT_EQ(tray.tip, QStringLiteral("VelmoraQX: ungelesene Nachrichten"));

    // Reading the room clears its tab, but the frame has not been looked at yet.
    lobby->focusWindow();
    taskbar().SelectTaskbarTab(lobby);
    EXPECT_NE(tray.iconKey, plain);
    frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
    EXPECT_EQ(tray.iconKey, plain);
    EXPECT_EQ(tray.tip, QStringLiteral("VelmoraQX"));

    // A private message while the user works in another program.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    // Activation takes effect with a delay. Without the wait, the message could arrive while the
    // frame still counts as active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    server(QStringLiteral("-bob#G#hallo du"));
    frmDialog* bob = dialog(QStringLiteral("bob"));
    ASSERT_NE(bob, nullptr);
    EXPECT_NE(tray.iconKey, plain);
    frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
    bob->focusWindow();
    // Clearing the mark takes both steps again: the frame activated and the tab of the
    // conversation selected.
    taskbar().SelectTaskbarTab(bob);
    EXPECT_EQ(tray.iconKey, plain);
}

// The model alone: the switches, the desktop's offer and what marks the icon.
TEST(TrayModel, VisibleOnlyWithTheOptionWhereTheDesktopOffersATray) {
    TaskbarModel taskbar;
    TrayModel model(taskbar);
    // Three inputs, then two results: the icon is visible with its option on and a tray available,
    // and closing goes to the tray when closeToTray is set as well.
    struct Row {
        bool icon, closeToTray, available;
        bool visible, closes;
    } rows[] = {
        {false, false, true, false, false}, {true, false, true, true, false},
        {true, true, true, true, true},     {false, true, true, false, false},
        {true, true, false, false, false},
    };
    // One model runs through all rows, so each row after the first also tests the change from the
    // state before it.
    for (const Row& row : rows) {
        model.setOptions(row.icon, row.closeToTray);
        model.setAvailable(row.available);
        EXPECT_EQ(model.visible(), row.visible) << row.icon << row.closeToTray << row.available;
        EXPECT_EQ(model.closesToTray(), row.closes) << row.icon << row.closeToTray << row.available;
    }
    // Connected after the rows, so their changes are not counted. The last row leaves the icon
    // invisible, yet the mark is still kept.
    int changes = 0;
    QObject::connect(&model, &TrayModel::changed, [&changes] { ++changes; });
    // The second call finds the mark already set and signals nothing: one change for marking and
    // one for clearing make 2.
    model.attentionWhileAway();
    model.attentionWhileAway();
    EXPECT_TRUE(model.marked());
    model.frameActivated();
    EXPECT_FALSE(model.marked());
    EXPECT_EQ(changes, 2);
}

}  // namespace
