/*
 * Checks how windows are looked up, created and removed by name, how child windows are moved to
 * one shared place, and how the taskbar model follows them. The fixture builds a session on a fake
 * factory and a fake socket, so the factory and window calls the tests look for arrive as text
 * lines in one shared journal. Taking the journal also empties it, so a test that drains it first
 * sees just the lines of its next step. Windows built as local fakes are taken off the taskbar
 * before the test body ends, because the taskbar outlives them.
 */
#include "fakewindows.h"
#include "protocol/clsquorvix.h"
#include "session/sessioncontext.h"
#include "support/fakechatsocket.h"
#include "support/programfolder.h"

#include <QSignalSpy>

namespace {

class RegistryTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The lambda reads clockSecond at the moment of the call, so a test moves time simply by
        // assigning the member.
        taskbar.setClock([this] { return clockSecond; });
    }

    // Members are built in this order and destroyed in reverse: the factory takes the journal, the
    // client the socket, and the session both client and factory. The two references must follow
    // the session they point into.
    Journal journal;
    FakeFactory factory{journal};
    FakeChatSocket socket;
    clsQuorvix client{&socket};
    SessionContext session{client, &factory};
    WindowRegistry& registry = session.registry;
    TaskbarModel& taskbar = session.taskbar;
    int clockSecond = 100;
};

TEST_F(RegistryTest, KeysIgnoreLetterCaseAndCreateOnlyOnce) {
    IChannelWindow* lobby = registry.getChannelWindow(QStringLiteral("Lobby"), true);
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(registry.getChannelWindow(QStringLiteral("Lobby"), true), lobby);
    // False means look up without creating. Three calls in two spellings end at the same window,
    // so the journal holds a single create line with the first spelling.
    EXPECT_EQ(registry.getChannelWindow(QStringLiteral("LOBBY"), false), lobby);
    EXPECT_EQ(journal.take(), QStringList{"factory.createChannelWindow(Lobby)"});

    // The three collections are separate: a dialog named like a room is another window.
    IDialogWindow* dialog = registry.getDialogWindow(QStringLiteral("lobby"), true);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(registry.getWhoisWindow(QStringLiteral("Lobby"), false), nullptr);
}

TEST_F(RegistryTest, ClosedWindowIsNotFoundAndReopensFresh) {
    IChannelWindow* first = registry.getChannelWindow(QStringLiteral("Raum"), true);
    registry.removeChannelWindow(QStringLiteral("rAUM"));
    EXPECT_EQ(registry.getChannelWindow(QStringLiteral("Raum"), false), nullptr);
    // The text repeats the name of the failed lookup, not the spelling used for the removal.
    EXPECT_EQ(registry.channels.lastError(), QStringLiteral("Channel Raum not found"));
    IChannelWindow* second = registry.getChannelWindow(QStringLiteral("Raum"), true);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    registry.removeChannelWindow(QStringLiteral("nie da"));  // ignored
    EXPECT_EQ(registry.channels.values(), QList<IChannelWindow*>{second});
}

TEST_F(RegistryTest, NotFoundTextsPerKind) {
    EXPECT_EQ(registry.getDialogWindow(QStringLiteral("anna"), false), nullptr);
    EXPECT_EQ(registry.dialogs.lastError(), QStringLiteral("Dialog with anna not found"));
    EXPECT_EQ(registry.getWhoisWindow(QStringLiteral("bob"), false), nullptr);
    EXPECT_EQ(registry.whois.lastError(), QStringLiteral("Whois about bob not found"));
    // A lookup with false does not reach the factory, so nothing is written.
    EXPECT_TRUE(journal.take().isEmpty());
}

// Without a factory nothing can be made: creating fails and names the key like a lookup.
TEST_F(RegistryTest, CreatingWithoutAFactoryFailsWithTheNotFoundText) {
    WindowRegistry bare;
    EXPECT_EQ(bare.getChannelWindow(QStringLiteral("Lobby"), true), nullptr);
    EXPECT_EQ(bare.channels.lastError(), QStringLiteral("Channel Lobby not found"));
    EXPECT_EQ(bare.newDialogWindow(QStringLiteral("anna")), nullptr);
    EXPECT_EQ(bare.dialogs.lastError(), QStringLiteral("Dialog with anna not found"));
    EXPECT_EQ(bare.getWhoisWindow(QStringLiteral("bob"), true), nullptr);
    EXPECT_EQ(bare.whois.lastError(), QStringLiteral("Whois about bob not found"));
    // A failed create must not leave an empty entry behind that a later lookup could find.
    EXPECT_TRUE(bare.channels.isEmpty() && bare.dialogs.isEmpty() && bare.whois.isEmpty());
}

