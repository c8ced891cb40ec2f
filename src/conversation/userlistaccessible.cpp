#include "conversation/userlistaccessible.h"

#include "conversation/ctluserlist.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include <mutex>

namespace {

// One row; it reads the list live, so it stays right while rows move, and becomes invalid
// once its index is beyond the list's end.
class UserRowAccessible : public QAccessibleInterface {
public:
    UserRowAccessible(ctlUserList* list, int entryIndex) : list_(list), entry_(entryIndex) {}

    bool isValid() const override { return list_ && entry_ <= list_->model().count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return list_ ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) {
            return QString();
        }
        const UserListModel::Entry& e = list_->model().entry(entry_);
        switch (t) {
            case QAccessible::Name: return e.name;
            case QAccessible::Description: return QStringLiteral("Level %1").arg(e.level);
            default: return QString();
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) {
            return QRect();
        }
        const QRect local = list_->rowRect(entry_);
        return QRect(list_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const bool selected = list_->model().SelectedIndex() == entry_;
        s.selectable = true;
        s.focusable = true;
        s.selected = selected;
        s.focused = selected && list_->hasFocus();
        const QRect row = list_->rowRect(entry_);
        s.invisible = row.bottom() < 0 || row.top() > list_->height();
        return s;
    }

    int entryIndex() const { return entry_; }

private:
    QPointer<ctlUserList> list_;
    int entry_;
};

class UserListAccessible : public QAccessibleWidget {
public:
    explicit UserListAccessible(ctlUserList* list) : QAccessibleWidget(list, QAccessible::List) {}
    ~UserListAccessible() override { clearRows(); }

    int childCount() const override { return list()->model().count(); }

    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        const auto it = rows_.constFind(index);
        if (it != rows_.constEnd()) {
            return QAccessible::accessibleInterface(it.value());
        }
        auto* row = new UserRowAccessible(list(), index + 1);
        rows_.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* row = dynamic_cast<const UserRowAccessible*>(child);
        return row && row->isValid() ? row->entryIndex() - 1 : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = list()->mapFromGlobal(QPoint(x, y));
        for (int i = 1; i <= list()->model().count(); ++i) {
            if (list()->rowRect(i).contains(local)) {
                return child(i - 1);
            }
        }
        return nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        const int selected = list()->model().SelectedIndex();
        return selected > 0 ? child(selected - 1) : nullptr;
    }

    void clearRows() {
        for (const QAccessible::Id id : std::as_const(rows_)) {
            QAccessible::deleteAccessibleInterface(id);
        }
        rows_.clear();
    }

private:
    ctlUserList* list() const { return static_cast<ctlUserList*>(widget()); }

    mutable QHash<int, QAccessible::Id> rows_;
};

QAccessibleInterface* userListFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("ctlUserList") && object && object->isWidgetType()) {
        return new UserListAccessible(static_cast<ctlUserList*>(object));
    }
    return nullptr;
}

}  // namespace

void InstallUserListAccessibility() {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(userListFactory); });
}

void UserListRowsChanged(ctlUserList* list) {
    if (auto* iface =
            dynamic_cast<UserListAccessible*>(QAccessible::queryAccessibleInterface(list))) {
        iface->clearRows();
    }
    QAccessibleEvent event(list, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void UserListSelectionChanged(ctlUserList* list, int childIndex) {
    QAccessibleEvent focus(list, QAccessible::Focus);
    focus.setChild(childIndex);
    QAccessible::updateAccessibility(&focus);
    QAccessibleEvent selection(list, QAccessible::Selection);
    selection.setChild(childIndex);
    QAccessible::updateAccessibility(&selection);
}
