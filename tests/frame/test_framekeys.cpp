#include "support/named.h"
#include "conversation/talkline.h"
#include "windowsfixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>

namespace {

// The multiple-document keys, typed where the user's focus is: in a child window's talk line.
class FrameKeysTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        frame()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
    }
    // Gives the child the focus (its talk line, for a conversation window), as a click would.
    void focus(frmChannel* window) {
        window->focusWindow();
        window->talkLine()->setFocus();
    }
    static void type(QKeyCombination key) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    }
    // On X11 desktops a child window's own menu closes with Ctrl+W, not Ctrl+F4 (the test
    // platform follows the Windows key scheme): take Ctrl+F4 off those menus, as X11 has them.
    void useX11WindowMenuKeys() {
        for (QMdiSubWindow* sub : named<QMdiArea>(frame(), "mdiArea")->subWindowList()) {
            for (QAction* action : sub->systemMenu()->actions()) {
                QList<QKeySequence> keys = action->shortcuts();
                keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_F4));
                action->setShortcuts(keys);
            }
        }
    }
    QWidget* activeChild() const {
        QMdiSubWindow* sub = named<QMdiArea>(frame(), "mdiArea")->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }
};

TEST_F(FrameKeysTest, CtrlF4ClosesTheActiveChildAndLeavesItsRoomOnce) {
    frmChannel* lobby = joinRoom(QStringLiteral("Lobby"));
    QPointer<frmChannel> keller = joinRoom(QStringLiteral("Keller"));
    ASSERT_TRUE(lobby && keller);
    useX11WindowMenuKeys();
    focus(keller);
    type(Qt::CTRL | Qt::Key_F4);
    EXPECT_EQ(socket->takeSentLines(), QStringList{"+Keller#A"});
    EXPECT_EQ(channel(QStringLiteral("Keller")), nullptr);
    EXPECT_EQ(channel(QStringLiteral("Lobby")), lobby);
    EXPECT_EQ(named<QMdiArea>(frame(), "mdiArea")->subWindowList().size(), 1);
    EXPECT_EQ(taskbar().tabs().size(), 1);
    QTest::qWait(0);
    EXPECT_TRUE(keller.isNull());
}

TEST_F(FrameKeysTest, CtrlTabAndCtrlShiftTabMoveBetweenChildWindows) {
    frmChannel* lobby = joinRoom(QStringLiteral("Lobby"));
    frmChannel* keller = joinRoom(QStringLiteral("Keller"));
    frmBrowser* browser = frame()->NewBrowserWindow();
    ASSERT_TRUE(lobby && keller && browser);
    focus(lobby);
    ASSERT_EQ(activeChild(), lobby);

    struct Step {
        QKeyCombination key;
        QWidget* active;
    };
    const Step steps[] = {
        {Qt::CTRL | Qt::Key_Tab, keller},
        {Qt::CTRL | Qt::Key_Tab, browser},
        {Qt::CTRL | Qt::Key_Tab, lobby},  // round again
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, browser},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, keller},
    };
    int n = 0;
    for (const Step& step : steps) {
        type(step.key);
        EXPECT_EQ(activeChild(), step.active) << "step " << n;
        // The focus goes along, so the next key works from the new window.
        EXPECT_TRUE(step.active->isAncestorOf(QApplication::focusWidget())) << "step " << n;
        ++n;
    }
    EXPECT_TRUE(socket->takeSentLines().isEmpty());
}

}  // namespace
