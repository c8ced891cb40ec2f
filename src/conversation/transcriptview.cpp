#include "conversation/transcriptview.h"

#include "conversation/transcript.h"

#include <QMouseEvent>
#include <QScrollBar>

TranscriptView::TranscriptView(Transcript* transcript, QWidget* parent)
    : QTextEdit(parent), transcript_(transcript) {
    setDocument(transcript->document());
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    connect(transcript, &Transcript::lineAppended, this, &TranscriptView::followNewestLine);
}

int TranscriptView::caretPosition() const { return textCursor().position(); }

QString TranscriptView::wordAtCaret() const {
    return transcript_->wordAtCaret(caretPosition());
}

void TranscriptView::followNewestLine() {
    // The caret goes to the end even when the user had scrolled back, so the view follows.
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    ensureCursorVisible();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TranscriptView::mouseReleaseEvent(QMouseEvent* event) {
    QTextEdit::mouseReleaseEvent(event);
    const Qt::MouseButton button = event->button();
    if (button == Qt::LeftButton) {
        const QString link = transcript_->linkAtCaret(caretPosition());
        if (!link.isEmpty()) {
            emit linkClicked(link);
        }
    }
    emit mouseReleased(button, event->globalPosition().toPoint());
}
