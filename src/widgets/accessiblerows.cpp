/*
 * Presents the rows of a widget to assistive tools as child interfaces. AccessibleRowsWidget
 * creates an AccessibleRow when it is first asked for, keeps its id in rows_ and returns the same
 * one until clearRows(). The row stores no content but asks its source each time, so rows that
 * changed need notifyRowsChanged to drop the cached ones.
 */
#include "widgets/accessiblerows.h"

#include <QWidget>

// With this default, interface_cast offers no action interface for the row.
QStringList AccessibleRowSource::rowActions(int) const {
    return {};
}

void AccessibleRowSource::doRowAction(int, const QString&) const {}

int AccessibleRowSource::rowAt(const QPoint& local) const {
    for (int row = 0; row < rowCount(); ++row) {
        if (rowRect(row).contains(local)) {
            return row;
        }
    }
    return -1;
}

// A row object can outlast its row: when the source shrinks, the index falls out of range, and
// text, rect, state and doAction rely on this test before asking the source.
bool AccessibleRow::isValid() const {
    return control_ && row_ >= 0 && row_ < source_->rowCount();
}

QWindow* AccessibleRow::window() const {
    return control_ ? control_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* AccessibleRow::parent() const {
    return control_ ? QAccessible::queryAccessibleInterface(control_.data()) : nullptr;
}

QString AccessibleRow::text(QAccessible::Text t) const {
    return isValid() ? source_->rowText(row_, t) : QString();
}

QRect AccessibleRow::rect() const {
    if (!isValid()) {
        return QRect();
    }
    const QRect local = source_->rowRect(row_);
    // The source works in the control's coordinates, while accessibility expects screen
    // coordinates; only the corner needs mapping.
    return QRect(control_->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State AccessibleRow::state() const {
    if (!isValid()) {
        QAccessible::State s;
        s.invalid = true;
        return s;
    }
    return source_->rowState(row_);
}

void* AccessibleRow::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface && !source_->rowActions(row_).isEmpty()) {
        // The cast must come before the conversion to void*, since the action base may lie at
        // another address than the object itself.
        return static_cast<QAccessibleActionInterface*>(this);
    }
    return nullptr;
}

void AccessibleRow::doAction(const QString& name) {
    if (isValid()) {
        source_->doRowAction(row_, name);
    }
}

QAccessibleInterface* AccessibleRowsWidget::child(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    const auto it = rows_.constFind(index);
    if (it != rows_.constEnd()) {
        return QAccessible::accessibleInterface(it.value());
    }
    // The row reads through this interface, which outlives it (clearRows() in the destructor).
    auto* row = new AccessibleRow(this, widget(), index);
    // Registering hands the object to Qt's accessibility cache, which is why only the id is kept
    // and clearRows() deletes through it.
    rows_.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

int AccessibleRowsWidget::indexOfChild(const QAccessibleInterface* child) const {
    const auto* row = dynamic_cast<const AccessibleRow*>(child);
    // A foreign interface, a row of another widget and a row whose index has gone stale all give
    // -1.
    return row && row->source() == this && row->isValid() ? row->row() : -1;
}

QAccessibleInterface* AccessibleRowsWidget::childAt(int x, int y) const {
    // A point outside the rows gives -1 from rowAt, which child() turns into a null pointer.
    return child(rowAt(widget()->mapFromGlobal(QPoint(x, y))));
}

void AccessibleRowsWidget::clearRows() {
    for (const QAccessible::Id id : std::as_const(rows_)) {
        // This destroys the row objects, so pointers obtained from child() must not be used
        // afterwards.
        QAccessible::deleteAccessibleInterface(id);
    }
    rows_.clear();
}

void AccessibleRowsWidget::notifyRowsChanged(QWidget* control) {
    if (auto* rows =
            dynamic_cast<AccessibleRowsWidget*>(QAccessible::queryAccessibleInterface(control))) {
        // Cleared before the event goes out, because a tool may ask for the children while
        // handling it and would otherwise meet old rows.
        rows->clearRows();
    }
    QAccessibleEvent event(control, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void AccessibleRowsWidget::notifyRowSelected(QWidget* control, int row) {
    QAccessibleEvent focus(control, QAccessible::Focus);
    // Names the row by the same 0-based index child() takes; without it the event would concern
    // the whole control.
    focus.setChild(row);
    QAccessible::updateAccessibility(&focus);
    QAccessibleEvent selection(control, QAccessible::Selection);
    selection.setChild(row);
    QAccessible::updateAccessibility(&selection);
}
