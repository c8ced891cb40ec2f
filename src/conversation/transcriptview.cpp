#include "conversation/transcriptview.h"

#include "conversation/transcript.h"

#include <QMouseEvent>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>

TranscriptView::TranscriptView(Transcript* transcript, QWidget* parent)
    : QPlainTextEdit(parent), transcript_(transcript) {
    QTextDocument* document = transcript->document();
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    setDocument(document);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    // The right button belongs to the windows (the channel menu; nothing in a dialog).
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(transcript, &Transcript::lineAppended, this, &TranscriptView::scheduleFollow);
}

int TranscriptView::caretPosition() const {
    return textCursor().position();
}

QString TranscriptView::wordAtCaret() const {
    return transcript_->wordAtCaret(caretPosition());
}

// Lines often arrive in bursts (a user list, a ban list, a busy room); scrolling once when the
// burst is done looks the same on screen and avoids moving the picture for every line.
void TranscriptView::scheduleFollow() {
    if (!followPending_) {
        followPending_ = true;
        QMetaObject::invokeMethod(this, &TranscriptView::followNewestLine, Qt::QueuedConnection);
    }
}

void TranscriptView::followNewestLine() {
    followPending_ = false;
    // The caret goes to the end even when the user had scrolled back, so the view follows.
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    ensureCursorVisible();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TranscriptView::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    const Qt::MouseButton button = event->button();
    if (button == Qt::LeftButton) {
        const QString link = transcript_->linkAtCaret(caretPosition());
        if (!link.isEmpty()) {
            emit linkClicked(link);
        }
    }
    emit mouseReleased(button, event->globalPosition().toPoint());
}
