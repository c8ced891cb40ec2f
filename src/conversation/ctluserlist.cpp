/*
 * Draws the user list and turns mouse, wheel and key input into selection changes and signals. The
 * model holds the entries, the selection and the row layout in content coordinates, while the
 * widget adds the scroll offset when it hit-tests and takes it off when it draws. A change goes to
 * the model first, then Redraw() lays out the rows, fits the scroll bar and schedules the
 * painting. Entry indexes are 1-based here and become 0-based only for the accessibility calls.
 */
#include "conversation/ctluserlist.h"

#include "conversation/userlistaccessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {

// Other buttons give 0, and Click is still raised for them.
int buttonCode(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return ctlUserList::kLeftButton;
        case Qt::RightButton: return ctlUserList::kRightButton;
        case Qt::MiddleButton: return ctlUserList::kMiddleButton;
        default: return 0;
    }
}

// The codes are bits and add up: Ctrl with Alt gives 2 + 4 = 6.
int shiftCode(Qt::KeyboardModifiers modifiers) {
    int code = 0;
    if (modifiers & Qt::ShiftModifier) {
        code |= 1;
    }
    if (modifiers & Qt::ControlModifier) {
        code |= 2;
    }
    if (modifiers & Qt::AltModifier) {
        code |= 4;
    }
    return code;
}

}  // namespace

// The scroll bar is made in the initialiser list because setFont() can already lead to Redraw()
// through changeEvent(), and Redraw() uses it.
ctlUserList::ctlUserList(QWidget* parent) : QWidget(parent), scrollBar_(new QScrollBar(this)) {
    InstallUserListAccessibility();
    QFont listFont(QStringLiteral("Tahoma"));
    listFont.setPointSizeF(9);
    listFont.setBold(true);
    setFont(listFont);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so paintEvent() has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    scrollBar_->setOrientation(Qt::Vertical);
    scrollBar_->setCursor(Qt::ArrowCursor);
    scrollBar_->hide();
    // Scrolling needs only a repaint, since the rows are laid out independently of the scroll
    // position.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this] { update(); });
    Redraw();
}

// With updateDisplay false, a caller can add many users and call Redraw() once at the end; until
// then the layout isn't refreshed.
void ctlUserList::AddUser(const QString& nickName, qint16 level, bool updateDisplay) {
    model_.AddUser(nickName, level);
    notifyRowsChanged();
    if (updateDisplay) {
        Redraw();
    }
}

void ctlUserList::RemoveUser(const QString& nickName, bool updateDisplay) {
    model_.RemoveUser(nickName);
    notifyRowsChanged();
    if (updateDisplay) {
        Redraw();
    }
}

void ctlUserList::UpdateUser(const QString& nickName, qint16 level, bool updateDisplay) {
    model_.UpdateUser(nickName, level);
    if (updateDisplay) {
        Redraw();
    }
}

void ctlUserList::Clear(bool updateDisplay) {
    model_.Clear();
    notifyRowsChanged();
    if (updateDisplay) {
        Redraw();
    }
}

void ctlUserList::SelectItem(int x, int y, bool updateDisplay) {
    const bool changed = model_.SelectItem(x, y + scrollOffset());
    if (changed) {
        emitSelectionChanged();
    }
    if (updateDisplay) {
        Redraw();
    }
}

void ctlUserList::FixLeak() {
    model_.FixLeak();
    notifyRowsChanged();
}

void ctlUserList::Redraw() {
    // The layout comes first because the scroll range is taken from the content height.
    model_.Layout(fontMetrics().height(), width());
    updateScrollBar();
    update();
}

// The row's right and bottom lie just past its last pixel, while a QRect made of two points
// includes both, hence the - 1. A row from 20 to 36 scrolled by 10 covers pixels 10 to 25, a
// height of 16.
QRect ctlUserList::rowRect(int index) const {
    const UserRow& row = model_.entry(index).row;
    return QRect(QPoint(row.left, row.top - scrollOffset()),
                 QPoint(row.right - 1, row.bottom - 1 - scrollOffset()));
}

int ctlUserList::scrollOffset() const {
    // isHidden() tells whether the bar itself was hidden, so this also holds while the list's
    // window isn't shown yet, when isVisible() would be false.
    return scrollBar_->isHidden() ? 0 : scrollBar_->value();
}

void ctlUserList::updateScrollBar() {
    const int overflow = model_.ContentHeight() - height();
    const int barWidth = scrollBar_->sizeHint().width();
    scrollBar_->setGeometry(width() - barWidth - 2, 2, barWidth, std::max(0, height() - 4));
    if (overflow > 0) {
        // Content of 500 pixels in a height of 300 gives the range 0 to 200. Qt pulls the current
        // value into a smaller range, so a list that shrinks doesn't stay scrolled past its end.
        scrollBar_->setRange(0, overflow);
        scrollBar_->setPageStep(std::max(1, height()));
        scrollBar_->setSingleStep(std::max(1, fontMetrics().height() + 2));
        scrollBar_->show();
    } else {
        scrollBar_->setRange(0, 0);
        scrollBar_->hide();
    }
}

