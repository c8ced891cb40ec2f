/*
 * Drives a shown user list with mouse and key events and checks what it signals, selects, paints
 * and tells accessibility clients. ListDriver turns an entry number into a point with the list's
 * own rowRect, sends the event there and logs the signals as text in order of arrival; the
 * table-driven cases compare that log with an expected one, while the other tests also look at
 * geometry, pixels or the accessible tree. Entries count from 1, and 0 stands for no entry or the
 * space below the last row. The fixture's users take the order alice, Bob, carl, and the expected
 * row numbers rest on it.
 */
#include "conversation/ctluserlist.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Drives a shown list with real mouse and key events and records its events as text.
class ListDriver {
public:
    // The connections name no context object, so they last as long as the list and write into this
    // very driver. The list must raise none of these signals once the driver is gone.
    explicit ListDriver(ctlUserList& list) : list_(list) {
        QObject::connect(&list, &ctlUserList::SelectionChanged, [this](const QString& n, int l) {
            events.append(QStringLiteral("SelectionChanged(%1,%2)").arg(n).arg(l));
        });
        QObject::connect(&list, &ctlUserList::DblClick, [this](const QString& n, int l) {
            events.append(QStringLiteral("DblClick(%1,%2)").arg(n).arg(l));
        });
        QObject::connect(&list, &ctlUserList::Click,
                         [this](int x, int y, int b, int s, const QString& n, int l) {
                             events.append(QStringLiteral("Click(%1,%2,%3,%4,%5,%6)")
                                               .arg(x)
                                               .arg(y)
                                               .arg(b)
                                               .arg(s)
                                               .arg(n)
                                               .arg(l));
                         });
    }

    // The point 10 pixels from the left in the middle of an entry's row; entry 0 means below
    // the last row.
    QPoint at(int entry) const {
        // The point hangs on the model's count and so moves down as users are added; it lies
        // inside the widget only while the rows leave at least 8 pixels free at the bottom.
        if (entry == 0) {
            return QPoint(10, list_.rowRect(list_.model().count()).bottom() + 8);
        }
        // rowRect is asked anew at each call, so the point follows the current layout and scroll
        // position. A test that needs an earlier position has to store it first.
        return QPoint(10, list_.rowRect(entry).center().y());
    }

    // The button joins held_ before the event goes out, because Qt's buttons() on a press already
    // includes the button that caused it.
    void press(int entry, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
        held_ |= b;
        send(QEvent::MouseButtonPress, at(entry), b, m);
    }
    // The reverse of press: buttons() on a release no longer holds the released button, so it
    // leaves held_ first.
    void release(int entry, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
        held_ &= ~Qt::MouseButtons(b);
        send(QEvent::MouseButtonRelease, at(entry), b, m);
    }
    // Stands for the second press of a double click only. The full gesture is press, release,
    // doubleClick, release, and the last release is needed to empty held_ again.
    void doubleClick(int entry) {
        held_ |= Qt::LeftButton;
        send(QEvent::MouseButtonDblClick, at(entry), Qt::LeftButton, {});
    }
    // A move has no causing button; what makes it a drag is held_, which still carries the buttons
    // pressed earlier.
    void move(int entry) { send(QEvent::MouseMove, at(entry), Qt::NoButton, {}); }
    void key(int k) { QTest::keyClick(&list_, static_cast<Qt::Key>(k)); }

    // Builds the text the Click handler would log, from the same point the driver sends to, so it
    // must be called while the layout is still that of the click. In the table, button is 1 for
    // left, 2 for right and 4 for middle, and shift is 3 for Shift and Ctrl together.
    QString clickAt(int entry, int button, int shift, const char* nick, int level) const {
        const QPoint p = at(entry);
        return QStringLiteral("Click(%1,%2,%3,%4,%5,%6)")
            .arg(p.x())
            .arg(p.y())
            .arg(button)
            .arg(shift)
            .arg(QString::fromUtf8(nick))
            .arg(level);
    }

    QStringList events;

private:
    // sendEvent delivers synchronously, so the signals are in the log when this returns. The event
    // goes straight to the list without the window system, which means no double click arises from
    // timing; doubleClick has to send one.
    void send(QEvent::Type type, QPoint pos, Qt::MouseButton b, Qt::KeyboardModifiers m) {
        QMouseEvent event(type, pos, list_.mapToGlobal(pos), b, held_, m);
        QApplication::sendEvent(&list_, &event);
    }

    ctlUserList& list_;
    // Buttons down at the moment, kept from one call to the next. A press without its release
    // would turn later moves into drags.
    Qt::MouseButtons held_;
};

