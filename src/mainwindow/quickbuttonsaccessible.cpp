// Screen-reader view of the quick-button bar: the bar is a tool bar; child 0 is the slot menu
// button, children 1 … n the quick buttons, named by caption and described by the text they
// send. Pressing one through the accessibility interface acts like a click.
#include "mainwindow/ctlquickbuttons.h"

#include "widgets/accessiblerows.h"

#include <QMenu>

namespace {

// Holds no copy of the buttons: its answers are read from the bar's model at the time of the call,
// so they follow a change of slot. Number n above 0 means buttons().at(n - 1), the same 1-based
// counting as ButtonAt() and ActivateButton(). The row methods do not check the upper bound, so
// callers must stay below rowCount().
class QuickButtonsAccessible : public AccessibleRowsWidget {
public:
    explicit QuickButtonsAccessible(ctlQuickButtons* bar)
        : AccessibleRowsWidget(bar, QAccessible::ToolBar) {}

    // The extra row is the menu button, so the count is 1 even when the slot has no buttons.
    int rowCount() const override { return int(bar()->model().buttons().size()) + 1; }

    QString rowText(int number, QAccessible::Text t) const override {
        if (number == 0) {
            return t == QAccessible::Name ? QStringLiteral("Buttonleiste wählen") : QString();
        }
        const ButtonEntry& b = bar()->model().buttons().at(number - 1);
        switch (t) {
            case QAccessible::Name: return b.Caption;
            case QAccessible::Description: return b.Text;
            default: return QString();
        }
    }

    QRect rowRect(int number) const override {
        return number == 0 ? bar()->model().MenuButtonRect()
                           : bar()->model().buttons().at(number - 1).rect();
    }

    QAccessible::Role rowRole(int number) const override {
        return number == 0 ? QAccessible::ButtonMenu : QAccessible::PushButton;
    }

    QAccessible::State rowState(int number) const override {
        QAccessible::State s;
        s.hasPopup = number == 0;
        const QRect r = rowRect(number);
        // Buttons are laid out without regard to the bar's width, so those starting past its right
        // edge count as invisible. At a width of 200 button 3 starts at 180 and is reported
        // visible although cut off; button 4 starts at 261 and is not.
        s.invisible = !bar()->isVisible() || r.left() >= bar()->width();
        // The model has one pressed flag for the whole bar; the mouse position decides which row
        // it applies to.
        s.pressed = bar()->model().Pressed() && r.contains(bar()->model().MousePoint());
        return s;
    }

    QStringList rowActions(int number) const override {
        return number == 0 ? QStringList{QAccessibleActionInterface::showMenuAction()}
                           : QStringList{QAccessibleActionInterface::pressAction()};
    }

    void doRowAction(int number, const QString& action) const override {
        if (number == 0 && action == QAccessibleActionInterface::showMenuAction()) {
            const QRect r = bar()->model().MenuButtonRect();
            // Opens the menu at the button's lower left corner without going through
            // MouseRelease(), whose result depends on where the mouse is.
            bar()->mnuChoose()->popup(bar()->mapToGlobal(r.bottomLeft()));
        } else if (number > 0 && action == QAccessibleActionInterface::pressAction()) {
            bar()->model().ActivateButton(number);
        }
    }

    // The menu button wins where it overlaps a button.
    int rowAt(const QPoint& local) const override {
        if (QuickButtonsModel::InRect(bar()->model().MenuButtonRect(), local)) {
            return 0;
        }
        const int number = bar()->model().ButtonAt(local);
        // ButtonAt() returns 0 for no hit, but 0 is the menu button's row here, so a miss is
        // turned into -1.
        return number ? number : -1;
    }

private:
    // The cast holds because the constructor accepts nothing but a ctlQuickButtons.
    ctlQuickButtons* bar() const { return static_cast<ctlQuickButtons*>(widget()); }
};

}  // namespace

void InstallQuickButtonsAccessibility() {
    installAccessibleRows<QuickButtonsAccessible, ctlQuickButtons>();
}
