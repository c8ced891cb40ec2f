#include "conversation/transcriptview.h"

#include "conversation/transcript.h"

#include "conversation/findbar.h"

#include <QMouseEvent>
#include <QShortcut>
#include <QTextBlock>
#include <QPlainTextDocumentLayout>
#include <QTextCursor>
#include <QScrollBar>

TranscriptView::TranscriptView(Transcript* transcript, QWidget* parent)
    : QPlainTextEdit(parent), search_(transcript->document()), transcript_(transcript) {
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
    transcript_->endBurst();
    // While the user searches, new lines must not pull the view away from a match; the view
    // follows again once the find bar is closed.
    if (findBar_ && findBar_->isVisible()) {
        highlightVisibleMatches();
        return;
    }
    // The caret goes to the end even when the user had scrolled back, so the view follows.
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    ensureCursorVisible();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TranscriptView::installFindKeys(QWidget* window) {
    const auto add = [this, window](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, window);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    add(QKeySequence::Find, [this] { openFindBar(); });
    add(QKeySequence(Qt::Key_F3), [this] { findNext(false); });
    add(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { findNext(true); });
}

void TranscriptView::openFindBar() {
    if (!findBar_) {
        findBar_ = new FindBar(this);
        connect(findBar_, &FindBar::textChanged, this, &TranscriptView::searchChanged);
        connect(findBar_, &FindBar::nextRequested, this, [this] { findNext(false); });
        connect(findBar_, &FindBar::previousRequested, this, [this] { findNext(true); });
        connect(findBar_, &FindBar::closed, this, [this] {
            setViewportMargins(0, 0, 0, 0);
            setExtraSelections({});
            followNewestLine();
        });
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
                &TranscriptView::highlightVisibleMatches);
    }
    findBar_->open();
    placeFindBar();
}

void TranscriptView::searchChanged(const QString& text) {
    search_.setNeedle(text);
    findBar_->showCount(search_.count());
    // Typing looks from the newest line back: in a conversation that is the likeliest match.
    QTextCursor end = textCursor();
    end.movePosition(QTextCursor::End);
    const QTextCursor match = search_.find(end.position(), true);
    if (!match.isNull()) {
        setTextCursor(match);
        centerCursor();
    }
    highlightVisibleMatches();
}

void TranscriptView::findNext(bool backward) {
    if (!findBar_ || !findBar_->isVisible()) {
        openFindBar();
        return;
    }
    const QTextCursor current = textCursor();
    const int from = backward ? current.selectionStart() : current.selectionEnd();
    const QTextCursor match = search_.find(from, backward);
    findBar_->showCount(search_.count());
    if (!match.isNull()) {
        setTextCursor(match);
        centerCursor();
    }
    highlightVisibleMatches();
}

void TranscriptView::highlightVisibleMatches() {
    if (!findBar_ || !findBar_->isVisible()) {
        return;
    }
    const int from = cursorForPosition(QPoint(0, 0)).position();
    const int to = cursorForPosition(QPoint(viewport()->width(), viewport()->height()))
                       .block()
                       .next()
                       .position();
    QList<QTextEdit::ExtraSelection> marks;
    QTextCharFormat format;
    format.setBackground(QColor(255, 235, 120));
    for (const QTextCursor& match :
         search_.matchesBetween(from, to > from ? to : document()->characterCount())) {
        marks.append({match, format});
    }
    setExtraSelections(marks);
}

// The bar takes a strip above the text rather than covering the first lines.
void TranscriptView::placeFindBar() {
    if (findBar_ && !findBar_->isHidden()) {
        const int height = findBar_->sizeHint().height();
        setViewportMargins(0, height, 0, 0);
        const QRect area = contentsRect();
        findBar_->setGeometry(area.left(), area.top(), area.width(), height);
    }
}

void TranscriptView::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    placeFindBar();
    highlightVisibleMatches();
}

// Clicks and selections hit-test against the layout: lines still in an open edit join it
// first.
bool TranscriptView::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: transcript_->endBurst(); break;
        default: break;
    }
    return QPlainTextEdit::viewportEvent(event);
}

// The channel menu acts on the word at the caret: a right click puts the caret under the
// pointer first, so the menu names the word that was clicked. A selection under the pointer
// stays as it is.
void TranscriptView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        const QTextCursor at = cursorForPosition(event->position().toPoint());
        const QTextCursor current = textCursor();
        if (!current.hasSelection() || at.position() < current.selectionStart() ||
            at.position() > current.selectionEnd()) {
            setTextCursor(at);
        }
    }
    QPlainTextEdit::mousePressEvent(event);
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