TEST_F(RegistryTest, OrderIsCreationOrder) {
    auto* b = registry.getChannelWindow(QStringLiteral("b"), true);
    auto* a = registry.getChannelWindow(QStringLiteral("a"), true);
    auto* c = registry.getChannelWindow(QStringLiteral("c"), true);
    registry.removeChannelWindow(QStringLiteral("a"));
    auto* a2 = registry.getChannelWindow(QStringLiteral("A"), true);
    EXPECT_NE(a, a2);
    // Created as b, a, c. Removing a leaves b, c, and the new window goes to the end instead of
    // back into its old slot.
    EXPECT_EQ(registry.channels.values(), (QList<IChannelWindow*>{b, c, a2}));
}

TEST_F(RegistryTest, SharedPlacementMovesOnceAndRestores) {
    FakeChannel one(journal, QStringLiteral("one")), two(journal, QStringLiteral("two")),
        three(journal, QStringLiteral("three"));
    one.rect = QRect(0, 0, 800, 600);
    two.rect = QRect(10, 10, 200, 100);
    three.rect = QRect(30, 30, 300, 300);
    three.normal = false;  // minimised: stays where it is
    for (IChildWindow* w : {static_cast<IChildWindow*>(&one), static_cast<IChildWindow*>(&two),
                            static_cast<IChildWindow*>(&three)}) {
        taskbar.AddTaskbarTab(w, QStringLiteral("channel-off"));
    }
    // Switching on gives the other normal windows the rectangle of the one passed in and saves
    // their old one in ori: two goes from (10, 10, 200, 100) to (0, 0, 800, 600). The mode then
    // reads -1, and 0 once switched off.
    ArrangeSharedPlacement(session, true, &one);
    EXPECT_EQ(two.rect, one.rect);
    EXPECT_EQ(two.ori, QRect(10, 10, 200, 100));
    EXPECT_EQ(three.rect, QRect(30, 30, 300, 300));
    EXPECT_FALSE(one.ori.isValid());  // already in place: no memory taken
    EXPECT_EQ(session.SharedPlacementMode, -1);

    // Moves two by hand to expose a repeated run: that would push it back to (0, 0, 800, 600) and
    // overwrite ori with (1, 1, 50, 50), losing the place to restore.
    two.rect = QRect(1, 1, 50, 50);
    ArrangeSharedPlacement(session, true, &one);  // second call returns at once
    EXPECT_EQ(two.rect, QRect(1, 1, 50, 50));

    ArrangeSharedPlacement(session, false, &one);
    EXPECT_EQ(two.rect, QRect(10, 10, 200, 100));
    EXPECT_EQ(one.rect, QRect(0, 0, 800, 600));  // no memory: left alone
    EXPECT_EQ(session.SharedPlacementMode, 0);
    for (IChildWindow* w : {static_cast<IChildWindow*>(&one), static_cast<IChildWindow*>(&two),
                            static_cast<IChildWindow*>(&three)}) {
        taskbar.RemoveTaskbarTab(w);
    }
}

// ---- Task bar ----