// Scrolls just far enough to show the selected row, leaving 2 pixels for the edge. With height 200
// and scroll 0, a row from 300 to 316 sets the value to 316 - 200 + 2 = 118, which puts its bottom
// at 198.
void ctlUserList::scrollToSelection() {
    if (!model_.UserSelected() || scrollBar_->isHidden()) {
        return;
    }
    const UserRow& row = model_.entry(model_.SelectedIndex()).row;
    const int top = scrollBar_->value();
    if (row.top < top + 2) {
        scrollBar_->setValue(row.top - 2);
    } else if (row.bottom > top + height() - 2) {
        scrollBar_->setValue(row.bottom - height() + 2);
    }
}

void ctlUserList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setFont(font());
    const int ascent = fontMetrics().ascent();
    for (int i = 1; i <= model_.count(); ++i) {
        const UserListModel::Entry& e = model_.entry(i);
        const QRect row = rowRect(i);
        if (row.bottom() < 0 || row.top() > height()) {
            continue;
        }
        if (i == model_.SelectedIndex()) {
            painter.fillRect(row, Qt::black);
            painter.setPen(Qt::white);
        } else {
            painter.setPen(UserListModel::LevelColor(e.level));
        }
        // drawText() takes the baseline, so the ascent is added to the row's top.
        painter.drawText(4, row.top() + ascent, e.name);
    }
    // Drawn last, so that rows reaching the border don't cover the edge.
    drawSunkenEdge(painter);
}

void ctlUserList::drawSunkenEdge(QPainter& painter) const {
    // Lines include both end points, so the last pixel is width - 1. Where lines share a corner
    // the later one wins: the bottom left pixel ends up white.
    const int r = width() - 1;
    const int b = height() - 1;
    // Outer ring: shadow above and left, highlight below and right; inner ring darker.
    painter.setPen(QColor(160, 160, 160));
    painter.drawLine(0, 0, r, 0);
    painter.drawLine(0, 0, 0, b);
    painter.setPen(Qt::white);
    painter.drawLine(0, b, r, b);
    painter.drawLine(r, 0, r, b);
    painter.setPen(QColor(105, 105, 105));
    painter.drawLine(1, 1, r - 1, 1);
    painter.drawLine(1, 1, 1, b - 1);
    painter.setPen(QColor(227, 227, 227));
    painter.drawLine(1, b - 1, r - 1, b - 1);
    painter.drawLine(r - 1, 1, r - 1, b - 1);
}

void ctlUserList::resizeEvent(QResizeEvent*) {
    Redraw();
}

void ctlUserList::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        Redraw();
    }
    QWidget::changeEvent(event);
}

void ctlUserList::selectAtPointer(const QPointF& pos) {
    SelectItem(static_cast<int>(std::lround(pos.x())), static_cast<int>(std::lround(pos.y())));
}

void ctlUserList::mousePressEvent(QMouseEvent* event) {
    selectAtPointer(event->position());
}

void ctlUserList::mouseMoveEvent(QMouseEvent* event) {
    // A drag with another button leaves the selection alone until the release.
    if (event->buttons() & Qt::LeftButton) {
        selectAtPointer(event->position());
    }
}

void ctlUserList::mouseReleaseEvent(QMouseEvent* event) {
    // Selecting first makes Click carry the selection as it stands after this release.
    selectAtPointer(event->position());
    const QPoint p = event->position().toPoint();
    emit Click(p.x(), p.y(), buttonCode(event->button()), shiftCode(event->modifiers()),
               model_.SelectedUser(), model_.SelectedLevel());
}

// The second press of a double click raises only DblClick; the release that follows still
// selects and raises Click.
void ctlUserList::mouseDoubleClickEvent(QMouseEvent*) {
    emit DblClick(model_.SelectedUser(), model_.SelectedLevel());
}

void ctlUserList::keyPressEvent(QKeyEvent* event) {
    UserListModel::Step step;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: step = UserListModel::Step::Previous; break;
        case Qt::Key_Right:
        case Qt::Key_Down: step = UserListModel::Step::Next; break;
        // Other keys go to the base class, which lets the parent widget have them.
        default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
    if (!model_.MoveSelection(step)) {
        return;
    }
    scrollToSelection();
    emitSelectionChanged();
    Redraw();
}

void ctlUserList::wheelEvent(QWheelEvent* event) {
    if (scrollBar_->isHidden()) {
        // With nothing to scroll, the event is left for the parent.
        event->ignore();
        return;
    }
    // One notch (120) scrolls three rows; touchpads send fractions of a notch.
    const int pixels = event->angleDelta().y() * 3 * scrollBar_->singleStep() / 120;
    // A step of 16 makes one notch 120 * 3 * 16 / 120 = 48 pixels. Multiplying before dividing
    // keeps small deltas: 15 still moves 6. Turning the wheel up gives a positive delta and lowers
    // the value, which the bar keeps within its range.
    scrollBar_->setValue(scrollBar_->value() - pixels);
    event->accept();
}

void ctlUserList::emitSelectionChanged() {
    notifySelection();
    emit SelectionChanged(model_.SelectedUser(), model_.SelectedLevel());
}

void ctlUserList::notifyRowsChanged() {
    // Skips the work while no assistive tool is using accessibility.
    if (QAccessible::isActive()) {
        UserListRowsChanged(this);
    }
}

void ctlUserList::notifySelection() {
    if (QAccessible::isActive() && model_.UserSelected()) {
        // The model's first entry is 1, the accessible list's first row 0.
        UserListSelectionChanged(this, model_.SelectedIndex() - 1);
    }
}