class UserListWidget : public ::testing::Test {
protected:
    // Added as carl, alice, Bob, the users end up in rows 3, 1 and 2. Bob lies between the other
    // two although a plain byte comparison would put the capital letter first.
    void SetUp() override {
        list.resize(150, 200);
        list.AddUser(QStringLiteral("carl"), 9);
        list.AddUser(QStringLiteral("alice"), 0);
        list.AddUser(QStringLiteral("Bob"), 2);
        list.show();
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs on a list
        // that did not appear on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        list.setFocus();
    }

    // Must stay declared before driver, whose initializer connects to the finished list.
    ctlUserList list;
    ListDriver driver{list};
};

// Expectations are functions because a Click text holds pixel coordinates, which depend on the
// font and are known only once the fixture's list exists, long after the table is built.
struct EventCase {
    const char* name;
    int preselect;  // entry selected before, 0 for none
    std::function<void(ListDriver&)> act;
    std::function<QStringList(const ListDriver&)> expected;
};

void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.name;
}

class UserListEvents : public UserListWidget, public ::testing::WithParamInterface<EventCase> {};

TEST_P(UserListEvents, RaisedInOrder) {
    // With preselect 0 the point falls below the last row and hits no entry, so the case starts
    // without a selection.
    list.SelectItem(10, driver.at(GetParam().preselect).y());
    // Drops what the preselection may have raised, leaving only the signals of the action.
    driver.events.clear();
    GetParam().act(driver);
    EXPECT_EQ(driver.events, GetParam().expected(driver));
}

// The comma operator runs the steps of an action from left to right. Together the cases fix these
// rules: a press selects the row and reports it only if the selection changes, Click comes with
// the release, and a click below the last row carries an empty name and level 0.
INSTANTIATE_TEST_SUITE_P(
    Table, UserListEvents,
    ::testing::Values(
        EventCase{"LeftClickOnRow", 0, [](ListDriver& d) { d.press(2), d.release(2); },
                  [](const ListDriver& d) {
                      return QStringList{"SelectionChanged(Bob,2)", d.clickAt(2, 1, 0, "Bob", 2)};
                  }},
        EventCase{"ClickOnSelectedRow", 2, [](ListDriver& d) { d.press(2), d.release(2); },
                  [](const ListDriver& d) { return QStringList{d.clickAt(2, 1, 0, "Bob", 2)}; }},
        EventCase{"ClickBelowLastRow", 2, [](ListDriver& d) { d.press(0), d.release(0); },
                  [](const ListDriver& d) { return QStringList{d.clickAt(0, 1, 0, "", 0)}; }},
        EventCase{"RightClickThirdRow", 1,
                  [](ListDriver& d) { d.press(3, Qt::RightButton), d.release(3, Qt::RightButton); },
                  [](const ListDriver& d) {
                      return QStringList{"SelectionChanged(carl,9)", d.clickAt(3, 2, 0, "carl", 9)};
                  }},
        EventCase{"MiddleClickWithShiftAndCtrl", 1,
                  [](ListDriver& d) {
                      const auto mods = Qt::ShiftModifier | Qt::ControlModifier;
                      // Row 1 is already selected, so only the Click is expected, with 4 for the
                      // middle button and 3 for both modifiers.
                      d.press(1, Qt::MiddleButton, mods), d.release(1, Qt::MiddleButton, mods);
                  },
                  [](const ListDriver& d) { return QStringList{d.clickAt(1, 4, 3, "alice", 0)}; }},
        EventCase{
            "DoubleClick", 0,
            [](ListDriver& d) { d.press(1), d.release(1), d.doubleClick(1), d.release(1); },
            [](const ListDriver& d) {
                // Both releases happen at the same point and give the same text. The second press
                // raises DblClick but no SelectionChanged, as alice is selected by then.
                const QString click = d.clickAt(1, 1, 0, "alice", 0);
                return QStringList{"SelectionChanged(alice,0)", click, "DblClick(alice,0)", click};
            }},
        EventCase{"DragWithLeftButton", 0,
                  [](ListDriver& d) { d.press(1), d.move(2), d.move(3), d.release(3); },
                  [](const ListDriver& d) {
                      // The press and each row entered with the left button down report a
                      // selection, while the single Click names the row of the release, 3, and not
                      // that of the press.
                      return QStringList{"SelectionChanged(alice,0)", "SelectionChanged(Bob,2)",
                                         "SelectionChanged(carl,9)", d.clickAt(3, 1, 0, "carl", 9)};
                  }},
        EventCase{"MoveWithRightButtonDoesNotSelect", 0,
                  [](ListDriver& d) {
                      // The move to row 3 must leave no trace, but the release over row 2 selects
                      // Bob before it raises the Click.
                      d.press(1, Qt::RightButton), d.move(3), d.release(2, Qt::RightButton);
                  },
                  [](const ListDriver& d) {
                      return QStringList{"SelectionChanged(alice,0)", "SelectionChanged(Bob,2)",
                                         d.clickAt(2, 2, 0, "Bob", 2)};
                  }},
        EventCase{"UpWithoutSelectionSelectsLast", 0, [](ListDriver& d) { d.key(Qt::Key_Up); },
                  [](const ListDriver&) { return QStringList{"SelectionChanged(carl,9)"}; }},
        EventCase{"DownOnLastSelectsFirst", 3, [](ListDriver& d) { d.key(Qt::Key_Down); },
                  [](const ListDriver&) { return QStringList{"SelectionChanged(alice,0)"}; }},
        EventCase{
            "LeftAndRightMoveToo", 2,
            [](ListDriver& d) { d.key(Qt::Key_Left), d.key(Qt::Key_Right), d.key(Qt::Key_Right); },
            [](const ListDriver&) {
                // Left acts like Up and Right like Down: from row 2 the keys lead to 1, then 2,
                // then 3.
                return QStringList{"SelectionChanged(alice,0)", "SelectionChanged(Bob,2)",
                                   "SelectionChanged(carl,9)"};
            }},
        EventCase{
            "OtherKeysDoNothing", 2,
            [](ListDriver& d) { d.key(Qt::Key_A), d.key(Qt::Key_Return), d.key(Qt::Key_PageDown); },
            [](const ListDriver&) { return QStringList{}; }}),
    [](const auto& row) { return std::string(row.param.name); });