TEST_F(RegistryTest, TabCaptionHasFiftyBlanksAndToolTipTheBareCaption) {
    FakeChannel w(journal, QStringLiteral("Lobby"));
    w.captionText = QStringLiteral("Lobby");
    // The spy must exist before the tab is added, since the first tab selects itself and that one
    // signal is counted below.
    QSignalSpy selected(&taskbar, &TaskbarModel::selectionChanged);
    taskbar.AddTaskbarTab(&w, QStringLiteral("channel-off"));
    ASSERT_EQ(taskbar.tabs().size(), 1);
    const auto& tab = taskbar.tabs().at(0);
    EXPECT_EQ(tab.caption, QStringLiteral("Lobby") + QString(50, QLatin1Char(' ')));
    EXPECT_EQ(tab.toolTip, QStringLiteral("Lobby"));
    EXPECT_EQ(tab.iconKey, QStringLiteral("channel-off"));
    EXPECT_EQ(tab.windowId, w.windowId());
    EXPECT_EQ(taskbar.selectedIndex(), 0);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(taskbar.TaskbarWindows(), QList<IChildWindow*>{&w});

    w.captionText = QStringLiteral("Neu - Browser");
    // The new caption is read from the window itself. An empty icon key means keep the present
    // icon, so channel-off survives until dia-on is passed.
    taskbar.UpdateTaskbarTab(&w, QString());
    EXPECT_EQ(taskbar.tabs().at(0).caption, QStringLiteral("Neu - Browser") + QString(50, ' '));
    EXPECT_EQ(taskbar.tabs().at(0).iconKey, QStringLiteral("channel-off"));
    taskbar.UpdateTaskbarTab(&w, QStringLiteral("dia-on"));
    EXPECT_EQ(taskbar.tabs().at(0).iconKey, QStringLiteral("dia-on"));

    taskbar.RemoveTaskbarTab(&w);
    EXPECT_TRUE(taskbar.tabs().isEmpty());
    EXPECT_TRUE(taskbar.TaskbarWindows().isEmpty());
    taskbar.RemoveTaskbarTab(&w);  // no tab: nothing
    taskbar.UpdateTaskbarTab(&w, QStringLiteral("x"));
}

TEST_F(RegistryTest, TabsAreMatchedByWindowNotByCaption) {
    FakeDialog a(journal, QStringLiteral("anna")), b(journal, QStringLiteral("anna"));
    a.captionText = b.captionText = QStringLiteral("anna");
    taskbar.AddTaskbarTab(&a, QStringLiteral("dia-off"));
    taskbar.AddTaskbarTab(&b, QStringLiteral("dia-off"));
    EXPECT_NE(a.windowId(), b.windowId());
    // Drops whatever adding the tabs wrote, so that just the two clicks are compared. Both
    // expected lines read alike because the dialogs share a name; indexOf tells them apart.
    journal.take();
    taskbar.tabClicked(1);
    taskbar.tabClicked(0);
    EXPECT_EQ(journal.take(),
              (QStringList{"dialog(anna).focusWindow()", "dialog(anna).focusWindow()"}));
    EXPECT_EQ(taskbar.indexOf(&b), 1);
    taskbar.RemoveTaskbarTab(&a);
    // Removing the tab at 0 moves the later one up, from index 1 to 0, so an index must not be
    // kept across a removal.
    EXPECT_EQ(taskbar.indexOf(&b), 0);
    taskbar.tabClicked(5);  // no such tab: nothing
    EXPECT_TRUE(journal.take().isEmpty());
    taskbar.RemoveTaskbarTab(&b);
}

TEST_F(RegistryTest, AtMostThreeSelectionsPerClockSecond) {
    FakeChannel a(journal, QStringLiteral("a")), b(journal, QStringLiteral("b"));
    taskbar.AddTaskbarTab(&a, QStringLiteral("channel-off"));
    taskbar.AddTaskbarTab(&b, QStringLiteral("channel-off"));
    // Adding selects without counting toward the limit.
    const struct {
        int second;
        IChildWindow* window;
        int selectedAfter;
    } steps[] = {
        {7, &a, 0}, {7, &b, 1}, {7, &a, 0}, {7, &b, 0}, {7, &b, 0},  // 4th and 5th dropped
        {8, &b, 1},                                                  // a new second
    };
    // In second 7 the picks a, b, a use up the three allowed, so the next two requests for b leave
    // index 0 selected. Second 8 starts a new count and b gets index 1.
    for (const auto& step : steps) {
        clockSecond = step.second;
        taskbar.SelectTaskbarTab(step.window);
        EXPECT_EQ(taskbar.selectedIndex(), step.selectedAfter);
    }
    taskbar.RemoveTaskbarTab(&a);
    taskbar.RemoveTaskbarTab(&b);
}

}  // namespace
