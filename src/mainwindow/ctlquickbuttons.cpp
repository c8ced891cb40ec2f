/*
 * Draws the button bar and passes mouse input to a QuickButtonsModel, which holds the buttons,
 * their places and their fill states. Mouse handlers report moves, presses and releases to the
 * model; its signals are passed on as the widget's own, and Changed leads to a repaint that reads
 * everything back from the model. The slot menu is built from the model's titles and reports the
 * chosen number to it. Tool tips take the same path in active and inactive windows, the latter
 * through a timer.
 */
#include "mainwindow/ctlquickbuttons.h"

#include "app/appstate.h"
#include "widgets/icons.h"
#include "platform/services.h"

#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace {

QColor FillColour(QuickButtonsModel::Fill fill, bool menuButton) {
    switch (fill) {
        case QuickButtonsModel::Fill::Pressed: return menuButton ? QColor(0, 0, 255) : Qt::red;
        case QuickButtonsModel::Fill::Hover:
            return menuButton ? QColor(255, 255, 0) : QColor(222, 222, 222);
        // Normal leaves the switch and takes the resting colour from the return below.
        case QuickButtonsModel::Fill::Normal: break;
    }
    return menuButton ? QColor(0, 255, 0) : QColor(200, 200, 200);
}

}  // namespace

ctlQuickButtons::ctlQuickButtons(QWidget* parent) : QWidget(parent) {
    InstallQuickButtonsAccessibility();
    setAccessibleName(QStringLiteral("Schnellbuttons"));
    // Without tracking, moves would arrive only while a mouse button is held, and hovering would
    // go unnoticed.
    setMouseTracking(true);
    inactiveTip_.setSingleShot(true);
    // Uses the style's own wake-up delay, so tips in an inactive window appear after the usual
    // pause.
    inactiveTip_.setInterval(style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, this));
    connect(&inactiveTip_, &QTimer::timeout, this, &ctlQuickButtons::showInactiveTip);
    // Qt no longer clears the background, so paintEvent has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(UiFont(9));
    mnuChoose_ = new QMenu(QStringLiteral("Buttonleiste wählen"), this);
    mnuChoose_->setAccessibleName(QStringLiteral("Buttonleiste wählen"));

    connect(&model_, &QuickButtonsModel::DeFocus, this, &ctlQuickButtons::DeFocus);
    connect(&model_, &QuickButtonsModel::ButtonClicked, this, &ctlQuickButtons::ButtonClicked);
    connect(&model_, &QuickButtonsModel::ButtonHover, this, &ctlQuickButtons::ButtonHover);
    connect(&model_, &QuickButtonsModel::ButtonOut, this, &ctlQuickButtons::ButtonOut);
    connect(&model_, &QuickButtonsModel::MouseOut, this, &ctlQuickButtons::MouseOut);
    connect(&model_, &QuickButtonsModel::TooManyButtons, this, &ctlQuickButtons::tooManyButtons);
    connect(&model_, &QuickButtonsModel::Changed, this, [this] {
        // The menu has one action per slot plus the built-in set: three slots make four actions.
        // Any other count calls for a rebuild.
        if (mnuChoose_->actions().size() != model_.slotTitles().size() + 1) {
            rebuildMenu();
        }
        update();
    });
    // Runs after the connections and the creation of the menu, because the Changed handler uses
    // both the model and mnuChoose_. Until started_ is set, resizeEvent keeps away from the model.
    model_.Start(size());
    rebuildMenu();
    started_ = true;
}

ctlQuickButtons::~ctlQuickButtons() = default;

