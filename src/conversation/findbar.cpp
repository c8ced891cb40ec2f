/*
 * Lets the user type a search text and step through its matches, while the searching itself is
 * left to whoever listens to the signals. A changed text or a request for the next or previous
 * match goes out as a signal, and the number of matches comes back through showCount(). Key
 * presses in the text field pass through eventFilter() first, so Enter, F3 and Escape lead to the
 * same signals as the buttons. The close button and Escape both hide the bar before they emit
 * closed().
 */
#include "conversation/findbar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

FindBar::FindBar(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setAccessibleName(QStringLiteral("Suche im Verlauf"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 2, 2);
    row->setSpacing(2);
    txtFind_ = new QLineEdit(this);
    txtFind_->setObjectName(QStringLiteral("txtFind"));
    txtFind_->setAccessibleName(QStringLiteral("Suchen nach"));
    txtFind_->setPlaceholderText(QStringLiteral("Suchen..."));
    txtFind_->installEventFilter(this);
    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setMinimumWidth(80);
    QToolButton* previous = button(QStringLiteral("\u25B2"), QStringLiteral("Vorheriger Treffer"));
    QToolButton* next = button(QStringLiteral("\u25BC"), QStringLiteral("Nächster Treffer"));
    QToolButton* close = button(QStringLiteral("\u2715"), QStringLiteral("Suche schließen"));
    row->addWidget(txtFind_, 1);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(lblStatus_);
    row->addWidget(close);
    connect(txtFind_, &QLineEdit::textChanged, this, &FindBar::textChanged);
    connect(previous, &QToolButton::clicked, this, &FindBar::previousRequested);
    connect(next, &QToolButton::clicked, this, &FindBar::nextRequested);
    connect(close, &QToolButton::clicked, this, [this] {
        hide();
        emit closed();
    });
    // A child that was never hidden explicitly would appear together with its parent; this keeps
    // the bar out of sight until open().
    hide();
}

QToolButton* FindBar::button(const QString& text, const QString& name) {
    auto* tool = new QToolButton(this);
    tool->setText(text);
    tool->setToolTip(name);
    tool->setAccessibleName(name);
    tool->setAutoRaise(true);
    return tool;
}

QString FindBar::text() const {
    return txtFind_->text();
}

void FindBar::open() {
    show();
    raise();
    txtFind_->setFocus(Qt::ShortcutFocusReason);
    // The previous text stays but is selected, so the first character typed replaces it.
    txtFind_->selectAll();
}

void FindBar::showCount(int matches) {
    // An empty field shows no count at all, even for 0 matches. With a text, 0 gives "Keine
    // Treffer", 1 gives "1 Treffer" and 5 gives "5 Treffer".
    if (txtFind_->text().isEmpty()) {
        lblStatus_->clear();
    } else if (matches == 0) {
        lblStatus_->setText(QStringLiteral("Keine Treffer"));
    } else {
        lblStatus_->setText(matches == 1 ? QStringLiteral("1 Treffer")
                                         : QStringLiteral("%1 Treffer").arg(matches));
    }
    // The label's accessible name follows its text, so the count is read out.
    lblStatus_->setAccessibleName(lblStatus_->text());
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtFind_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool back = key->modifiers() & Qt::ShiftModifier;
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_F3:
                if (back) {
                    emit previousRequested();
                } else {
                    emit nextRequested();
                }
                // Returning true ends the handling here, so the line edit does not act on the same
                // key again.
                return true;
            case Qt::Key_Escape:
                hide();
                emit closed();
                return true;
            default: break;
        }
    }
    return QFrame::eventFilter(watched, event);
}
