#pragma once

#include "mainwindow/quickbuttonsmodel.h"

#include <QTimer>
#include <QWidget>

class QMenu;

// qbuQuickButtons: the owner-drawn bar of canned talk lines at the bottom of a channel window.
// A click on a button reports its caption and text; the menu button at the left switches
// between the built-in set and the slots of QuickButtons.ini.
class ctlQuickButtons : public QWidget {
    Q_OBJECT
public:
    explicit ctlQuickButtons(QWidget* parent = nullptr);
    ~ctlQuickButtons() override;

    QuickButtonsModel& model() { return model_; }
    const QuickButtonsModel& model() const { return model_; }
    // mnuChoose; item 0 is the built-in set.
    QMenu* mnuChoose() const { return mnuChoose_; }

    void DoUpdate() { model_.DoUpdate(); }
    void UpdateSlot() { model_.UpdateSlot(); }

signals:
    void DeFocus();
    void ButtonClicked(const QString& Caption, const QString& Text);
    void ButtonHover(const QString& Caption, const QString& Text);
    void ButtonOut();
    void MouseOut();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void rebuildMenu();
    void followMouse(const QPoint& pos);
    void paintButton(class QPainter& p, const QRect& r, const QColor& fill);
    void paintGlyph(class QPainter& p);
    void tooManyButtons();
    void showInactiveTip();

    QuickButtonsModel model_;
    QMenu* mnuChoose_ = nullptr;
    bool started_ = false;
    // The toolkit shows tips only in the active window (or where the top-level window allows
    // them always, which would reach every control of the frame); the bar's tips show while
    // another window is active too, through a hover delay of its own.
    QTimer inactiveTip_;
    QPoint tipPos_;
};

// Registers the screen-reader view of the bar: a tool bar whose children are the menu button
// and one push button per quick button. Safe to call more than once.
void InstallQuickButtonsAccessibility();
