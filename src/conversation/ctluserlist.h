#pragma once

#include "conversation/userlistmodel.h"

#include <QWidget>

class QScrollBar;

// The owner-drawn user list: one nickname per row in the colour of its channel level, the
// selected row inverted, sorted by name without regard to case. Rows below the bottom edge are
// reached with a scroll bar that appears only when they exist; with the list scrolled to the
// top, drawing, hit tests and events are those of a list without scrolling.
//
// Events, in this order for one mouse button: SelectionChanged on press (when the row under
// the pointer differs from the selected one), SelectionChanged while dragging with the left
// button, SelectionChanged on release, then Click. A double click raises DblClick in place of
// the second press. Arrow keys move the selection with wrap-around and always raise
// SelectionChanged; on an empty list they do nothing.
class ctlUserList : public QWidget {
    Q_OBJECT

public:
    explicit ctlUserList(QWidget* parent = nullptr);

    void AddUser(const QString& nickName, qint16 level, bool updateDisplay = true);
    void RemoveUser(const QString& nickName, bool updateDisplay = true);
    void UpdateUser(const QString& nickName, qint16 level, bool updateDisplay = true);
    void Clear(bool updateDisplay = true);
    // x, y in widget pixels.
    void SelectItem(int x, int y, bool updateDisplay = true);
    void FixLeak();
    // Lays the rows out for the current font and width (hit tests use this layout) and
    // schedules a repaint.
    void Redraw();

    bool UserSelected() const { return model_.UserSelected(); }
    QString SelectedUser() const { return model_.SelectedUser(); }
    qint16 SelectedLevel() const { return model_.SelectedLevel(); }
    qint16 getUserLevel(const QString& nickName) const { return model_.getUserLevel(nickName); }

    const UserListModel& model() const { return model_; }
    // The row of an entry in widget pixels (content rows shifted by the scroll position).
    QRect rowRect(int index) const;
    int scrollOffset() const;

    // Mouse button codes of the Click event.
    static constexpr int kLeftButton = 1;
    static constexpr int kRightButton = 2;
    static constexpr int kMiddleButton = 4;

signals:
    // button: 1 left, 2 right, 4 middle; shift: 1 Shift, 2 Ctrl, 4 Alt.
    void Click(int x, int y, int button, int shift, const QString& selectedNick, int selectedLevel);
    void DblClick(const QString& selectedNick, int selectedLevel);
    void SelectionChanged(const QString& selectedNick, int selectedLevel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void selectAtPointer(const QPointF& pos);
    void updateScrollBar();
    void scrollToSelection();
    void drawSunkenEdge(class QPainter& painter) const;
    void notifyRowsChanged();
    void notifySelection();
    void emitSelectionChanged();

    UserListModel model_;
    QScrollBar* scrollBar_;
};
