#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <mutex>

// Screen-reader support for an owner-drawn control made of rows or items (a list, a bar of
// buttons) that has no child widgets of its own. The control's interface derives from
// AccessibleRowsWidget and describes its rows; assistive tools see each row as an AccessibleRow
// child. Rows are numbered like the children, from 0.

// What a control tells assistive tools about its rows.
class AccessibleRowSource {
public:
    virtual ~AccessibleRowSource() = default;

    virtual int rowCount() const = 0;
    // The calls below are made only for rows below rowCount(), except rowRole() and
    // rowActions(), which answer from the row number alone.
    virtual QString rowText(int row, QAccessible::Text t) const = 0;
    // In the control's own coordinates.
    virtual QRect rowRect(int row) const = 0;
    virtual QAccessible::Role rowRole(int row) const = 0;
    virtual QAccessible::State rowState(int row) const = 0;
    // A row without actions offers no action interface at all.
    virtual QStringList rowActions(int row) const;
    // Acts on the control, which the description only reads.
    virtual void doRowAction(int row, const QString& action) const;
    // The row under a point in the control's coordinates, or -1. By default the first row
    // whose rectangle holds the point.
    virtual int rowAt(const QPoint& local) const;
};

// One row. It reads the control live, so it stays right while rows change, and turns invalid
// once its number is beyond the last row or the control is gone.
class AccessibleRow : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleRow(const AccessibleRowSource* source, QWidget* control, int row)
        : source_(source), control_(control), row_(row) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return source_->rowRole(row_); }
    QAccessible::State state() const override;

    void* interface_cast(QAccessible::InterfaceType type) override;
    QStringList actionNames() const override { return source_->rowActions(row_); }
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    const AccessibleRowSource* source() const { return source_; }
    int row() const { return row_; }

private:
    // Owned by the control's interface, which deletes its rows before it goes.
    const AccessibleRowSource* source_;
    QPointer<QWidget> control_;
    int row_;
};

// The control itself: one child per row. Row interfaces are made on demand and kept by
// number until clearRows().
class AccessibleRowsWidget : public QAccessibleWidget, public AccessibleRowSource {
public:
    AccessibleRowsWidget(QWidget* control, QAccessible::Role role)
        : QAccessibleWidget(control, role) {}
    ~AccessibleRowsWidget() override { clearRows(); }

    int childCount() const override { return rowCount(); }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // Forgets the row interfaces handed out (they are deleted).
    void clearRows();

    // For the control: its rows were added, removed or reordered. Held row interfaces are
    // dropped so that none keeps reading a row that moved under it.
    static void notifyRowsChanged(QWidget* control);
    // For the control: the focus and selection moved to a row.
    static void notifyRowSelected(QWidget* control, int row);

private:
    mutable QHash<int, QAccessible::Id> rows_;
};

// Makes Interface (an AccessibleRowsWidget taking a Control*) the accessible interface of every
// Control. Installing more than once does nothing.
template <typename Interface, typename Control>
QAccessibleInterface* accessibleRowsFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(Control::staticMetaObject.className()) && object &&
        object->isWidgetType()) {
        return new Interface(static_cast<Control*>(object));
    }
    return nullptr;
}

template <typename Interface, typename Control>
void installAccessibleRows() {
    static std::once_flag once;
    std::call_once(once,
                   [] { QAccessible::installFactory(accessibleRowsFactory<Interface, Control>); });
}
