/*
 * Loads button slots from an INI file and turns mouse input into hover and click signals. Start()
 * comes first, as it sets the file path, the geometry and the slot; slot changes and resizes then
 * go through UpdateSlot(), which loads, lays out and refreshes. The mouse methods share
 * mousePoint_ and pressed_, from which Refresh() works out the hovered button. Press and release
 * carry no position, so MouseMove() has to deliver it beforehand.
 */
#include "mainwindow/quickbuttonsmodel.h"

#include "app/appstate.h"
#include "app/settings.h"
#include "mainwindow/mp3playermodel.h"

namespace {

const QString kInfo = QStringLiteral("Info");

QString SlotSection(int slot) {
    return QStringLiteral("Slot%1").arg(slot);
}

// A missing key reads as 0: no DefaultSlot leads to the built-in set, and no Buttons entry to an
// empty slot.
qint64 ReadNumber(const QString& path, const QString& section, const QString& key) {
    return IniNumber(ReadIniString(path, section, key, QStringLiteral("0")));
}

// Rectangles as left, top, right, bottom with exclusive right and bottom.
QRect Ltrb(int left, int top, int right, int bottom) {
    // QRect's corner points are inclusive, hence the minus one: left 2 and right 17 cover the
    // pixels 2 to 16.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

}  // namespace

namespace quickbuttonsini {

int DefaultSlot(const QString& path) {
    return int(ReadNumber(path, kInfo, QStringLiteral("DefaultSlot")));
}

QStringList SlotTitles(const QString& path) {
    const qint64 slotCount =
        qMin<qint64>(ReadNumber(path, kInfo, QStringLiteral("Slots")), kMaxSlots);
    QStringList titles;
    for (int n = 1; n <= slotCount; ++n) {
        // A missing title still adds an empty string, which keeps slot n at index n - 1.
        titles << ReadIniString(path, SlotSection(n), QStringLiteral("Title"), QString());
    }
    return titles;
}

QList<ButtonEntry> BuiltInSet() {
    QList<ButtonEntry> set(3);
    set[0].Caption = QStringLiteral("hi all");
    set[0].Text = QStringLiteral("/me begrüßt alle");
    set[1].Caption = QStringLiteral("rofl");
    set[1].Text = QStringLiteral("/me rolls on the floor laughing");
    set[2].Caption = QStringLiteral("fg");
    set[2].Text = QStringLiteral("/me grinst frech");
    return set;
}

QuickButtonSlot LoadSlot(const QString& path, int slot) {
    QuickButtonSlot result;
    if (slot <= 0) {
        result.buttons = BuiltInSet();
        return result;
    }
    const QString section = SlotSection(slot);
    const qint64 count = ReadNumber(path, section, QStringLiteral("Buttons"));
    // Too large a slot is refused as a whole, not cut short: 20 buttons load, 21 do not.
    if (count > kMaxButtons) {
        result.result = QuickButtonSlot::Result::TooMany;
        return result;
    }
    for (int i = 1; i <= count; ++i) {
        // The keys count from 1 (Caption1, Text1). The entry's coordinates stay 0 until layout()
        // sets them.
        ButtonEntry entry;
        entry.Caption = ReadIniString(path, section, QStringLiteral("Caption%1").arg(i), QString());
        entry.Text = ReadIniString(path, section, QStringLiteral("Text%1").arg(i), QString());
        result.buttons << entry;
    }
    return result;
}

}  // namespace quickbuttonsini

QuickButtonsModel::QuickButtonsModel(QObject* parent) : QObject(parent) {}

bool QuickButtonsModel::InRect(const QRect& r, const QPoint& p) {
    // right() and bottom() of a QRect are the last pixels inside, so they are compared with <=.
    // ButtonEntry::contains() uses < because its edges are exclusive.
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

void QuickButtonsModel::Start(const QSize& size) {
    // A path that is already set is kept.
    if (App().QuickButtonsIniPath.isEmpty()) {
        App().QuickButtonsIniPath = ProgramFile(QStringLiteral("QuickButtons.ini"));
    }
    buttons_.clear();
    // The point (-1, -1) stands for no mouse position; it lies outside the menu button and the
    // laid-out buttons.
    mousePoint_ = QPoint(-1, -1);
    barRect_ = Ltrb(0, 0, size.width(), size.height());
    menuButtonRect_ = Ltrb(2, 2, 17, size.height() - 2);
    glyphRect_ = Ltrb(3, 0, 17, size.height());
    // Clamped before narrowing to 16 bits, where a value such as 40000 would otherwise wrap to a
    // negative slot and select the built-in set.
    currentSlot_ =
        qint16(qBound(-32768, quickbuttonsini::DefaultSlot(App().QuickButtonsIniPath), 32767));
    DoUpdate();
}

void QuickButtonsModel::DoUpdate() {
    slotTitles_ = quickbuttonsini::SlotTitles(App().QuickButtonsIniPath);
    UpdateSlot();
}

bool QuickButtonsModel::UpdateSlot() {
    QuickButtonSlot slot = quickbuttonsini::LoadSlot(App().QuickButtonsIniPath, currentSlot_);
    // Checked before buttons_ is touched, so the bar goes on showing the previous buttons.
    if (slot.result == QuickButtonSlot::Result::TooMany) {
        emit TooManyButtons();
        return false;
    }
    buttons_ = std::move(slot.buttons);
    // Has to precede Refresh(), which tests the mouse against the button rectangles; freshly
    // loaded entries have empty ones.
    layout();
    Refresh();
    emit Changed();
    return true;
}

void QuickButtonsModel::layout() {
    // Adding 1 restores the exclusive edge, and 2 is the margin. A bar 24 high has bottom() 23,
    // which gives 22, so buttons cover the rows 2 to 21.
    const int bottom = barRect_.bottom() + 1 - 2;
    for (int i = 0; i < buttons_.size(); ++i) {
        ButtonEntry& b = buttons_[i];
        // Buttons are 80 wide with a gap of one pixel: the first covers 18 to 97, the second 99 to
        // 178, and 98 belongs to neither.
        b.Left = 18 + 81 * i;
        b.Right = b.Left + 80;
        b.Top = 2;
        b.Bottom = bottom;
    }
}

void QuickButtonsModel::Resize(const QSize& size) {
    barRect_ = Ltrb(0, 0, size.width(), size.height());
    menuButtonRect_ = Ltrb(2, 2, 17, size.height() - 2);
    glyphRect_ = Ltrb(3, 0, 17, size.height());
    // The buttons' lower edge depends on the bar's height, so they are laid out again. This also
    // reads the slot from the file once more.
    UpdateSlot();
}

void QuickButtonsModel::ChooseSlot(int slot) {
    currentSlot_ = qint16(qBound(-32768, slot, 32767));
    // Forgets the old position so that no button of the new slot counts as hovered before the
    // mouse moves again.
    mousePoint_ = QPoint(-1, -1);
    UpdateSlot();
    emit DeFocus();
}

void QuickButtonsModel::MouseMove(const QPoint& pos) {
    mousePoint_ = pos;
    const bool inside =
        pos.x() >= 0 && pos.x() <= barRect_.width() && pos.y() >= 0 && pos.y() <= barRect_.height();
    if (inside) {
        captured_ = true;
    } else if (captured_) {
        captured_ = false;
        mousePoint_ = QPoint(-1, -1);
        emit MouseOut();
        // Cleared before Refresh(), which then sees no earlier hover: leaving the bar emits
        // MouseOut but not ButtonOut.
        hoverText_.clear();
    }
    Refresh();
}

void QuickButtonsModel::MousePress() {
    pressed_ = true;
    // A pressed button no longer counts as hovered, so pressing it ends the hover with ButtonOut;
    // the refresh on release can start it again.
    Refresh();
}

bool QuickButtonsModel::MouseRelease() {
    pressed_ = false;
    Refresh();
    bool popMenu = false;
    if (InRect(menuButtonRect_, mousePoint_)) {
        popMenu = true;
        // With the position gone, ButtonAt() below finds nothing, so one release cannot both open
        // the menu and click a button.
        mousePoint_ = QPoint(-1, -1);
    }
    if (const int number = ButtonAt(mousePoint_)) {
        const ButtonEntry& b = buttons_.at(number - 1);
        emit ButtonClicked(b.Caption, b.Text);
    }
    emit DeFocus();
    return popMenu;
}

void QuickButtonsModel::ActivateButton(int number) {
    // Numbers outside the list, 0 included, are ignored. Mouse position and pressed state stay
    // untouched.
    if (number >= 1 && number <= buttons_.size()) {
        const ButtonEntry& b = buttons_.at(number - 1);
        emit ButtonClicked(b.Caption, b.Text);
        emit DeFocus();
    }
}

int QuickButtonsModel::ButtonAt(const QPoint& p) const {
    for (int i = 0; i < buttons_.size(); ++i) {
        if (buttons_.at(i).contains(p)) {
            return i + 1;
        }
    }
    return 0;
}

QString QuickButtonsModel::ToolTipAt(const QPoint& p) const {
    const int number = ButtonAt(p);
    return number ? buttons_.at(number - 1).Text : QString();
}

bool QuickButtonsModel::overMenuButton() const {
    return InRect(menuButtonRect_, mousePoint_);
}

QuickButtonsModel::Fill QuickButtonsModel::menuButtonFill() const {
    if (!overMenuButton()) {
        return Fill::Normal;
    }
    return pressed_ ? Fill::Pressed : Fill::Hover;
}

// The index must be valid, as it is not checked here.
QuickButtonsModel::Fill QuickButtonsModel::buttonFill(int index) const {
    if (!buttons_.at(index).contains(mousePoint_)) {
        return Fill::Normal;
    }
    return pressed_ ? Fill::Pressed : Fill::Hover;
}

void QuickButtonsModel::Refresh() {
    // Read before the loop, because the loop may overwrite hoverText_.
    const bool hadHover = !hoverText_.isEmpty();
    QString hovered;
    for (int i = 0; i < buttons_.size(); ++i) {
        if (buttonFill(i) != Fill::Hover) {
            continue;
        }
        const ButtonEntry& b = buttons_.at(i);
        // Hover is tracked by text, so repeated moves over one button emit the signal once. Going
        // straight to a button with another text emits a new ButtonHover without a ButtonOut in
        // between.
        if (hoverText_ != b.Text) {
            hoverText_ = b.Text;
            emit ButtonHover(b.Caption, b.Text);
        }
        hovered = b.Text;
    }
    if (hovered.isEmpty() && hadHover) {
        hoverText_.clear();
        emit ButtonOut();
    }
    emit Changed();
}