void ctlQuickButtons::rebuildMenu() {
    mnuChoose_->clear();
    QStringList titles = model_.slotTitles();
    titles.prepend(QStringLiteral("VelmoraQX-Standard"));
    for (int n = 0; n < titles.size(); ++n) {
        QAction* item = mnuChoose_->addAction(titles.at(n));
        // Titles come from a file: an "&" in them is a character, not a mnemonic.
        item->setText(QString(titles.at(n)).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // Each action captures its own n by value, and this is the number the model gets: 0 for
        // the built-in set, 1 for the first slot title, 2 for the second.
        connect(item, &QAction::triggered, this, [this, n] { model_.ChooseSlot(n); });
    }
}

void ctlQuickButtons::tooManyButtons() {
    if (IPlatformServices* services = App().Services) {
        services->messageBox(QStringLiteral("Zu viele Buttons!"), IPlatformServices::Icon::Warning,
                             IPlatformServices::Buttons::Ok, QStringLiteral("VelmoraQX"));
    }
}

bool ctlQuickButtons::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int number = model_.ButtonAt(help->pos());
        const QString text = model_.ToolTipAt(help->pos());
        // Button numbers count from 1 and 0 means no button, so number 3 reads entry 2 of the
        // list.
        if (number && !text.isEmpty()) {
            // The rectangle ties the tip to its button: it disappears once the mouse leaves that
            // area.
            QToolTip::showText(help->globalPos(), text, this,
                               model_.buttons().at(number - 1).rect());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void ctlQuickButtons::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (started_) {
        model_.Resize(size());
    }
}

void ctlQuickButtons::mouseMoveEvent(QMouseEvent* event) {
    model_.MouseMove(event->position().toPoint());
    if (!isActiveWindow()) {
        tipPos_ = event->position().toPoint();
        // Every move restarts the delay, so the tip waits until the mouse rests. A visible tip
        // that already has the right text is left alone.
        if (!QToolTip::isVisible() || QToolTip::text() != model_.ToolTipAt(tipPos_)) {
            inactiveTip_.start();
        }
    }
}

void ctlQuickButtons::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    inactiveTip_.stop();
    // A point outside the widget tells the model that the mouse is over nothing. The timer is
    // stopped first, or a tip could still follow.
    model_.MouseMove(QPoint(-1, -1));
}

// Asks for the tip as the toolkit does in an active window, when the mouse still rests here.
void ctlQuickButtons::showInactiveTip() {
    // Checked again after the delay, since the window may have become active or hidden in the
    // meantime.
    if (isActiveWindow() || !isVisible() || !rect().contains(tipPos_)) {
        return;
    }
    QHelpEvent help(QEvent::ToolTip, tipPos_, mapToGlobal(tipPos_));
    event(&help);
}

// A press or release without a move before it (a synthetic click) still happens where it is.
void ctlQuickButtons::followMouse(const QPoint& pos) {
    if (model_.MousePoint() != pos) {
        model_.MouseMove(pos);
    }
}

void ctlQuickButtons::mousePressEvent(QMouseEvent* event) {
    followMouse(event->position().toPoint());
    model_.MousePress();
}

void ctlQuickButtons::mouseReleaseEvent(QMouseEvent* event) {
    followMouse(event->position().toPoint());
    // Read before the release is handled, so the menu opens below the button as it stood when the
    // mouse was let go.
    const QRect menuButton = model_.MenuButtonRect();
    if (model_.MouseRelease()) {
        mnuChoose_->popup(mapToGlobal(menuButton.bottomLeft()));
    }
}

void ctlQuickButtons::paintButton(QPainter& p, const QRect& r, const QColor& fill) {
    p.fillRect(r, fill);
    p.setPen(Qt::black);
    // The border lies inside the rectangle: top and left lines on its first row and column,
    // bottom and right lines on its last.
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    // QRect's right() and bottom() are the last pixels inside: a rectangle 10 wide starting at 5
    // has its right line at 14.
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

void ctlQuickButtons::paintGlyph(QPainter& p) {
    // The small downward triangle of the symbol font, drawn by hand.
    const QRect g = model_.GlyphRect();
    // The floating-point centre keeps half pixels. For a 16 by 16 rectangle at the origin it is
    // (8, 8), giving corners at (4.5, 6), (11.5, 6) and (8, 10).
    const QPointF centre = QRectF(g).center();
    const QPointF triangle[3] = {centre + QPointF(-3.5, -2), centre + QPointF(3.5, -2),
                                 centre + QPointF(0, 2)};
    // Keeps the smoothing, the missing pen and the black brush away from what is painted next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(triangle, 3);
    p.restore();
}

void ctlQuickButtons::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    paintButton(p, model_.MenuButtonRect(), FillColour(model_.menuButtonFill(), true));
    paintGlyph(p);
    const QList<ButtonEntry>& buttons = model_.buttons();
    for (int i = 0; i < buttons.size(); ++i) {
        const ButtonEntry& b = buttons.at(i);
        // Ends at the first button starting beyond the right edge, which relies on the list
        // running from left to right.
        if (b.Left >= width()) {
            break;
        }
        paintButton(p, b.rect(), FillColour(model_.buttonFill(i), false));
        p.setPen(QColor(6, 1, 107));
        p.drawText(b.rect(), Qt::AlignCenter | Qt::TextSingleLine, b.Caption);
    }
    // Drawn last so that no button covers it. Dark top and left lines with light bottom and right
    // ones make the bar look sunken; at a width of 200 the right line is at 199.
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
}
