#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QStringList>

// One button of the shown slot.
struct ButtonEntry {
    QString Caption;
    QString Text;
    // left, top, right, bottom as designed; right and bottom are exclusive.
    int Left = 0, Top = 0, Right = 0, Bottom = 0;

    QRect rect() const { return QRect(QPoint(Left, Top), QPoint(Right - 1, Bottom - 1)); }
    bool contains(const QPoint& p) const {
        return p.x() >= Left && p.x() < Right && p.y() >= Top && p.y() < Bottom;
    }
};

// What QuickButtons.ini holds for one slot.
struct QuickButtonSlot {
    enum class Result { Ok, TooMany };
    Result result = Result::Ok;
    QList<ButtonEntry> buttons;
};

// Reading QuickButtons.ini. The bar only reads it; a missing file or key gives the defaults.
namespace quickbuttonsini {
inline constexpr int kMaxButtons = 20;
// A file cannot fill the slot menu beyond this.
inline constexpr int kMaxSlots = 100;

int DefaultSlot(const QString& path);
// The menu titles of slots 1 … Slots.
QStringList SlotTitles(const QString& path);
// slot ≤ 0: the built-in set.
QuickButtonSlot LoadSlot(const QString& path, int slot);
QList<ButtonEntry> BuiltInSet();
}  // namespace quickbuttonsini

// The quick-button bar without its window: slot, buttons and their layout, the mouse and the
// hover state, and the events the bar raises. The widget feeds it mouse positions and paints
// from it.
class QuickButtonsModel : public QObject {
    Q_OBJECT
public:
    enum class Fill { Normal, Hover, Pressed };

    explicit QuickButtonsModel(QObject* parent = nullptr);

    // Start: default slot from the file, then DoUpdate.
    void Start(const QSize& size);
    void DoUpdate();
    // false when the slot was refused (too many buttons): the previous buttons stay.
    bool UpdateSlot();
    void Resize(const QSize& size);
    void ChooseSlot(int slot);

    void MouseMove(const QPoint& pos);
    void MousePress();
    // true when the slot menu is to be popped up.
    bool MouseRelease();
    // The part of a redraw that decides the hovered button and raises its events.
    void Refresh();

    qint16 CurrentSlot() const { return currentSlot_; }
    const QList<ButtonEntry>& buttons() const { return buttons_; }
    const QStringList& slotTitles() const { return slotTitles_; }
    QPoint MousePoint() const { return mousePoint_; }
    bool Pressed() const { return pressed_; }
    bool Captured() const { return captured_; }
    QString HoverText() const { return hoverText_; }
    QRect BarRect() const { return barRect_; }
    QRect MenuButtonRect() const { return menuButtonRect_; }
    QRect GlyphRect() const { return glyphRect_; }
    bool overMenuButton() const;
    Fill menuButtonFill() const;
    Fill buttonFill(int index) const;  // 0-based
    // 1-based button number under a point, 0 for none.
    int ButtonAt(const QPoint& p) const;
    QString ToolTipAt(const QPoint& p) const;

    // Exactly as a click on button number (1-based) would report it.
    void ActivateButton(int number);

    static bool InRect(const QRect& r, const QPoint& p);

signals:
    void DeFocus();
    void ButtonClicked(const QString& Caption, const QString& Text);
    void ButtonHover(const QString& Caption, const QString& Text);
    void ButtonOut();
    void MouseOut();
    void TooManyButtons();
    void Changed();

private:
    void layout();

    qint16 currentSlot_ = 0;
    QList<ButtonEntry> buttons_;
    QStringList slotTitles_;
    QPoint mousePoint_{-1, -1};
    bool pressed_ = false;
    bool captured_ = false;
    QString hoverText_;
    QRect barRect_;
    QRect menuButtonRect_;
    QRect glyphRect_;
};