// Up and Down wrap around at the ends, and with no rows there is nothing to wrap to. The log is
// not cleared after Clear, so emptying a list without a selection must be silent too.
TEST_F(UserListWidget, ArrowKeysOnAnEmptyListDoNothing) {
    list.Clear();
    for (const int k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}) {
        driver.key(k);
    }
    EXPECT_TRUE(driver.events.isEmpty());
    EXPECT_FALSE(list.UserSelected());
    EXPECT_EQ(list.SelectedUser(), QString());
}

// With a text height of 15, for example, the rows are 17 high and start at 2, 19 and 36, without a
// gap between them.
TEST_F(UserListWidget, RowsStartAtTwoAndAreTextHeightPlusTwo) {
    const int h = list.fontMetrics().height();
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(list.rowRect(i), QRect(0, 2 + (i - 1) * (h + 2), list.width(), h + 2));
    }
}

// Looks for one pixel of exactly this colour, so blended glyph edges do not count. The outer
// columns are left out to keep the list's border from matching. Row coordinates serve as pixel
// indexes, which fits a grab at device pixel ratio 1.
bool rowHasColour(const QImage& image, const QRect& row, const QColor& colour) {
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = 4; x < row.right() - 2; ++x) {
            if (image.pixelColor(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

// zz lands in row 4, which gives levels 0, 2, 9 and 12 from top to bottom. Levels 9 and 12 must
// show the red, level 0 must not, and the selected Bob is white on black.
TEST_F(UserListWidget, DrawsLevelColoursAndInvertsTheSelection) {
    list.AddUser(QStringLiteral("zz"), 12);
    list.SelectItem(10, driver.at(2).y());
    const QImage image = list.grab().toImage();
    const QRect selected = list.rowRect(2);
    // Eight pixels from the right edge these short names have ended, so the pixel shows the
    // background alone.
    EXPECT_EQ(image.pixelColor(list.width() - 8, selected.center().y()), QColor(Qt::black));
    EXPECT_TRUE(rowHasColour(image, selected, Qt::white));
    EXPECT_EQ(image.pixelColor(list.width() - 8, list.rowRect(1).center().y()), QColor(Qt::white));
    EXPECT_TRUE(rowHasColour(image, list.rowRect(3), QColor(198, 15, 15)));
    EXPECT_TRUE(rowHasColour(image, list.rowRect(4), QColor(198, 15, 15)));
    EXPECT_FALSE(rowHasColour(image, list.rowRect(1), QColor(198, 15, 15)));
}

// With false as its third argument AddUser changes the model but not the rows used for hits. The y
// of the first row therefore still means alice, and aaron, who sorts before her, is hit there only
// after Redraw.
TEST_F(UserListWidget, UpdateDisplayFalseKeepsTheOldLayoutForHitTests) {
    const int firstRowY = driver.at(1).y();
    list.AddUser(QStringLiteral("aaron"), 0, false);
    list.SelectItem(10, firstRowY);
    EXPECT_EQ(list.SelectedUser(), QStringLiteral("alice"));
    list.Redraw();
    list.SelectItem(10, firstRowY);
    EXPECT_EQ(list.SelectedUser(), QStringLiteral("aaron"));
}

TEST_F(UserListWidget, ScrollingReachesRowsBelowTheBottom) {
    list.resize(150, 100);
    auto* bar = list.findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden());
    for (int i = 0; i < 30; ++i) {
        // Padding to two digits makes text order equal number order: user00 to user29 follow carl,
        // which gives 33 entries with user29 last.
        list.AddUser(QStringLiteral("user%1").arg(i, 2, 10, QLatin1Char('0')), 0);
    }
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(list.scrollOffset(), 0);
    const int h = list.fontMetrics().height();
    EXPECT_EQ(list.rowRect(2).top(), 2 + h + 2);

    driver.key(Qt::Key_Up);  // wraps to the last row and brings it into view
    const int last = list.model().count();
    EXPECT_EQ(list.SelectedUser(), list.model().entry(last).name);
    EXPECT_GT(list.scrollOffset(), 0);
    // rowRect takes the scroll offset into account; counted from the top of all rows, row 33 would
    // end far below the 100 pixels of the widget.
    EXPECT_LE(list.rowRect(last).bottom(), list.height());
    EXPECT_GE(list.rowRect(last).top(), 0);

    driver.events.clear();
    driver.press(last - 1), driver.release(last - 1);
    // Row 32 is user28 with level 0. Its selection and its Click must both arrive, which shows
    // that hits on a scrolled list find the right entry.
    ASSERT_EQ(driver.events.size(), 2);
    EXPECT_EQ(driver.events.at(0),
              QStringLiteral("SelectionChanged(%1,0)").arg(list.model().entry(last - 1).name));
}

// Accessible children count from 0 and entries from 1, so the selected entry 2 is child 1.
// Interfaces are compared by address, which requires the list to hand out the same object for a
// row each time.
TEST_F(UserListWidget, AccessibleRowsCarryNamesAndSelection) {
    list.SelectItem(10, driver.at(2).y());
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::List);
    ASSERT_EQ(iface->childCount(), 3);
    const char* expected[] = {"alice", "Bob", "carl"};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* row = iface->child(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->role(), QAccessible::ListItem);
        EXPECT_EQ(row->text(QAccessible::Name), QString::fromUtf8(expected[i]));
        EXPECT_EQ(row->state().selected, i == 1);
        EXPECT_EQ(iface->indexOfChild(row), i);
        EXPECT_EQ(row->parent(), iface);
    }
    EXPECT_EQ(iface->focusChild(), iface->child(1));
    // The interface is not queried again: it has to follow the model, so Bob moves up to child 0.
    list.RemoveUser(QStringLiteral("alice"));
    EXPECT_EQ(iface->childCount(), 2);
    EXPECT_EQ(iface->child(0)->text(QAccessible::Name), QStringLiteral("Bob"));
}

