/*
 * Presents a ctlUserList to screen readers as a list, reading each row's text and state from the
 * list's model at the moment of the call. Row numbers here start at 0 while the model's users
 * start at 1, so every lookup adds one and the selection, on its way back, subtracts one.
 */
#include "conversation/userlistaccessible.h"

#include "conversation/ctluserlist.h"
#include "widgets/accessiblerows.h"

namespace {

// Rows are the model's entries 1 … count, children 0 … count - 1.
class UserListAccessible : public AccessibleRowsWidget {
public:
    explicit UserListAccessible(ctlUserList* list)
        : AccessibleRowsWidget(list, QAccessible::List) {}

    int rowCount() const override { return list()->model().count(); }

    QString rowText(int row, QAccessible::Text t) const override {
        const UserListModel::Entry& e = list()->model().entry(row + 1);
        switch (t) {
            case QAccessible::Name: return e.name;
            case QAccessible::Description: return QStringLiteral("Level %1").arg(e.level);
            default: return QString();
        }
    }

    QRect rowRect(int row) const override { return list()->rowRect(row + 1); }
    QAccessible::Role rowRole(int) const override { return QAccessible::ListItem; }

    QAccessible::State rowState(int row) const override {
        QAccessible::State s;
        const bool selected = list()->model().SelectedIndex() == row + 1;
        s.selectable = true;
        s.focusable = true;
        s.selected = selected;
        // The model has one selection and no separate focus, so the selected row counts as
        // focused, but only while the list has the keyboard focus.
        s.focused = selected && list()->hasFocus();
        const QRect r = rowRect(row);
        s.invisible = r.bottom() < 0 || r.top() > list()->height();
        return s;
    }

    // The selected row, even while the list itself lacks the focus; none without a selection.
    QAccessibleInterface* focusChild() const override {
        // Entry 3 selected gives child 2; no selection is index 0 and asks for child -1.
        return child(list()->model().SelectedIndex() - 1);
    }

private:
    ctlUserList* list() const { return static_cast<ctlUserList*>(widget()); }
};

}  // namespace

void InstallUserListAccessibility() {
    installAccessibleRows<UserListAccessible, ctlUserList>();
}

void UserListRowsChanged(ctlUserList* list) {
    AccessibleRowsWidget::notifyRowsChanged(list);
}

void UserListSelectionChanged(ctlUserList* list, int childIndex) {
    // Passed on unchanged: a caller holding SelectedIndex() has to subtract one first.
    AccessibleRowsWidget::notifyRowSelected(list, childIndex);
}
