#include "conversation/talkline.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

TalkLine::TalkLine(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(TalkHistory::kMaxEntries);
    setAccessibleName(QStringLiteral("Eingabezeile"));
    lineEdit()->installEventFilter(this);
}

void TalkLine::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event)) {
        QComboBox::keyPressEvent(event);
    }
}

bool TalkLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress &&
        handleKey(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

bool TalkLine::handleKey(QKeyEvent* key) {
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        submit();
        return true;
    }
    return key->matches(QKeySequence::Paste) && pasteLines();
}

void TalkLine::submit() {
    const QString text = lineEdit()->text();
    if (text.isEmpty()) {
        return;
    }
    lineEdit()->clear();
    history_.add(text);
    showHistory();
    emit talkMessage(text);
}

bool TalkLine::pasteLines() {
    const QStringList lines = SplitPastedLines(QApplication::clipboard()->text());
    if (lines.isEmpty()) {
        return false;
    }
    for (const QString& line : lines) {
        emit talkMessage(line);
    }
    return true;
}

void TalkLine::showHistory() {
    const QString typed = lineEdit()->text();
    clear();
    addItems(history_.entries());
    setCurrentIndex(-1);
    lineEdit()->setText(typed);
}