// A row belongs to its own list only, is hit where it is drawn and offers nothing to press.
TEST_F(UserListWidget, AccessibleRowsAreFoundWhereTheyAreDrawn) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(iface, nullptr);
    QAccessibleInterface* bob = iface->child(1);
    ASSERT_NE(bob, nullptr);
    // Accessible rectangles are in screen coordinates, hence the mapping of the row's top left
    // corner.
    EXPECT_EQ(bob->rect(),
              QRect(list.mapToGlobal(list.rowRect(2).topLeft()), list.rowRect(2).size()));
    const QPoint inBob = list.mapToGlobal(driver.at(2));
    EXPECT_EQ(iface->childAt(inBob.x(), inBob.y()), bob);
    const QPoint below = list.mapToGlobal(driver.at(0));
    EXPECT_EQ(iface->childAt(below.x(), below.y()), nullptr);
    EXPECT_EQ(bob->actionInterface(), nullptr);
    // Three users give children 0 to 2, so 3 is the first index past the end and must yield null.
    EXPECT_EQ(iface->child(3), nullptr);
    EXPECT_EQ(iface->focusChild(), nullptr);

    // Two users give this list a child 1 as well. A lookup by row number alone would accept the
    // other list's row; the expected -1 demands that the owner is checked too.
    ctlUserList other;
    other.AddUser(QStringLiteral("dora"), 1);
    other.AddUser(QStringLiteral("emil"), 1);
    QAccessibleInterface* otherIface = QAccessible::queryAccessibleInterface(&other);
    ASSERT_NE(otherIface, nullptr);
    EXPECT_EQ(otherIface->indexOfChild(bob), -1);
    EXPECT_EQ(iface->indexOfChild(otherIface->child(1)), -1);
}

}  // namespace
