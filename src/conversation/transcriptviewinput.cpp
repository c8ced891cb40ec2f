// The transcript view's caret and selection under the mouse and the keys: clicks, drags that
// scroll past the edges, double clicks on words, the caret keys by rows and pages, copying.
#include "conversation/transcriptview.h"

#include "conversation/linestore.h"
#include "conversation/transcript.h"
#include "conversation/transcriptaccessible.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTimer>

void TranscriptView::moveCaret(int position, bool keepAnchor) {
    caret_ = qBound(0, position, transcript_->characterCount() - 1);
    if (!keepAnchor) {
        anchor_ = caret_;
    }
    caretChanged();
}

void TranscriptView::caretChanged() {
    viewport()->update();
    TranscriptCaretMoved(this);
}

// The channel menu acts on the word at the caret: a right click puts the caret under the
// pointer first, so the menu names the word that was clicked. A selection under the pointer
// stays as it is.
void TranscriptView::mousePressEvent(QMouseEvent* event) {
    const int at = positionAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        moveCaret(at, event->modifiers() & Qt::ShiftModifier);
        dragging_ = true;
    } else if (event->button() == Qt::RightButton) {
        if (!hasSelection() || at < selectionStart() || at > selectionEnd()) {
            moveCaret(at, false);
        }
    }
    event->accept();
}

void TranscriptView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    dragPoint_ = event->position().toPoint();
    moveCaret(positionAt(dragPoint_), true);
    const bool outside = dragPoint_.y() < 0 || dragPoint_.y() >= viewport()->height();
    if (outside && !dragTimer_->isActive()) {
        dragTimer_->start();
    } else if (!outside) {
        dragTimer_->stop();
    }
}

// Holding the button above or below the text scrolls on, a line at a time.
void TranscriptView::dragScroll() {
    scrollByPixels(dragPoint_.y() < 0 ? -rowHeight_ : rowHeight_);
    moveCaret(positionAt(dragPoint_), true);
}

void TranscriptView::mouseReleaseEvent(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    if (button == Qt::LeftButton && dragging_) {
        dragging_ = false;
        dragTimer_->stop();
        QClipboard* clipboard = QApplication::clipboard();
        if (hasSelection() && clipboard->supportsSelection()) {
            clipboard->setText(selectedText(), QClipboard::Selection);
        }
        const QString link = transcript_->linkAtCaret(caret_);
        if (!link.isEmpty()) {
            emit linkClicked(link);
        }
    }
    emit mouseReleased(button, event->globalPosition().toPoint());
}

void TranscriptView::mouseDoubleClickEvent(QMouseEvent* event) {
    const LineStore& lines = transcript_->lines();
    if (event->button() != Qt::LeftButton || lines.isEmpty()) {
        return;
    }
    const LineStore::Range word = lines.wordAt(positionAt(event->position().toPoint()));
    if (word.end > word.start) {
        anchor_ = word.start;
        caret_ = word.end;
        caretChanged();
    }
    dragging_ = false;
}

void TranscriptView::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (!moveByKey(event)) {
        // Everything else belongs to the window (its shortcuts, the talk line).
        event->ignore();
    }
}

// The caret keys of a read-only text: characters, words, lines (of the transcript), pages and
// the ends; with Shift they extend the selection.
bool TranscriptView::moveByKey(QKeyEvent* event) {
    const LineStore& lines = transcript_->lines();
    if (lines.isEmpty()) {
        return false;
    }
    const int line = lines.lineAt(caret_);
    const int column = caret_ - lines.position(line);
    const auto toLine = [&](int target) {
        target = qBound(0, target, lines.lineCount() - 1);
        return lines.position(target) + qMin(column, lines.length(target));
    };
    const auto word = [&](bool forward) {
        QTextBoundaryFinder words(QTextBoundaryFinder::Word, lines.text(line));
        words.setPosition(column);
        const qsizetype next = forward ? words.toNextBoundary() : words.toPreviousBoundary();
        if (next < 0) {
            return forward ? caret_ + 1 : caret_ - 1;
        }
        return lines.position(line) + static_cast<int>(next);
    };
    const int page = verticalScrollBar()->pageStep();
    const struct {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
        int target;
    } keys[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, caret_ + 1},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, caret_ - 1},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, word(true)},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, word(false)},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, rowStep(caret_, 1)},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, rowStep(caret_, -1)},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, toLine(line + page)},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, toLine(line - page)},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, lines.position(line)},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine,
         lines.position(line) + lines.length(line)},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, 0},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument,
         transcript_->characterCount() - 1},
    };
    for (const auto& key : keys) {
        const bool select = event->matches(key.select);
        if (select || event->matches(key.move)) {
            moveCaret(key.target, select);
            ensureVisible(caret_);
            return true;
        }
    }
    return false;
}

// The position a row below (direction 1) or above (-1), as near as may be to the same place
// across: within a wrapped line first, then in the next line's first or the previous line's
// last row. At the transcript's ends the caret stays.
int TranscriptView::rowStep(int position, int direction) const {
    const LineStore& lines = transcript_->lines();
    const int line = lines.lineAt(position);
    const int column = position - lines.position(line);
    QTextLayout* layout = layouts_.layout(line);
    QTextLine row = layout->lineForTextPosition(column);
    if (!row.isValid()) {
        row = layout->lineAt(0);
    }
    const qreal x = row.cursorToX(column);
    const int next = row.lineNumber() + direction;
    if (next >= 0 && next < layout->lineCount()) {
        return lines.position(line) + layout->lineAt(next).xToCursor(x);
    }
    const int other = line + direction;
    if (other < 0 || other >= lines.lineCount()) {
        return position;
    }
    QTextLayout* target = layouts_.layout(other);
    const QTextLine edge = target->lineAt(direction > 0 ? 0 : target->lineCount() - 1);
    return lines.position(other) + edge.xToCursor(x);
}
